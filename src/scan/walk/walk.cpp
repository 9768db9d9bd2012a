/*
 * Turns the list of PATHs into items, one per call of `next`, with an explicit stack of directory
 * frames in place of recursion. Each directory is listed and sorted whole when it is entered, so
 * its descriptor can be let go while the walk is below it. It is regained later from an item that
 * still holds it, through ".." or by names from an open ancestor, and a directory opened anew must
 * show the identity recorded on entry. The steps that `next` calls return true when they filled
 * the item, and it loops until one does.
 */
#include "scan/walk/walk.hpp"

#include "scan/walk/walk_path.hpp"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace loctaly::scan {

using platform::ListedEntry;
using platform::NodeInfo;
using platform::NodeType;
using platform::Result;
using platform::TreeSystem;

// One directory on the way from the current PATH (index 0) to the one being listed (the top).
struct Walker::Frame {
  std::string name;  // reaches the directory from its parent's descriptor; a root's PATH
  bool viaLink = false;
  FileIdentity identity;
  std::size_t pathLength = 0;  // the printed prefix of its entries, kept at the start of path_
  std::shared_ptr<DirectoryHandle> handle;    // null while let go
  std::weak_ptr<DirectoryHandle> lastHandle;  // still open while items hold it
  platform::DirectoryListing listing;         // sorted
  std::size_t position = 0;
  std::uint64_t directoryId = 0;
  bool hasFiles = false;
  // Weak, so the items alone keep it alive; directoryOf makes an equal one, with the same id, when
  // it has expired.
  std::weak_ptr<const WalkDirectory> directory;

  [[nodiscard]] bool done() const { return position == listing.entries().size(); }
};

namespace {

FileIdentity identityOf(const NodeInfo& info) {
  return FileIdentity{info.device, info.inode};
}

// A link to nothing, or to a chain of links that never ends, leads nowhere to report.
bool isDangling(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

}  // namespace

// Members are initialized in the order the class declares them, so `options_` is filled before the
// members that read it. The working directory's handle is not owned and closes nothing.
Walker::Walker(TreeSystem& system, WalkOptions options)
    : system_(system),
      options_(std::move(options)),
      selection_(options_.selection),
      implicitRoot_(options_.paths.empty()),
      roots_(implicitRoot_ ? std::vector<std::string>{"."} : options_.paths),
      workingDirectory_(
          std::make_shared<DirectoryHandle>(system, TreeSystem::kWorkingDirectory, false)) {
  roots_.insert(roots_.end(), options_.copyPaths.begin(), options_.copyPaths.end());
}

// Defined here because destroying `stack_` needs the complete Frame.
Walker::~Walker() = default;

bool Walker::next(WalkItem& item) {
  if (stopped_) {
    return false;
  }
  // A file held back by startFilePath comes before any further step, as its directory's group is
  // already open.
  if (deferred_) {
    item = std::move(*deferred_);
    deferred_.reset();
    return true;
  }
  for (;;) {
    if (stack_.empty()) {
      // The last group of file PATHs has no successor to end it, so it ends here; the call after
      // that finds no group and returns false.
      if (nextRoot_ == roots_.size()) {
        return endFileGroup(item);
      }
      if (startRoot(item)) {
        return true;
      }
      continue;
    }
    Frame& top = stack_.back();
    if (top.done()) {
      if (leaveDirectory(item)) {
        return true;
      }
      continue;
    }
    // The entry is copied and the position moved on before the visit: entering a directory may
    // grow the stack and leave `top` dangling, and the walk must resume after this entry when that
    // directory ends.
    const ListedEntry entry = top.listing.entries()[top.position++];
    if (visitEntry(entry, item)) {
      return true;
    }
  }
}

bool Walker::startRoot(WalkItem& item) {
  currentRoot_ = nextRoot_++;
  const std::string& given = roots_[currentRoot_];
  if (given == "-" && !implicitRoot_) {
    return startFilePath(true, item);
  }
  NodeInfo info;
  // A PATH that is a symbolic link is followed even without `follow`. The selection rules are not
  // asked about a PATH itself, so a regular file is taken here whatever its extension.
  const Result found = system_.statAt(TreeSystem::kWorkingDirectory, given.c_str(), true, info);
  if (!found.ok()) {
    emitError(item, given, found.error, true);
    return true;
  }
  if (info.type == NodeType::Regular) {
    if (isNeverMeasured(identityOf(info))) {
      return false;
    }
    return startFilePath(false, item);
  }
  if (info.type != NodeType::Directory) {
    // A FIFO, a device or a process substitution named by the user is read for what it gives;
    // a socket cannot be opened, which its reader says.
    return startFilePath(true, item);
  }
  int error = 0;
  switch (enter(TreeSystem::kWorkingDirectory, given.c_str(), true, error)) {
    case Entering::Failed:
      emitError(item, given, error, true);
      return true;
    // Happens only with `follow`, when an earlier PATH already led here. Without it `entered_` is
    // empty between PATHs, and a directory given twice is walked twice.
    case Entering::AlreadyEntered:
      return false;
    case Entering::Entered:
      break;
  }
  RootForm form = rootForm(given, implicitRoot_ && currentRoot_ == 0);
  path_ = std::move(form.prefix);
  stack_.back().pathLength = path_.size();
  rootPrefixLength_ = path_.size();
  rootDirectory_ = std::move(form.directory);
  // The new frame is already on the stack, so an open group of file PATHs ends before the first
  // entry of this directory is visited. Without a group this returns false and `next` goes on to
  // the entries.
  return endFileGroup(item);
}

bool Walker::startFilePath(bool stream, WalkItem& item) {
  const std::string& given = roots_[currentRoot_];
  WalkItem file;
  file.kind = WalkItemKind::File;
  file.path = given;
  file.root = currentRoot_;
  file.namedAsPath = true;
  file.stream = stream;
  file.handle = workingDirectory_;
  std::string directory = given == "-" ? std::string(".") : directoryOfFile(given);
  if (fileGroup_ && fileGroup_->path == directory) {
    file.directory = fileGroup_;
    fileGroupRoot_ = currentRoot_;
    item = std::move(file);
    return true;
  }
  auto group = std::make_shared<const WalkDirectory>(
      WalkDirectory{nextDirectoryId_++, std::move(directory)});
  file.directory = group;
  // One call gives one item: when the previous group has to end first, its end takes `item` and
  // the file waits. The new group may replace `fileGroup_` only after this.
  if (endFileGroup(item)) {
    deferred_ = std::move(file);
  } else {
    item = std::move(file);
  }
  fileGroup_ = std::move(group);
  fileGroupRoot_ = currentRoot_;
  return true;
}

bool Walker::stopAtOutputFile(int directory, const char* name, std::uint64_t inode,
                              WalkItem& item) {
  // Comparing inode numbers first spares a status call for nearly every file.
  if (!options_.outputFile || options_.outputFile->inode != inode) {
    return false;
  }
  // The inode number alone may be another file system's; the file's own status decides.
  NodeInfo info;
  if (!system_.statAt(directory, name, true, info).ok() ||
      identityOf(info) != *options_.outputFile) {
    return false;
  }
  item = WalkItem{};
  item.kind = WalkItemKind::OutputFile;
  item.path = path_;
  item.root = currentRoot_;
  stopped_ = true;
  return true;
}

// Returns true when `item` was filled, with a file, an error or the stop at the output file. The
// checks that need only the name and path come first, so a skipped entry costs no system call and
// never reopens its directory.
bool Walker::visitEntry(const ListedEntry& entry, WalkItem& item) {
  const Frame& frame = stack_.back();
  const std::string_view name = frame.listing.name(entry);
  const char* cName = frame.listing.cName(entry);
  if (selection_.skipsHidden(name)) {
    return false;
  }
  // Cuts off whatever the previous entry, or a whole subtree below it, left behind the directory's
  // prefix.
  path_.resize(frame.pathLength);
  path_.append(name);
  // With the PATH `app` the prefix length is 4, so `app/lib/x.cpy` is also matched as `lib/x.cpy`.
  if (selection_.excludes(cName, path_.c_str(), path_.c_str() + rootPrefixLength_)) {
    return false;
  }
  switch (entry.type) {
    case NodeType::Other:
      return false;
    case NodeType::Directory:
      return descend(cName, false, item);
    case NodeType::Regular:
      if (!selection_.takesFile(name)) {
        return false;
      }
      // On failure ensureOpen has already put the error in `item`, hence true.
      if (!ensureOpen(item)) {
        return true;
      }
      if (stopAtOutputFile(frame.handle->fd(), cName, entry.inode, item)) {
        return true;
      }
      // The listing gives no device, so the directory's own is used for this first test. If the
      // status cannot be read, the file is still handed out.
      if (isNeverMeasured(FileIdentity{frame.identity.device, entry.inode})) {
        // The listing's inode number only suggests it; the file's own status decides.
        NodeInfo info;
        if (system_.statAt(frame.handle->fd(), cName, false, info).ok() &&
            isNeverMeasured(identityOf(info))) {
          return false;
        }
      }
      emitFile(item);
      return true;
    case NodeType::Unknown:
    case NodeType::SymbolicLink:
      break;
  }

  // The directory gave no type, or a link: only the file's status tells what it is.
  if (!ensureOpen(item)) {
    return true;
  }
  const int fd = frame.handle->fd();
  NodeInfo info;
  if (entry.type == NodeType::Unknown) {
    // The link itself is examined, not its target, so that a link is recognized as one and
    // `follow` can be applied to it.
    const Result examined = system_.statAt(fd, cName, false, info);
    if (!examined.ok()) {
      emitError(item, path_, examined.error, false);
      return true;
    }
  }
  bool viaLink = false;
  if (entry.type == NodeType::SymbolicLink || info.type == NodeType::SymbolicLink) {
    viaLink = true;
    const Result examined = system_.statAt(fd, cName, true, info);
    if (!examined.ok()) {
      // A link that cannot be examined matters only where it could have been taken.
      if (isDangling(examined.error) || (!options_.follow && !selection_.takesFile(name))) {
        return false;
      }
      emitError(item, path_, examined.error, false);
      return true;
    }
  }
  switch (info.type) {
    case NodeType::Regular:
      if (!selection_.takesFile(name)) {
        return false;
      }
      if (stopAtOutputFile(fd, cName, info.inode, item)) {
        return true;
      }
      if (isNeverMeasured(identityOf(info))) {
        return false;
      }
      emitFile(item);
      return true;
    case NodeType::Directory:
      if (viaLink && !options_.follow) {
        return false;
      }
      return descend(cName, viaLink, item);
    // A FIFO, socket or device found inside a directory is passed over; only one given as PATH is
    // read.
    default:
      return false;
  }
}

bool Walker::descend(const char* name, bool viaLink, WalkItem& item) {
  if (!ensureOpen(item)) {
    return true;
  }
  int error = 0;
  // `name` and the parent's descriptor are used before the stack grows; afterwards the caller's
  // frame reference may dangle, so visitEntry returns straight after this call.
  switch (enter(stack_.back().handle->fd(), name, viaLink, error)) {
    case Entering::Failed:
      emitError(item, path_, error, false);
      return true;
    case Entering::AlreadyEntered:
      return false;
    case Entering::Entered:
      break;
  }
  // Added only after entering, so an error prints `app/lib` without the slash. The prefix of the
  // new frame is then `app/lib/`, of length 8.
  path_.push_back('/');
  stack_.back().pathLength = path_.size();
  return false;
}

// Opens, identifies and lists a directory, and pushes its frame only when all three succeed. On
// every other way out the local handle closes the descriptor.
Walker::Entering Walker::enter(int parentFd, const char* name, bool followLink, int& error) {
  const Result opened = system_.openDirectoryAt(parentFd, name, followLink);
  if (!opened.ok()) {
    error = opened.error;
    return Entering::Failed;
  }
  auto handle = std::make_shared<DirectoryHandle>(system_, static_cast<int>(opened.value));
  NodeInfo info;
  // The status is taken from the open descriptor, so the identity belongs to the directory that is
  // listed even if the name changes meanwhile.
  const Result examined = system_.statOpen(handle->fd(), info);
  if (!examined.ok()) {
    error = examined.error;
    return Entering::Failed;
  }
  const FileIdentity identity = identityOf(info);
  if (!entered_.insert(identity).second) {
    return Entering::AlreadyEntered;
  }
  Frame frame;
  const Result listed = system_.listDirectory(handle->fd(), frame.listing);
  if (!listed.ok()) {
    // Without `follow` the set mirrors the stack, and this directory never gets there. With
    // `follow` the entry stays, so another link to the same directory does not report it again.
    if (!options_.follow) {
      entered_.erase(identity);
    }
    error = listed.error;
    return Entering::Failed;
  }
  const platform::DirectoryListing& listing = frame.listing;
  std::sort(frame.listing.entries().begin(), frame.listing.entries().end(),
            [&listing](const ListedEntry& a, const ListedEntry& b) {
              return listing.name(a) < listing.name(b);  // byte order: char_traits compare
            });
  // `name` may point into the parent's listing, which moves when the stack grows.
  frame.name = name;
  frame.viaLink = followLink;
  frame.identity = identity;
  frame.directoryId = nextDirectoryId_++;
  stack_.push_back(std::move(frame));
  // setHandle works by index and trimHandles spares the top, so both need the frame on the stack
  // first.
  setHandle(stack_.size() - 1, std::move(handle));
  trimHandles();
  return Entering::Entered;
}

// Makes sure the top frame has a descriptor, trying the cheapest source first. Returning false
// means `item` holds the error and the directory's remaining entries are given up; its
// DirectoryEnd still follows if it held files.
bool Walker::ensureOpen(WalkItem& item) {
  const std::size_t top = stack_.size() - 1;
  Frame& frame = stack_[top];
  if (frame.handle) {
    return true;
  }
  if (std::shared_ptr<DirectoryHandle> kept = frame.lastHandle.lock()) {
    setHandle(top, std::move(kept));
    trimHandles();
    return true;
  }
  const int error = reopenByNames(top);
  if (error == 0) {
    return true;
  }
  frame.position = frame.listing.entries().size();  // the rest of it cannot be reached
  emitError(item, directoryPath(top), error, top == 0);
  return false;
}

int Walker::reopenByNames(std::size_t index) {
  std::shared_ptr<DirectoryHandle> base = workingDirectory_;
  std::size_t first = 0;
  // Looks for the nearest ancestor that is still open. With index 3 and only frame 1 open, `first`
  // becomes 2 and frames 2 and 3 are opened by name; with none open, the chain starts at the
  // working directory with frame 0.
  for (std::size_t k = index; k > 0; --k) {
    const Frame& ancestor = stack_[k - 1];
    std::shared_ptr<DirectoryHandle> kept =
        ancestor.handle ? ancestor.handle : ancestor.lastHandle.lock();
    if (kept) {
      base = std::move(kept);
      first = k;
      break;
    }
  }
  for (std::size_t k = first; k <= index; ++k) {
    const Frame& frame = stack_[k];
    const Result opened = system_.openDirectoryAt(base->fd(), frame.name.c_str(), frame.viaLink);
    if (!opened.ok()) {
      return opened.error;
    }
    auto handle = std::make_shared<DirectoryHandle>(system_, static_cast<int>(opened.value));
    NodeInfo info;
    const Result examined = system_.statOpen(handle->fd(), info);
    if (!examined.ok()) {
      return examined.error;
    }
    if (identityOf(info) != frame.identity) {
      return ENOENT;  // moved away or replaced: the directory being walked is not there now
    }
    // Lets go of the level above, so a long chain does not pile up descriptors; only the last one
    // is stored in a frame.
    base = std::move(handle);
  }
  setHandle(index, std::move(base));
  trimHandles();
  return 0;
}

bool Walker::leaveDirectory(WalkItem& item) {
  const std::size_t top = stack_.size() - 1;
  std::shared_ptr<const WalkDirectory> ended;
  if (stack_[top].hasFiles) {
    // Taken before the pop, because the id and the path's length are in the frame.
    ended = directoryOf(top);
  }
  if (top > 0) {
    // Has to come before dropHandle, since the ".." is opened from the child's descriptor.
    reopenParentThroughDotDot();
  }
  if (!options_.follow) {
    entered_.erase(stack_[top].identity);
  }
  // Dropped explicitly before the pop to keep `openHandles_` right.
  dropHandle(top);
  stack_.pop_back();
  lowestOpen_ = std::min(lowestOpen_, stack_.size());
  if (!ended) {
    return false;
  }
  item = WalkItem{};
  item.kind = WalkItemKind::DirectoryEnd;
  item.path = ended->path;
  item.root = currentRoot_;
  item.directory = std::move(ended);
  return true;
}

// A shortcut that may fail silently: the parent is then left without a handle, and ensureOpen
// reaches it by names if an entry needs it.
void Walker::reopenParentThroughDotDot() {
  const std::size_t child = stack_.size() - 1;
  Frame& parent = stack_[child - 1];
  if (parent.handle) {
    return;
  }
  if (std::shared_ptr<DirectoryHandle> kept = parent.lastHandle.lock()) {
    setHandle(child - 1, std::move(kept));
    return;
  }
  // A link's ".." is the parent of where it leads, not the directory that holds the link.
  const Frame& frame = stack_[child];
  if (frame.viaLink) {
    return;
  }
  const std::shared_ptr<DirectoryHandle> from =
      frame.handle ? frame.handle : frame.lastHandle.lock();
  if (!from) {
    return;
  }
  // One step up from a directory still open costs one open, where reaching the parent by names
  // from an open ancestor costs one per level in between.
  const Result opened = system_.openDirectoryAt(from->fd(), "..", false);
  if (!opened.ok()) {
    return;
  }
  auto handle = std::make_shared<DirectoryHandle>(system_, static_cast<int>(opened.value));
  NodeInfo info;
  if (!system_.statOpen(handle->fd(), info).ok() || identityOf(info) != parent.identity) {
    return;  // left for the names to reach, checked again then
  }
  setHandle(child - 1, std::move(handle));
}

// Expects `path_` to hold the entry's path and the top frame to be open. For `app/lib/x.cpy` the
// offset is 8, which leaves `x.cpy` to open in that directory.
void Walker::emitFile(WalkItem& item) {
  const std::size_t top = stack_.size() - 1;
  Frame& frame = stack_[top];
  frame.hasFiles = true;
  item.kind = WalkItemKind::File;
  item.path = path_;
  item.root = currentRoot_;
  item.namedAsPath = false;
  item.error = 0;
  item.handle = frame.handle;
  item.nameOffset = frame.pathLength;
  item.directory = directoryOf(top);
}

void Walker::emitError(WalkItem& item, std::string path, int error, bool namedAsPath) const {
  item = WalkItem{};
  item.kind = WalkItemKind::Error;
  item.path = std::move(path);
  item.root = currentRoot_;
  item.namedAsPath = namedAsPath;
  item.error = error;
}

// Leaves `item` untouched and returns false when no group is open; startFilePath relies on that to
// use `item` for the file itself.
bool Walker::endFileGroup(WalkItem& item) {
  if (!fileGroup_) {
    return false;
  }
  item = WalkItem{};
  item.kind = WalkItemKind::DirectoryEnd;
  item.path = fileGroup_->path;
  item.root = fileGroupRoot_;
  item.directory = std::move(fileGroup_);
  fileGroup_.reset();
  return true;
}

bool Walker::isNeverMeasured(const FileIdentity& identity) const {
  return std::find(options_.neverMeasure.begin(), options_.neverMeasure.end(), identity) !=
         options_.neverMeasure.end();
}

// Files share one object as long as some item holds it. It works for any frame on the stack,
// because `path_` keeps beginning with the prefix of each.
std::shared_ptr<const WalkDirectory> Walker::directoryOf(std::size_t index) {
  Frame& frame = stack_[index];
  if (std::shared_ptr<const WalkDirectory> known = frame.directory.lock()) {
    return known;
  }
  auto made =
      std::make_shared<const WalkDirectory>(WalkDirectory{frame.directoryId, directoryPath(index)});
  frame.directory = made;
  return made;
}

std::string Walker::directoryPath(std::size_t index) const {
  // The root cannot be cut from its prefix: "/" would become empty, and the implicit "." has a
  // prefix of length 0. Deeper down, `app/lib/` gives its first 7 characters, `app/lib`.
  if (index == 0) {
    return rootDirectory_;
  }
  return path_.substr(0, stack_[index].pathLength - 1);
}

void Walker::setHandle(std::size_t index, std::shared_ptr<DirectoryHandle> handle) {
  Frame& frame = stack_[index];
  // Counted only when the frame had none, so replacing a handle does not count twice.
  if (!frame.handle) {
    ++openHandles_;
  }
  frame.lastHandle = handle;
  frame.handle = std::move(handle);
  lowestOpen_ = std::min(lowestOpen_, index);
}

// `lastHandle` stays, so the descriptor can be taken back while an item keeps it open.
void Walker::dropHandle(std::size_t index) {
  Frame& frame = stack_[index];
  if (frame.handle) {
    --openHandles_;
    frame.handle.reset();
  }
}

// Lets go from the root downwards, because the deepest directories are needed again soonest. With
// a limit of 2 and handles in frames 1, 2 and 3, `lowestOpen_` moves to 1 and that frame loses its
// handle.
void Walker::trimHandles() {
  const std::size_t limit = std::max<std::size_t>(options_.openDirectoryLimit, 1);
  while (openHandles_ > limit) {
    while (lowestOpen_ + 1 < stack_.size() && !stack_[lowestOpen_].handle) {
      ++lowestOpen_;
    }
    if (lowestOpen_ + 1 >= stack_.size()) {
      return;  // the directory being listed keeps its own
    }
    dropHandle(lowestOpen_);
  }
}

}  // namespace loctaly::scan
