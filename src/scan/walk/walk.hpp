#pragma once

#include "platform/tree_system.hpp"
#include "scan/walk/directory_handle.hpp"
#include "scan/walk/file_identity.hpp"
#include "scan/walk/selection.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace loctaly::scan {

/// What to walk and what to take on the way.
struct WalkOptions {
  /// The PATHs in the order given. None: "." is walked and its entries are printed without a
  /// leading "./".
  std::vector<std::string> paths;
  /// Walked after the PATHs, as further PATHs whose items' `root` numbers go on from theirs.
  std::vector<std::string> copyPaths;
  SelectionOptions selection;
  /// Enters symbolic links to directories, and then never enters one directory twice.
  bool follow = false;
  /// Files never measured, wherever they are found or however they are named (the output file
  /// and its temporary file). A found file is checked by its status only where the listing's
  /// inode number points at one of them, so where a file system lists other numbers than it
  /// reports, the reader of an opened file is the one left to check.
  std::vector<FileIdentity> neverMeasure;
  /// The `-o` file as it stands, when it exists: where the walk would take it as an input, it
  /// stops there instead (an OutputFile item), so that no run replaces a file it measures.
  std::optional<FileIdentity> outputFile;
  /// How many directory descriptors the walk itself keeps open at most (1 or more); the files it
  /// has handed out keep theirs open besides, until they are done with. A directory whose
  /// descriptor was let go is opened again when its remaining entries need it.
  std::size_t openDirectoryLimit = 8;
};

enum class WalkItemKind {
  /// A file to measure.
  File,
  /// A PATH, a directory or an entry that could not be walked: `path` and `error` say which.
  /// Nothing of a directory that cannot be listed to its end is walked; a directory that
  /// cannot be reached again for its remaining entries (moved, replaced) loses those.
  Error,
  /// Every file of `directory` has been handed out (given only for directories that held one).
  DirectoryEnd,
  /// The `-o` file, found where the walk takes files: `path` says where. Nothing follows it.
  OutputFile,
};

/// One step of a walk, in walk order.
struct WalkItem {
  WalkItemKind kind = WalkItemKind::File;
  /// As printed: the file, the entry or PATH in error, or the directory that ended.
  std::string path;
  /// Its place in walk order, as whoever hands the items on numbers them (the walk leaves 0).
  std::uint64_t sequence = 0;
  /// Which PATH the item comes from (0 for the "." taken when none is given).
  std::size_t root = 0;
  /// True for a file or an error that is a PATH itself.
  bool namedAsPath = false;
  /// File: a PATH that is no regular file (a FIFO, a device, standard input as "-"), read once
  /// from its start to its end, as it comes.
  bool stream = false;
  /// Error: the errno.
  int error = 0;
  /// File: the directory it is opened in, kept open for as long as the item holds it.
  std::shared_ptr<const DirectoryHandle> handle;
  /// File: where its name, relative to `handle`, starts in `path`.
  std::size_t nameOffset = 0;
  /// File and DirectoryEnd: the directory it counts under (its own directory for a file given
  /// as PATH; consecutive file PATHs of one directory share it).
  std::shared_ptr<const WalkDirectory> directory;

  /// File: the name to open relative to `handle`.
  [[nodiscard]] const char* name() const { return path.c_str() + nameOffset; }
  /// File: opens it for reading (any thread may call this); value: the descriptor. The file
  /// may have been replaced since it was listed: its type is the caller's to check.
  [[nodiscard]] platform::Result openFile() const { return openFileIn(handle->fd()); }
  /// File: opens it as openFile does, relative to `directory`, a descriptor of the same
  /// directory in the calling thread's table (a copy of `handle`'s).
  [[nodiscard]] platform::Result openFileIn(int directory) const {
    if (!stream) {
      return handle->system().openFileAt(directory, name());
    }
    // A PATH of "-" reads standard input, as it does for other tools; "./-" names a file.
    if (path == "-") {
      return handle->system().copyStandardInput();
    }
    return handle->system().openStreamAt(directory, name());
  }
};

/// Walks the PATHs depth first, each directory's entries in byte order of their names, and hands
/// out one item at a time, so memory follows the largest directory on the way down and not the
/// number of files. Runs in one thread; the items it gives may go to others. No recursion, and
/// no descriptor per level: a tree of any depth walks within `openDirectoryLimit` descriptors
/// plus those the unfinished items hold.
class Walker {
 public:
  /// `system` must outlive the walker and every item it gives.
  Walker(platform::TreeSystem& system, WalkOptions options);
  ~Walker();
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  /// Fills `item` with the next step and returns true, or returns false once all is walked.
  bool next(WalkItem& item);

 private:
  struct Frame;
  enum class Entering { Entered, AlreadyEntered, Failed };

  bool startRoot(WalkItem& item);
  bool startFilePath(bool stream, WalkItem& item);
  bool stopAtOutputFile(int directory, const char* name, std::uint64_t inode, WalkItem& item);
  bool visitEntry(const platform::ListedEntry& entry, WalkItem& item);
  bool leaveDirectory(WalkItem& item);
  bool descend(const char* name, bool viaLink, WalkItem& item);
  Entering enter(int parentFd, const char* name, bool followLink, int& error);
  bool ensureOpen(WalkItem& item);
  int reopenByNames(std::size_t index);
  void reopenParentThroughDotDot();
  void emitFile(WalkItem& item);
  void emitError(WalkItem& item, std::string path, int error, bool namedAsPath) const;
  bool endFileGroup(WalkItem& item);
  [[nodiscard]] bool isNeverMeasured(const FileIdentity& identity) const;
  std::shared_ptr<const WalkDirectory> directoryOf(std::size_t index);
  [[nodiscard]] std::string directoryPath(std::size_t index) const;
  void setHandle(std::size_t index, std::shared_ptr<DirectoryHandle> handle);
  void dropHandle(std::size_t index);
  void trimHandles();

  platform::TreeSystem& system_;
  const WalkOptions options_;
  const Selection selection_;
  const bool implicitRoot_;
  std::vector<std::string> roots_;
  std::size_t nextRoot_ = 0;
  std::size_t currentRoot_ = 0;
  std::string rootDirectory_;  // how the current directory PATH itself is printed
  std::vector<Frame> stack_;
  // The printed path of the entry at hand: the top frame's prefix, then the entry's name.
  std::string path_;
  // The length of the PATH's own part of path_ ("app/", "./", or nothing for the implicit "."),
  // after which an entry's path is relative to the PATH it was found under.
  std::size_t rootPrefixLength_ = 0;
  // With `follow`, every directory entered; otherwise those on the stack, so that a loop made
  // by a mount ends too.
  std::unordered_set<FileIdentity, FileIdentityHash> entered_;
  std::uint64_t nextDirectoryId_ = 1;
  std::size_t openHandles_ = 0;
  std::size_t lowestOpen_ = 0;  // no frame below it holds a handle
  std::shared_ptr<DirectoryHandle> workingDirectory_;
  std::shared_ptr<const WalkDirectory> fileGroup_;  // the directory of the last file PATHs
  std::size_t fileGroupRoot_ = 0;
  std::optional<WalkItem> deferred_;
  bool stopped_ = false;  // at the -o file
};

}  // namespace loctaly::scan
