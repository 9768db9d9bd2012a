/*
 * Carries out file, directory, date and process calls on POSIX. Files travel as descriptors and
 * directory searches as a DIR pointer held in an integer; the caller keeps either and must close
 * it by the matching call. Failures come back as an errno in the Result, and reference parameters
 * are filled in on success. Regular files are opened without blocking, and makeBlocking takes that
 * mode off an open descriptor.
 */
#include "platform/posix_system.hpp"

#include "platform/posix_call.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace loctaly::platform {

namespace {

using posix::fromCall;
using posix::retrying;

FileInfo infoOf(const struct stat& status) {
  FileInfo info;
  if (S_ISREG(status.st_mode)) {
    info.type = FileType::Regular;
  } else if (S_ISDIR(status.st_mode)) {
    info.type = FileType::Directory;
  } else {
    info.type = FileType::Other;
  }
  // True if owner, group or others have the bit: 0464 gives true, 0444 false. It does not say
  // whether this process may write.
  info.anyWriteBit = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  info.links = static_cast<std::uint64_t>(status.st_nlink);
  return info;
}

}  // namespace

Result PosixSystem::openForReading(const std::string& path) {
  // O_NONBLOCK so that a FIFO or a device put in a file's place cannot hang the open.
  return retrying(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
}

Result PosixSystem::makeBlocking(int fd) {
  const Result flags = retrying([&] { return ::fcntl(fd, F_GETFL); });
  // Returns early on a failure or when the descriptor blocks already. The value is then the flags,
  // not the result of setting them, so callers can rely on ok() alone.
  if (!flags.ok() || (flags.value & O_NONBLOCK) == 0) {
    return flags;
  }
  return retrying([&] {
    return ::fcntl(fd, F_SETFL, static_cast<int>(flags.value) & ~O_NONBLOCK);
  });
}

// Does not truncate: an existing file keeps its contents until truncateFile, which leaves room to
// lock it first. A symbolic link as the last part of the path makes the open fail.
Result PosixSystem::openForWriting(const std::string& path) {
  return retrying([&] {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  0666);
  });
}

// LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
Result PosixSystem::lockFile(int fd, bool exclusive) {
  return retrying([&] { return ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); });
}

// A length beyond the end extends the file with zero bytes; the descriptor's offset does not move.
Result PosixSystem::truncateFile(int fd, std::int64_t length) {
  return retrying([&] { return ::ftruncate(fd, static_cast<off_t>(length)); });
}

Result PosixSystem::readFile(int fd, char* buffer, std::size_t size) {
  return retrying([&] { return ::read(fd, buffer, size); });
}

Result PosixSystem::writeFile(int fd, const char* data, std::size_t size) {
  return retrying([&] { return ::write(fd, data, size); });
}

Result PosixSystem::closeFile(int fd) {
  // Not retried: after EINTR the descriptor is already released on Linux.
  return fromCall(::close(fd));
}

Result PosixSystem::fileInfo(int fd, FileInfo& info) {
  struct stat status {};
  const Result result = retrying([&] { return ::fstat(fd, &status); });
  if (result.ok()) {
    info = infoOf(status);
  }
  return result;
}

Result PosixSystem::pathInfo(const std::string& path, FileInfo& info) {
  struct stat status {};
  const Result result = retrying([&] { return ::stat(path.c_str(), &status); });
  if (result.ok()) {
    info = infoOf(status);
  }
  return result;
}

Result PosixSystem::openDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) {
    return Result{0, errno};
  }
  return Result{static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(directory)), 0};
}

Result PosixSystem::readDirectory(std::int64_t handle, DirectoryEntry& entry) {
  // The handle is the DIR pointer itself.
  DIR* directory = reinterpret_cast<DIR*>(static_cast<std::intptr_t>(handle));  // NOLINT
  // readdir returns null both at the end and on failure, and sets errno only for the latter. An
  // errno left by an earlier call would make the end look like an error.
  errno = 0;
  const struct dirent* found = ::readdir(directory);
  if (found == nullptr) {
    return errno == 0 ? Result{0, 0} : Result{0, errno};
  }
  // Copied because the next readdir may overwrite the record.
  entry.name.assign(found->d_name);
  return Result{1, 0};
}

// Frees the DIR as well, so the handle must not be used again.
Result PosixSystem::closeDirectory(std::int64_t handle) {
  return fromCall(
      ::closedir(reinterpret_cast<DIR*>(static_cast<std::intptr_t>(handle))));  // NOLINT
}

LocalDate PosixSystem::localDate() {
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) {
    return LocalDate{1970, 1, 1};
  }
  // tm_year counts from 1900 and tm_mon from 0: 100 and 0 give year 2000, month 1.
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Result PosixSystem::writeStandard(int fd, const char* data, std::size_t size) {
  return retrying([&] { return ::write(fd, data, size); });
}

bool PosixSystem::standardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

// With the signals ignored, a write to a closed pipe or past the size limit returns EPIPE or
// EFBIG, which the caller can report, instead of killing the process.
void PosixSystem::ignoreBrokenPipeAndFileSizeSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// Skips destructors, atexit handlers and stdio flushing, so buffered output must be written
// before.
void PosixSystem::exitProcess(int status) {
  ::_exit(status);
}

// Unlike openForWriting, fails with EEXIST when the name is taken, so success means this call made
// the file.
Result PosixSystem::createNewFile(const std::string& path) {
  return retrying([&] {
    return ::open(path.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  });
}

Result PosixSystem::renameFile(const std::string& from, const std::string& to) {
  return retrying([&] { return ::rename(from.c_str(), to.c_str()); });
}

Result PosixSystem::unlinkFile(const std::string& path) {
  return retrying([&] { return ::unlink(path.c_str()); });
}

std::uint64_t PosixSystem::unpredictableNumber() {
  return posix::unpredictableBits();
}

}  // namespace loctaly::platform
