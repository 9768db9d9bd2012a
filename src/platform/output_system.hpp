#pragma once

#include "platform/system.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace loctaly::platform {

/// What writing an output needs to know of a file.
struct FileDetails {
  FileType type = FileType::Other;
  /// The permission bits (0777 at most).
  std::uint32_t permissions = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  /// The names (hard links) the file has, its owner and group.
  std::uint64_t links = 1;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  /// Whether the process may write the file (by `pathDetails`; true from `fileDetails`).
  bool writable = true;
};

/// The calls that write loctaly-scan's output: a file replaced all at once through a temporary
/// beside it, or standard output. An interface of its own so that tests can make any call fail.
class OutputSystem {
 public:
  virtual ~OutputSystem() = default;

  /// The details of the file `path` names, following symbolic links (a dangling link fails).
  virtual Result pathDetails(const std::string& path, FileDetails& details) = 0;
  /// The details of an open file.
  virtual Result fileDetails(int fd, FileDetails& details) = 0;
  /// The absolute name of the working directory, by which a page names the tree ".".
  virtual Result workingDirectory(std::string& path) = 0;
  /// Whether `path` itself is a symbolic link (dangling or not), without following it.
  virtual Result isSymbolicLink(const std::string& path, bool& link) = 0;
  /// Creates `path` for writing, failing with EEXIST when the name is taken, even by a dangling
  /// link; its mode is `permissions` less the umask; value: descriptor.
  virtual Result createNewFile(const std::string& path, std::uint32_t permissions) = 0;
  /// Opens an existing file for writing as it is, neither created nor truncated (a FIFO, a
  /// device); value: descriptor.
  virtual Result openExistingFile(const std::string& path) = 0;
  /// Sets the permission bits of an open file.
  virtual Result setPermissions(int fd, std::uint32_t permissions) = 0;
  /// Gives an open file the owner and group (EPERM where the process may not).
  virtual Result setOwner(int fd, std::uint32_t owner, std::uint32_t group) = 0;
  /// Creates `path` for reading and writing by this user alone, failing with EEXIST when the
  /// name is taken, for scratch data read back before the run ends; value: descriptor.
  virtual Result createScratchFile(const std::string& path) = 0;
  /// Reads up to `size` bytes of `fd` from `offset` on; value: bytes read, 0 at the end.
  virtual Result readFileAt(int fd, std::uint64_t offset, char* data, std::size_t size) = 0;
  /// Writes up to `size` bytes to `fd` (1 is standard output); value: bytes stored.
  virtual Result writeFile(int fd, const char* data, std::size_t size) = 0;
  /// Releases the descriptor; never retried.
  virtual Result closeFile(int fd) = 0;
  /// Gives `from` the name `to` in one step, replacing what `to` named.
  virtual Result renameFile(const std::string& from, const std::string& to) = 0;
  virtual Result removeFile(const std::string& path) = 0;
  /// Bits that differ from run to run, to make names that nobody else is using.
  virtual std::uint64_t randomBits() = 0;
  /// Creates a file without a name, for writing and reading, in the directory for temporary
  /// files ($TMPDIR when set, else /tmp), which `directory` is set to; the file vanishes with
  /// its last descriptor, whatever ends the process. value: descriptor.
  virtual Result createUnnamedFile(std::string& directory) = 0;
};

}  // namespace loctaly::platform
