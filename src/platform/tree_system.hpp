#pragma once

#include "platform/system.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::platform {

/// What a directory entry or a file is, as far as a walk of a tree cares.
enum class NodeType : std::uint8_t { Unknown, Regular, Directory, SymbolicLink, Other };

/// The identity and kind of a file, as fstat or fstatat give them.
struct NodeInfo {
  NodeType type = NodeType::Unknown;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
};

/// One entry of a listing: where its name lies in the listing's name store, the type the
/// directory gave for it (Unknown when the file system gives none), and its inode number.
struct ListedEntry {
  std::size_t offset = 0;
  std::uint32_t length = 0;
  NodeType type = NodeType::Unknown;
  std::uint64_t inode = 0;
};

/// Every entry of one directory except "." and "..", with all names in one store so that a
/// large directory costs one allocation for its names, not one per name.
class DirectoryListing {
 public:
  /// Appends an entry; `name` holds no NUL and no '/'.
  void add(std::string_view name, NodeType type, std::uint64_t inode);
  void clear();

  [[nodiscard]] const std::vector<ListedEntry>& entries() const { return entries_; }
  [[nodiscard]] std::vector<ListedEntry>& entries() { return entries_; }
  [[nodiscard]] std::string_view name(const ListedEntry& entry) const {
    return {names_.data() + entry.offset, entry.length};
  }
  /// The name with a NUL after it, for the calls below.
  [[nodiscard]] const char* cName(const ListedEntry& entry) const {
    return names_.data() + entry.offset;
  }

 private:
  std::string names_;  // each name is followed by a NUL
  std::vector<ListedEntry> entries_;
};

/// The calls a walk of a directory tree makes, each relative to an open directory so that no
/// path longer than one name is ever handed to the system. PosixTreeSystem implements it for
/// real; tests wrap it to fail chosen calls. Every call may be made from several threads at once.
class TreeSystem {
 public:
  /// Stands for the working directory wherever a directory descriptor is asked for.
  static constexpr int kWorkingDirectory = -100;

  virtual ~TreeSystem() = default;

  /// Opens the directory `name` inside `directory` for listing and for the calls below; a
  /// symbolic link is followed only when `followLink` is set (otherwise the open fails).
  /// value: the descriptor.
  virtual Result openDirectoryAt(int directory, const char* name, bool followLink) = 0;
  /// Lists every entry of an open directory, "." and ".." left out, replacing what `listing`
  /// held. The directory's own descriptor stays open and usable. On failure `listing` holds
  /// whatever was read before it.
  virtual Result listDirectory(int directory, DirectoryListing& listing) = 0;
  /// The type, identity and size of `name` inside `directory`, of the link itself unless
  /// `followLink` is set.
  virtual Result statAt(int directory, const char* name, bool followLink, NodeInfo& info) = 0;
  /// The type, identity and size of an open file.
  virtual Result statOpen(int fd, NodeInfo& info) = 0;
  /// Opens `name` inside `directory` for reading, following links, without blocking on a FIFO
  /// or a device and without making a terminal the controlling one. value: the descriptor.
  virtual Result openFileAt(int directory, const char* name) = 0;
  /// Opens `name` inside `directory` for reading as a stream a user named (a FIFO, a device,
  /// a process substitution): following links, waiting for a FIFO's writer and reading
  /// blocking, without making a terminal the controlling one. value: the descriptor.
  virtual Result openStreamAt(int directory, const char* name) = 0;
  /// value: a new descriptor for standard input, reading what it reads.
  virtual Result copyStandardInput() = 0;
  /// Releases a descriptor; never retried.
  virtual Result closeDescriptor(int fd) = 0;

  // Threads of one process share one table of descriptors, and every open and close takes that
  // table's lock: threads that open many small files at once end up waiting for it. A thread may
  // take a table of its own instead, and reach the descriptors of the shared table (the one the
  // main thread keeps) through a handle. Where the system offers none of this, each call below
  // fails with ENOSYS, and every thread keeps the shared table.

  /// value: a handle, in the calling thread's table, through which descriptors of the shared
  /// table can be copied.
  virtual Result openSharedTableHandle() { return Result{0, ENOSYS}; }
  /// Gives the calling thread a table of its own: a copy of its table as it is now (descriptors
  /// keep their numbers), after which what the thread opens and closes leaves the shared table
  /// alone. Its descriptors are closed when the thread ends.
  virtual Result leaveSharedTable() { return Result{0, ENOSYS}; }
  /// value: a new descriptor, in the calling thread's table, for what `fd` is in the shared
  /// table, reached through `handle` (from openSharedTableHandle).
  virtual Result copySharedDescriptor(int handle, int fd) {
    (void)handle;
    (void)fd;
    return Result{0, ENOSYS};
  }
};

}  // namespace loctaly::platform
