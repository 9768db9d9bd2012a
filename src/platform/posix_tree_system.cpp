#include "platform/posix_tree_system.hpp"

#include "platform/posix_call.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace loctaly::platform {

namespace {

using posix::fromCall;
using posix::retrying;

int systemDirectory(int directory) {
  return directory == TreeSystem::kWorkingDirectory ? AT_FDCWD : directory;
}

NodeType typeOfMode(mode_t mode) {
  if (S_ISREG(mode)) {
    return NodeType::Regular;
  }
  if (S_ISDIR(mode)) {
    return NodeType::Directory;
  }
  if (S_ISLNK(mode)) {
    return NodeType::SymbolicLink;
  }
  return NodeType::Other;
}

NodeType typeOfEntry(unsigned char type) {
  switch (type) {
    case DT_REG:
      return NodeType::Regular;
    case DT_DIR:
      return NodeType::Directory;
    case DT_LNK:
      return NodeType::SymbolicLink;
    case DT_UNKNOWN:
      return NodeType::Unknown;
    default:
      return NodeType::Other;
  }
}

NodeInfo infoOf(const struct stat& status) {
  NodeInfo info;
  info.type = typeOfMode(status.st_mode);
  info.device = static_cast<std::uint64_t>(status.st_dev);
  info.inode = static_cast<std::uint64_t>(status.st_ino);
  info.size = static_cast<std::int64_t>(status.st_size);
  return info;
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

Result PosixTreeSystem::openDirectoryAt(int directory, const char* name, bool followLink) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
  return retrying([&] { return ::openat(systemDirectory(directory), name, flags); });
}

Result PosixTreeSystem::listDirectory(int directory, DirectoryListing& listing) {
  listing.clear();
  // The listing reads through a duplicate, because closedir closes the descriptor it was
  // given and the caller keeps using its own for the entries it found.
  const Result copy = retrying([&] { return ::fcntl(directory, F_DUPFD_CLOEXEC, 0); });
  if (!copy.ok()) {
    return copy;
  }
  DIR* stream = ::fdopendir(static_cast<int>(copy.value));
  if (stream == nullptr) {
    const int error = errno;
    ::close(static_cast<int>(copy.value));
    return Result{0, error};
  }
  // The duplicate shares its offset with the caller's descriptor: start from the beginning
  // whatever was read through it before.
  ::rewinddir(stream);
  int error = 0;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      if (errno == EINTR) {
        continue;  // the stream's position is unchanged by a failed read
      }
      error = errno;
      break;
    }
    if (isDotOrDotDot(entry->d_name)) {
      continue;
    }
    listing.add(std::string_view(entry->d_name, std::strlen(entry->d_name)),
                typeOfEntry(entry->d_type), static_cast<std::uint64_t>(entry->d_ino));
  }
  ::closedir(stream);
  return Result{0, error};
}

Result PosixTreeSystem::statAt(int directory, const char* name, bool followLink, NodeInfo& info) {
  struct stat status {};
  const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
  const Result result =
      retrying([&] { return ::fstatat(systemDirectory(directory), name, &status, flags); });
  if (result.ok()) {
    info = infoOf(status);
  }
  return result;
}

Result PosixTreeSystem::statOpen(int fd, NodeInfo& info) {
  struct stat status {};
  const Result result = retrying([&] { return ::fstat(fd, &status); });
  if (result.ok()) {
    info = infoOf(status);
  }
  return result;
}

Result PosixTreeSystem::openFileAt(int directory, const char* name) {
  return retrying([&] {
    return ::openat(systemDirectory(directory), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
}

Result PosixTreeSystem::openStreamAt(int directory, const char* name) {
  return retrying(
      [&] { return ::openat(systemDirectory(directory), name, O_RDONLY | O_NOCTTY | O_CLOEXEC); });
}

Result PosixTreeSystem::copyStandardInput() {
  return retrying([] { return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3); });
}

Result PosixTreeSystem::closeDescriptor(int fd) {
  // Not retried: after EINTR the descriptor is already released on Linux.
  return fromCall(::close(fd));
}

Result PosixTreeSystem::openSharedTableHandle() {
  // The process's id names its main thread, whose table is the shared one as long as the main
  // thread keeps it. Called through syscall(2): the C library's wrappers are newer than some of
  // the systems this builds on (and Debian 12's header lacks C++ linkage).
  return retrying([] { return ::syscall(SYS_pidfd_open, ::getpid(), 0U); });
}

// ThreadSanitizer takes a descriptor number for one object of the whole process: descriptors of
// two tables that share a number would look to it like one, raced on. Its builds keep the
// shared table.
#if defined(__SANITIZE_THREAD__)
#define LOCTALY_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LOCTALY_THREAD_SANITIZER 1
#endif
#endif

Result PosixTreeSystem::leaveSharedTable() {
#ifdef LOCTALY_THREAD_SANITIZER
  return Result{0, ENOSYS};
#else
  return fromCall(::unshare(CLONE_FILES));
#endif
}

Result PosixTreeSystem::copySharedDescriptor(int handle, int fd) {
  return retrying([&] { return ::syscall(SYS_pidfd_getfd, handle, fd, 0U); });
}

}  // namespace loctaly::platform
