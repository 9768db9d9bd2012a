/*
 * Carries out the output calls on POSIX, turning a negative return into a Result with its errno.
 * Calls that give a descriptor return it as the Result's value, and the caller keeps it for the
 * later calls until closeFile. Details and names come back through reference parameters. Most of
 * the work is one system call in a retry loop; making an unnamed file may take a second way when
 * the first is not supported.
 */
#include "platform/posix_output_system.hpp"

#include "platform/posix_call.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>


namespace loctaly::platform {

namespace {

using posix::fromCall;
using posix::retrying;

// Keeps only the lowest nine mode bits, so 0100644 gives 0644 and set-user-ID, set-group-ID and
// sticky bits are dropped. `writable` stays at its default of true, since a stat record cannot
// tell it.
FileDetails detailsOf(const struct stat& status) {
  FileDetails details;
  if (S_ISREG(status.st_mode)) {
    details.type = FileType::Regular;
  } else if (S_ISDIR(status.st_mode)) {
    details.type = FileType::Directory;
  } else {
    details.type = FileType::Other;
  }
  details.permissions = static_cast<std::uint32_t>(status.st_mode & 0777U);
  details.device = static_cast<std::uint64_t>(status.st_dev);
  details.inode = static_cast<std::uint64_t>(status.st_ino);
  details.links = static_cast<std::uint64_t>(status.st_nlink);
  details.owner = static_cast<std::uint32_t>(status.st_uid);
  details.group = static_cast<std::uint32_t>(status.st_gid);
  return details;
}

}  // namespace

Result PosixOutputSystem::pathDetails(const std::string& path, FileDetails& details) {
  struct stat status {};
  const Result result = retrying([&] { return ::stat(path.c_str(), &status); });
  if (result.ok()) {
    details = detailsOf(status);
    // Asked of the system rather than worked out from the bits, so a read-only file system counts
    // too; access judges by the real user and group ids.
    details.writable = ::access(path.c_str(), W_OK) == 0;
  }
  return result;
}

Result PosixOutputSystem::fileDetails(int fd, FileDetails& details) {
  struct stat status {};
  const Result result = retrying([&] { return ::fstat(fd, &status); });
  if (result.ok()) {
    details = detailsOf(status);
  }
  return result;
}

Result PosixOutputSystem::workingDirectory(std::string& path) {
  // With a null buffer getcwd allocates one of the right length, which free must release; the
  // unique_ptr does so on every way out.
  const std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
  if (here == nullptr) {
    return Result{0, errno};
  }
  path.assign(here.get());
  return Result{};
}

Result PosixOutputSystem::isSymbolicLink(const std::string& path, bool& link) {
  struct stat status {};
  const Result result = retrying([&] { return ::lstat(path.c_str(), &status); });
  // Set on failure too, to false, so the Result must be looked at to tell "no link" from "not
  // known".
  link = result.ok() && S_ISLNK(status.st_mode);
  return result;
}

Result PosixOutputSystem::createNewFile(const std::string& path, std::uint32_t permissions) {
  // O_EXCL also refuses a name held by a link, so nothing can be redirected through one.
  return retrying([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                  static_cast<mode_t>(permissions));
  });
}

Result PosixOutputSystem::openExistingFile(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO waits here until a reader has it open.
  return retrying([&] { return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
}

Result PosixOutputSystem::setPermissions(int fd, std::uint32_t permissions) {
  // The umask does not apply here: 0666 under a umask of 022 becomes 0644 in createNewFile, but
  // stays 0666 through this call.
  return retrying([&] { return ::fchmod(fd, static_cast<mode_t>(permissions)); });
}

Result PosixOutputSystem::setOwner(int fd, std::uint32_t owner, std::uint32_t group) {
  return retrying([&] { return ::fchown(fd, owner, group); });
}

Result PosixOutputSystem::createScratchFile(const std::string& path) {
  return retrying([&] {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                  static_cast<mode_t>(0600));
  });
}

Result PosixOutputSystem::readFileAt(int fd, std::uint64_t offset, char* data, std::size_t size) {
  // pread leaves the descriptor's own offset alone, so reading back does not move the place where
  // writeFile goes on.
  return retrying([&] { return ::pread(fd, data, size, static_cast<off_t>(offset)); });
}

Result PosixOutputSystem::writeFile(int fd, const char* data, std::size_t size) {
  // May store fewer bytes than asked; the value tells the caller where to continue.
  return retrying([&] { return ::write(fd, data, size); });
}

Result PosixOutputSystem::closeFile(int fd) {
  // Not retried: after EINTR the descriptor is already released on Linux.
  return fromCall(::close(fd));
}

Result PosixOutputSystem::renameFile(const std::string& from, const std::string& to) {
  return retrying([&] { return ::rename(from.c_str(), to.c_str()); });
}

Result PosixOutputSystem::removeFile(const std::string& path) {
  return retrying([&] { return ::unlink(path.c_str()); });
}

std::uint64_t PosixOutputSystem::randomBits() {
  return posix::unpredictableBits();
}

Result PosixOutputSystem::createUnnamedFile(std::string& directory) {
  const char* const chosen = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe): read only
  directory = chosen != nullptr && chosen[0] != '\0' ? chosen : "/tmp";
  const Result unnamed = retrying(
      [&] { return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t{0600}); });
  // These two errors mean that the file system or the kernel does not know O_TMPFILE. Others, such
  // as a missing directory or a full disk, go to the caller as they are.
  if (unnamed.ok() || (unnamed.error != EOPNOTSUPP && unnamed.error != EISDIR)) {
    return unnamed;
  }
  // A file system without unnamed files: a name of its own, given up at once.
  std::string name = directory + "/.loctaly-scan.XXXXXX";
  // mkostemp writes the chosen letters over the X's in `name`, which is therefore the name to
  // unlink below.
  const Result named = retrying([&] { return ::mkostemp(name.data(), O_CLOEXEC); });
  if (named.ok()) {
    static_cast<void>(::unlink(name.c_str()));
  }
  return named;
}

}  // namespace loctaly::platform
