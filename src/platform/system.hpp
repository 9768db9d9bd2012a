#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace loctaly::platform {

/// The outcome of one system call: `value` is the call's result (a descriptor, a byte count),
/// meaningful only when `error` is 0; otherwise `error` holds the raw errno.
struct Result {
  std::int64_t value = 0;
  int error = 0;

  [[nodiscard]] bool ok() const { return error == 0; }
};

enum class FileType { Regular, Directory, Other };

/// What the tool needs to know of a file: its type, whether anybody may write it, and how many
/// names (hard links) it has.
struct FileInfo {
  FileType type = FileType::Other;
  bool anyWriteBit = false;
  std::uint64_t links = 1;
};

/// One directory entry as the directory yields it.
struct DirectoryEntry {
  std::string name;
};

/// The local date; `year` is the full year (2026), `month` 1-12, `day` 1-31.
struct LocalDate {
  int year = 0;
  int month = 1;
  int day = 1;
};

/// Every call into the operating system that loctaly makes. PosixSystem implements it for real;
/// tests substitute a double that can fail any call on purpose.
class System {
 public:
  virtual ~System() = default;

  /// Opens an existing file for reading without blocking on FIFOs or devices; value: descriptor.
  virtual Result openForReading(const std::string& path) = 0;
  /// Makes reads of `fd` wait for data, as a pipe's reader that must take everything needs;
  /// a double with no waiting to undo keeps the default, which does nothing.
  virtual Result makeBlocking(int /*fd*/) { return Result{}; }
  /// Opens a file for reading and writing, creating it (mode 0666 less umask) if it does not
  /// exist and never truncating it; value: descriptor. A symbolic link as the last part of the
  /// path is never followed, dangling or not: the open fails with ELOOP.
  virtual Result openForWriting(const std::string& path) = 0;
  /// Non-blocking shared (`exclusive` false) or exclusive advisory lock of the whole file.
  virtual Result lockFile(int fd, bool exclusive) = 0;
  /// Cuts the file to `length` bytes.
  virtual Result truncateFile(int fd, std::int64_t length) = 0;
  /// Reads up to `size` bytes; value: bytes read, 0 at end of file.
  virtual Result readFile(int fd, char* buffer, std::size_t size) = 0;
  /// Writes up to `size` bytes; value: bytes stored (possibly fewer than asked).
  virtual Result writeFile(int fd, const char* data, std::size_t size) = 0;
  /// Releases the descriptor; never retried.
  virtual Result closeFile(int fd) = 0;
  /// The type and write permission of an open file.
  virtual Result fileInfo(int fd, FileInfo& info) = 0;
  /// The type of the file a path names, following symbolic links (a dangling link fails).
  virtual Result pathInfo(const std::string& path, FileInfo& info) = 0;

  /// Opens a directory for listing; value: a handle for the two calls below.
  virtual Result openDirectory(const std::string& path) = 0;
  /// Gives the next entry, "." and ".." included; value: 1 for an entry, 0 at the end.
  virtual Result readDirectory(std::int64_t handle, DirectoryEntry& entry) = 0;
  virtual Result closeDirectory(std::int64_t handle) = 0;

  virtual LocalDate localDate() = 0;

  /// Writes to standard output (1) or standard error (2); value: bytes stored.
  virtual Result writeStandard(int fd, const char* data, std::size_t size) = 0;
  virtual bool standardOutputIsTerminal() = 0;
  /// Ignores SIGPIPE and SIGXFSZ, so that a closed console or a file-size limit shows up as a
  /// failed write instead of ending the process.
  virtual void ignoreBrokenPipeAndFileSizeSignals() = 0;

  /// Ends the process at once with `status`.
  [[noreturn]] virtual void exitProcess(int status) = 0;

  // Putting a new file in place of a name, so that nothing is written through a link.

  /// Creates a new, empty file (mode 0666 less umask) for reading and writing; value:
  /// descriptor. Fails with EEXIST when the name exists in any form, a dangling link included.
  virtual Result createNewFile(const std::string& path) = 0;
  /// Gives the entry `from` the name `to` in one step, replacing the entry `to` if there is one:
  /// a symbolic link itself, never what it leads to.
  virtual Result renameFile(const std::string& from, const std::string& to) = 0;
  /// Removes the name `path`; the file goes once no other name or open descriptor holds it.
  virtual Result unlinkFile(const std::string& path) = 0;
  /// A number that another process cannot foresee, to draw a name nobody has prepared.
  virtual std::uint64_t unpredictableNumber() = 0;
};

}  // namespace loctaly::platform
