/*
 * Keeps a file system in memory and answers system calls from it, with errno values for failures.
 * Names in nodes_ lead to shared nodes, so hard links share content, and an open descriptor keeps
 * its node after the name is gone. order_ holds the names in the order a directory lists them, and
 * must change together with nodes_. Calls that can be made to fail ask fault() before they change
 * files, except closeFile, which gives up the descriptor first. Opened paths and the places of
 * reads are logged along the way.
 */
#include "support/fake_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace loctaly::testing {

using platform::FileType;
using platform::Result;

namespace {

Result failure(int error) {
  return Result{0, error};
}
Result success(std::int64_t value = 0) {
  return Result{value, 0};
}

// A path resolution gives up after this many symbolic links, as Linux does.
constexpr int kMaxLinkHops = 40;

/// `path` with its "." parts dropped and each ".." taking away the part before it.
std::string collapse(const std::string& path) {
  // "a/./b/../c" becomes "a/c", while a leading ".." has nothing to take away and stays, as in
  // "../x". Empty parts from doubled or trailing slashes are dropped too.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string result = path.compare(0, 1, "/") == 0 ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    result += (i == 0 ? "" : "/") + parts[i];
  }
  return result.empty() ? "." : result;
}

}  // namespace

FakeSystem::FakeSystem() {
  auto root = std::make_shared<Node>();
  root->type = FileType::Directory;
  // The root is not put into order_: parentOf(".") is "." again, so the root would be listed as an
  // entry of itself.
  nodes_.emplace(".", std::move(root));
}

// Makes the key under which nodes_ holds a path: "././a/" becomes "a", and "./" becomes ".". Inner
// "." and ".." parts stay as they are; only link targets go through collapse.
std::string FakeSystem::normal(const std::string& path) {
  std::string result = path;
  while (result.size() > 2 && result.compare(0, 2, "./") == 0) {
    result.erase(0, 2);
  }
  while (result.size() > 1 && result.back() == '/') {
    result.pop_back();
  }
  return result.empty() ? "." : result;
}

// Expects a path from normal(): "a/b" gives "a", "/a" gives "/" and "a" gives ".".
std::string FakeSystem::parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Looks up the name itself and does not follow a symbolic link; resolve does that.
std::shared_ptr<FakeSystem::Node> FakeSystem::entry(const std::string& path) const {
  const auto it = nodes_.find(normal(path));
  return it == nodes_.end() ? nullptr : it->second;
}

// Follows links found at the whole path, not links among its leading directories. Forty links may
// be followed; if the entry reached then is yet another link, the error is ELOOP. A missing name,
// the target of a dangling link included, gives ENOENT.
std::shared_ptr<FakeSystem::Node> FakeSystem::resolve(const std::string& path, int* error) const {
  std::string key = normal(path);
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    std::shared_ptr<Node> node = entry(key);
    if (node == nullptr) {
      if (error != nullptr) {
        *error = ENOENT;
      }
      return nullptr;
    }
    if (!node->linkTarget) {
      return node;
    }
    const std::string& target = *node->linkTarget;
    // A relative target counts from the link's own directory: "d/l" pointing to "../x" is joined
    // to "d/../x" and becomes "x".
    key = normal(collapse(target.compare(0, 1, "/") == 0 ? target : parentOf(key) + "/" + target));
  }
  if (error != nullptr) {
    *error = ELOOP;
  }
  return nullptr;
}

void FakeSystem::place(const std::string& path, std::shared_ptr<Node> node) {
  const std::string key = normal(path);
  const auto it = nodes_.find(key);
  if (it == nodes_.end()) {
    order_.push_back(key);
    nodes_.emplace(key, std::move(node));
    return;
  }
  // The replaced node loses one name but lives on under its other names and in open descriptors.
  // The key keeps its place in order_.
  --it->second->links;
  it->second = std::move(node);
}

void FakeSystem::drop(const std::string& key) {
  const auto it = nodes_.find(key);
  if (it == nodes_.end()) {
    return;
  }
  // The count is lowered on the node itself, so other names and open descriptors see it.
  --it->second->links;
  nodes_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

void FakeSystem::addFile(const std::string& path, std::string content, bool writable) {
  // Setting the content of a file that is there changes it under all its names, as writing it
  // would.
  const std::shared_ptr<Node> existing = entry(path);
  if (existing != nullptr && existing->type == FileType::Regular && !existing->linkTarget) {
    Node node;
    node.content = std::move(content);
    node.writable = writable;
    // The names of the file have not changed, so the link count is carried over to the new node.
    node.links = existing->links;
    *existing = std::move(node);
    return;
  }
  auto node = std::make_shared<Node>();
  node->content = std::move(content);
  node->writable = writable;
  place(path, std::move(node));
}

void FakeSystem::addDirectory(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->type = FileType::Directory;
  place(path, std::move(node));
}

void FakeSystem::addSpecial(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->type = FileType::Other;
  place(path, std::move(node));
}

void FakeSystem::addSymbolicLink(const std::string& path, const std::string& target) {
  auto node = std::make_shared<Node>();
  node->type = FileType::Other;
  // The type alone does not tell a link from a special file; the other methods recognise it by
  // linkTarget.
  node->linkTarget = target;
  place(path, std::move(node));
}

void FakeSystem::addHardLink(const std::string& existing, const std::string& path) {
  std::shared_ptr<Node> node = entry(existing);
  if (node == nullptr) {
    throw std::logic_error("addHardLink: no such file " + existing);
  }
  // Counted before place, which takes one off whatever node had the name. Linking a file to its
  // own name therefore leaves the count as it was.
  ++node->links;
  place(path, std::move(node));
}

void FakeSystem::removeFile(const std::string& path) {
  drop(normal(path));
}

void FakeSystem::lockByOtherProcess(const std::string& path, bool exclusive) {
  Node* node = find(path);
  if (node == nullptr) {
    throw std::logic_error("lockByOtherProcess: no such file " + path);
  }
  if (exclusive) {
    // A holder of -1 stands for another process, while 0 means that nobody holds the lock.
    // releaseLocks compares with the descriptor being closed, so it leaves this lock and the
    // otherShared count alone.
    node->exclusiveLock = -1;
  } else {
    ++node->otherShared;
  }
}

void FakeSystem::appendAfterRead(const std::string& path, int nthRead, std::string bytes) {
  growths_.push_back(Growth{normal(path), nthRead, std::move(bytes), 0});
}

bool FakeSystem::exists(const std::string& path) const {
  return entry(path) != nullptr;
}

const std::string& FakeSystem::content(const std::string& path) const {
  const std::shared_ptr<Node> node = resolve(path);
  if (node == nullptr) {
    throw std::logic_error("content: no such file " + path);
  }
  return node->content;
}

bool FakeSystem::isSymbolicLink(const std::string& path) const {
  // Asks about the entry itself, where content() follows links to the file behind them.
  const std::shared_ptr<Node> node = entry(path);
  return node != nullptr && node->linkTarget.has_value();
}

std::uint64_t FakeSystem::linkCount(const std::string& path) const {
  const std::shared_ptr<Node> node = entry(path);
  return node == nullptr ? 0 : node->links;
}

// Decides whether a planned fault strikes this call, and returns its error or nullopt. `allowed`,
// where given, starts as the full `size` and is cut when a fault lets only some bytes pass before
// it strikes. Callers must then move no more than `allowed` bytes.
std::optional<int> FakeSystem::fault(Call call, const std::string& path, std::size_t* allowed,
                                     std::size_t size) {
  if (allowed != nullptr) {
    *allowed = size;
  }
  if (faults_.empty()) {
    return std::nullopt;
  }
  // normal() would turn an empty path into ".", and calls without a path, such as those of
  // writeStandard, would then match faults planned for the root.
  const std::string key = path.empty() ? path : normal(path);
  // Every planned fault that matches counts the call, even when an earlier one decides it, so
  // that each fault's `nth` counts the calls it applies to.
  std::optional<int> error;
  bool decided = false;
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    const Fault& planned = faults_[i];
    if (planned.call != call || (!planned.path.empty() && normal(planned.path) != key)) {
      continue;
    }
    // faultCalls_ and faultBytes_ are parallel to faults_, so the same index serves all three.
    const int calls = ++faultCalls_[i];
    // With nth 2 the second call and those after it fail; with `once` as well, only the second
    // does.
    if (decided || calls < planned.nth || (planned.once && calls > planned.nth)) {
      continue;
    }
    decided = true;
    if (planned.afterBytes && allowed != nullptr) {
      std::size_t& passed = faultBytes_[i];
      // With afterBytes 5 and writes of 3 bytes, the first passes 3, the second is cut to 2, and
      // the third finds nothing remaining and gets the error.
      const std::size_t remaining = *planned.afterBytes - std::min(passed, *planned.afterBytes);
      if (remaining > 0) {
        *allowed = std::min(remaining, size);
        passed += *allowed;
        continue;
      }
    }
    error = planned.error;
  }
  return error;
}

void FakeSystem::releaseLocks(int fd) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    return;
  }
  Node& node = *it->second.node;
  node.sharedLocks.erase(fd);
  // Only a lock held through this descriptor is given up; one of another holder stays.
  if (node.exclusiveLock == fd) {
    node.exclusiveLock = 0;
  }
}

Result FakeSystem::openForReading(const std::string& path) {
  if (const auto error = fault(Call::OpenForReading, path)) {
    return failure(*error);
  }
  int error = 0;
  std::shared_ptr<Node> node = resolve(path, &error);
  if (node == nullptr) {
    return failure(error);
  }
  const int fd = nextFd_++;
  // The descriptor keeps the name it was opened by, even if that is a link, and planned faults are
  // matched against that name.
  descriptors_[fd] = Descriptor{normal(path), std::move(node), 0, false};
  openLog_.push_back("r:" + normal(path));
  return success(fd);
}

Result FakeSystem::openForWriting(const std::string& path) {
  if (const auto error = fault(Call::OpenForWriting, path)) {
    return failure(*error);
  }
  // entry is used instead of resolve so that a link is refused with ELOOP, as open does with
  // O_NOFOLLOW.
  std::shared_ptr<Node> node = entry(path);
  if (node != nullptr && node->linkTarget) {
    return failure(ELOOP);
  }
  if (node == nullptr) {
    Node* parent = find(parentOf(normal(path)));
    if (parent == nullptr) {
      return failure(ENOENT);
    }
    if (parent->type != FileType::Directory) {
      return failure(ENOTDIR);
    }
    addFile(path, "");
    node = entry(path);
  } else if (node->type == FileType::Directory) {
    return failure(EISDIR);
  }
  // An existing file keeps its content: writing starts at position 0 and overwrites in place until
  // truncateFile cuts it.
  const int fd = nextFd_++;
  descriptors_[fd] = Descriptor{normal(path), std::move(node), 0, true};
  openLog_.push_back("w:" + normal(path));
  return success(fd);
}

// Works like flock with LOCK_NB: a conflict fails at once with EWOULDBLOCK. Locks belong to
// descriptors, so two descriptors of the same file can shut each other out. A failed request
// leaves the lock already held as it was.
Result FakeSystem::lockFile(int fd, bool exclusive) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    return failure(EBADF);
  }
  if (const auto error = fault(Call::Lock, it->second.path)) {
    return failure(*error);
  }
  Node* node = it->second.node.get();
  const bool otherExclusive = node->exclusiveLock != 0 && node->exclusiveLock != fd;
  if (exclusive) {
    const bool othersShare =
        node->otherShared > 0 || std::any_of(node->sharedLocks.begin(), node->sharedLocks.end(),
                                             [fd](int holder) { return holder != fd; });
    if (otherExclusive || othersShare) {
      return failure(EWOULDBLOCK);
    }
    // A descriptor holds one kind of lock at a time, so its shared lock turns into the exclusive
    // one; the other branch does the reverse.
    node->sharedLocks.erase(fd);
    node->exclusiveLock = fd;
  } else {
    if (otherExclusive) {
      return failure(EWOULDBLOCK);
    }
    if (node->exclusiveLock == fd) {
      node->exclusiveLock = 0;
    }
    node->sharedLocks.insert(fd);
  }
  return success();
}

Result FakeSystem::truncateFile(int fd, std::int64_t length) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    return failure(EBADF);
  }
  if (const auto error = fault(Call::Truncate, it->second.path)) {
    return failure(*error);
  }
  Node* node = it->second.node.get();
  if (node->type != FileType::Regular) {
    return failure(EINVAL);
  }
  // A greater length fills up with zero bytes. The positions of open descriptors do not move.
  node->content.resize(static_cast<std::size_t>(length));
  return success();
}

Result FakeSystem::readFile(int fd, char* buffer, std::size_t size) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    return failure(EBADF);
  }
  Descriptor& descriptor = it->second;
  Node* node = descriptor.node.get();
  if (node->type == FileType::Directory) {
    return failure(EISDIR);
  }
  std::size_t wanted = size;
  // With a limit of 4, a file of 6 bytes read with size 10 gives 4, then 2, then 0 for the end.
  if (readChunkLimit_ > 0) {
    wanted = std::min(wanted, readChunkLimit_);
  }
  // The position can lie behind the end after a truncation; without the test the unsigned
  // subtraction would wrap round.
  const std::size_t available =
      descriptor.position < node->content.size() ? node->content.size() - descriptor.position : 0;
  wanted = std::min(wanted, available);
  std::size_t allowed = wanted;
  if (const auto error = fault(Call::Read, descriptor.path, &allowed, wanted)) {
    return failure(*error);
  }
  std::memcpy(buffer, node->content.data() + descriptor.position, allowed);
  if (allowed > 0) {
    // Notes which buffer address received which file position; reads that gave no bytes are left
    // out.
    readPlaces_.push_back({reinterpret_cast<std::uintptr_t>(buffer), descriptor.position});
  }
  descriptor.position += allowed;
  for (Growth& growth : growths_) {
    // The bytes come after the copy, so the nth read does not see them but the next one can. The
    // equality makes the file grow once, and reads that failed above are not counted.
    if (growth.path == descriptor.path && ++growth.reads == growth.nthRead) {
      node->content += growth.bytes;
    }
  }
  return success(static_cast<std::int64_t>(allowed));
}

Result FakeSystem::writeFile(int fd, const char* data, std::size_t size) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end() || !it->second.writing) {
    return failure(EBADF);
  }
  Descriptor& descriptor = it->second;
  std::size_t allowed = size;
  if (const auto error = fault(Call::Write, descriptor.path, &allowed, size)) {
    return failure(*error);
  }
  Node* node = descriptor.node.get();
  // Only a write past the end makes the content longer. If the file was cut to 0 while the
  // position was 8, writing 2 bytes gives 10, the first eight of them zero.
  if (node->content.size() < descriptor.position + allowed) {
    node->content.resize(descriptor.position + allowed);
  }
  std::memcpy(node->content.data() + descriptor.position, data, allowed);
  descriptor.position += allowed;
  return success(static_cast<std::int64_t>(allowed));
}

Result FakeSystem::closeFile(int fd) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    return failure(EBADF);
  }
  // Copied because the descriptor is erased before the fault is looked up. Even a close that
  // reports an error has released the locks and the descriptor, as on Linux.
  const std::string path = it->second.path;
  releaseLocks(fd);
  descriptors_.erase(it);
  if (const auto error = fault(Call::Close, path)) {
    return failure(*error);
  }
  return success();
}

Result FakeSystem::fileInfo(int fd, platform::FileInfo& info) {
  const auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    return failure(EBADF);
  }
  if (const auto error = fault(Call::FileInfo, it->second.path)) {
    return failure(*error);
  }
  // Read from the node and not by name, so it still answers after the file was unlinked or
  // replaced, with the link count lowered.
  const Node& node = *it->second.node;
  info.type = node.type;
  info.anyWriteBit = node.writable;
  info.links = node.links;
  return success();
}

Result FakeSystem::pathInfo(const std::string& path, platform::FileInfo& info) {
  if (const auto error = fault(Call::PathInfo, path)) {
    return failure(*error);
  }
  int error = 0;
  const std::shared_ptr<Node> node = resolve(path, &error);
  if (node == nullptr) {
    return failure(error);
  }
  info.type = node->type;
  info.anyWriteBit = node->writable;
  info.links = node->links;
  return success();
}

Result FakeSystem::openDirectory(const std::string& path) {
  const std::string key = normal(path);
  if (const auto error = fault(Call::OpenDirectory, key)) {
    return failure(*error);
  }
  Node* node = find(key);
  if (node == nullptr) {
    return failure(ENOENT);
  }
  if (node->type != FileType::Directory) {
    return failure(ENOTDIR);
  }
  Listing listing;
  // The names are gathered at opening, so files added or removed later do not change a listing
  // under way. "." and ".." come first, and callers have to skip them as with readdir.
  listing.names = {".", ".."};
  for (const std::string& entry : order_) {
    // Takes direct children only: for "a", the entry "a/b" is listed as "b" and "a/b/c" is not.
    if (parentOf(entry) == key) {
      const std::size_t slash = entry.rfind('/');
      listing.names.push_back(slash == std::string::npos ? entry : entry.substr(slash + 1));
    }
  }
  const std::int64_t handle = nextHandle_++;
  directories_[handle] = std::move(listing);
  directoryPaths_[handle] = key;
  return success(handle);
}

Result FakeSystem::readDirectory(std::int64_t handle, platform::DirectoryEntry& entry) {
  const auto it = directories_.find(handle);
  if (it == directories_.end()) {
    return failure(EBADF);
  }
  if (const auto error = fault(Call::ReadDirectory, directoryPaths_[handle])) {
    return failure(*error);
  }
  Listing& listing = it->second;
  if (listing.next >= listing.names.size()) {
    // The value tells the end from an entry: 0 when no name is left, 1 when entry.name was filled.
    return success(0);
  }
  entry.name = listing.names[listing.next++];
  return success(1);
}

Result FakeSystem::closeDirectory(std::int64_t handle) {
  if (directories_.erase(handle) == 0) {
    return failure(EBADF);
  }
  directoryPaths_.erase(handle);
  return success();
}

Result FakeSystem::writeStandard(int fd, const char* data, std::size_t size) {
  const Call call = fd == 2 ? Call::WriteStandardError : Call::WriteStandardOutput;
  // No `allowed` is passed, so a fault planned with afterBytes strikes without letting bytes
  // through first.
  if (const auto error = fault(call, "")) {
    return failure(*error);
  }
  (fd == 2 ? stderr_ : stdout_).append(data, size);
  return success(static_cast<std::int64_t>(size));
}

void FakeSystem::exitProcess(int status) {
  exitStatus_ = status;
  // Throwing keeps the calling code from running on after its exit, while the test process lives
  // and can look at the status.
  throw ProcessExit{status};
}

Result FakeSystem::createNewFile(const std::string& path) {
  if (const auto error = fault(Call::CreateNewFile, path)) {
    return failure(*error);
  }
  // A symbolic link counts as existing even when its target is missing, as with O_CREAT and
  // O_EXCL.
  if (entry(path) != nullptr) {
    return failure(EEXIST);
  }
  Node* parent = find(parentOf(normal(path)));
  if (parent == nullptr) {
    return failure(ENOENT);
  }
  if (parent->type != FileType::Directory) {
    return failure(ENOTDIR);
  }
  auto node = std::make_shared<Node>();
  // The pointer is copied here because the descriptor below takes it over by move.
  place(path, node);
  const int fd = nextFd_++;
  descriptors_[fd] = Descriptor{normal(path), std::move(node), 0, true};
  openLog_.push_back("n:" + normal(path));
  return success(fd);
}

Result FakeSystem::renameFile(const std::string& from, const std::string& to) {
  // Faults for a rename are matched against the new name, not the old one.
  if (const auto error = fault(Call::Rename, to)) {
    return failure(*error);
  }
  const std::string source = normal(from);
  const std::string target = normal(to);
  std::shared_ptr<Node> node = entry(source);
  if (node == nullptr) {
    return failure(ENOENT);
  }
  if (find(parentOf(target)) == nullptr) {
    return failure(ENOENT);
  }
  if (const std::shared_ptr<Node> replaced = entry(target);
      replaced != nullptr && replaced->type == FileType::Directory && !replaced->linkTarget) {
    return failure(EISDIR);
  }
  // The entry keeps its place in the listing where the new name was there before.
  if (entry(target) != nullptr) {
    place(target, node);
    // Erased directly and not through drop, which would lower the link count: the moved file has
    // as many names as before.
    nodes_.erase(source);
    order_.erase(std::remove(order_.begin(), order_.end(), source), order_.end());
  } else {
    nodes_.erase(source);
    nodes_.emplace(target, node);
    // Without an entry at the new name, the file keeps the old name's place in the listing.
    std::replace(order_.begin(), order_.end(), source, target);
  }
  // Open descriptors take the new name, so later faults and growths planned for it apply to them.
  for (auto& [fd, descriptor] : descriptors_) {
    if (descriptor.path == source) {
      descriptor.path = target;
    }
  }
  return success();
}

Result FakeSystem::unlinkFile(const std::string& path) {
  if (const auto error = fault(Call::Unlink, path)) {
    return failure(*error);
  }
  const std::shared_ptr<Node> node = entry(path);
  if (node == nullptr) {
    return failure(ENOENT);
  }
  // A link is removed itself, whatever it points to; only a real directory is refused.
  if (node->type == FileType::Directory && !node->linkTarget) {
    return failure(EISDIR);
  }
  drop(normal(path));
  return success();
}

}  // namespace loctaly::testing
