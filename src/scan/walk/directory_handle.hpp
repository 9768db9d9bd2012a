#pragma once

#include "platform/tree_system.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace loctaly::scan {

/// An open directory descriptor, closed when the object goes. Shared (std::shared_ptr) between
/// the walk and the files found in it, so a file can still be opened relative to its directory
/// after the walk has moved on, and the descriptor closes in whichever thread lets go of it last.
/// The TreeSystem must outlive every handle.
class DirectoryHandle {
 public:
  /// Takes ownership of `fd` unless `owned` is false (the working directory).
  DirectoryHandle(platform::TreeSystem& system, int fd, bool owned = true)
      : system_(system), fd_(fd), owned_(owned) {}
  ~DirectoryHandle() {
    if (owned_) {
      (void)system_.closeDescriptor(fd_);  // a directory opened for reading has nothing to lose
    }
  }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] platform::TreeSystem& system() const { return system_; }

 private:
  platform::TreeSystem& system_;
  const int fd_;
  const bool owned_;
};

/// Whether `seen` and `handle` are one handle, compared by owner: an expired pointer keeps its
/// owner, so a new handle made at the old one's address is never taken for it.
template <typename T>
[[nodiscard]] bool sameOwner(const std::weak_ptr<T>& seen, const std::shared_ptr<T>& handle) {
  return !seen.owner_before(handle) && !handle.owner_before(seen);
}

/// The directory a file counts under, as rows by directory need it. `id` numbers directories in
/// the order the walk enters them, so a directory's id is below the ids of everything inside it
/// (numbers of directories without files are skipped); `path` is how the directory is printed.
struct WalkDirectory {
  std::uint64_t id = 0;
  std::string path;
};

}  // namespace loctaly::scan
