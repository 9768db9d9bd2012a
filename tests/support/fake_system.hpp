#pragma once

#include "platform/system.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace loctaly::testing {

/// Thrown by FakeSystem::exitProcess so that a test can see the status of a process end.
struct ProcessExit {
  int status;
};

/// The calls a fault can be planned for.
enum class Call {
  OpenForReading,
  OpenForWriting,
  Lock,
  Truncate,
  Read,
  Write,
  Close,
  FileInfo,
  PathInfo,
  OpenDirectory,
  ReadDirectory,
  WriteStandardOutput,
  WriteStandardError,
  CreateNewFile,
  Rename,  // matched against the new name
  Unlink,
};

/// One planned failure. It applies to calls of `call` on files whose path equals `path` (any path
/// when empty), from the `nth` such call on (1 = the first). For Read and Write, `afterBytes`
/// lets that many bytes through in all before the error, with the call that crosses the limit
/// storing only what fits (a short transfer). `once` makes the fault fire a single time.
struct Fault {
  Call call;
  int error;
  std::string path = {};
  int nth = 1;
  std::optional<std::size_t> afterBytes = std::nullopt;
  bool once = false;
};

/// An in-memory file system and process for tests: files and directories in a chosen order, a
/// fixed date, captured standard output and error, and a plan of faults for any call.
class FakeSystem : public platform::System {
 public:
  FakeSystem();

  // Setting up.
  void addFile(const std::string& path, std::string content, bool writable = true);
  void addDirectory(const std::string& path);
  /// An entry that is listed but is neither a regular file nor a directory (a FIFO, a socket).
  void addSpecial(const std::string& path);
  void removeFile(const std::string& path);
  /// A symbolic link at `path` holding `target`, read from the link's directory (".." works).
  void addSymbolicLink(const std::string& path, const std::string& target);
  /// A second name `path` for the entry `existing`, as link(2) makes.
  void addHardLink(const std::string& existing, const std::string& path);
  /// Holds a lock on `path` as another process would.
  void lockByOtherProcess(const std::string& path, bool exclusive);
  void setDate(int year, int month, int day) { date_ = {year, month, day}; }
  void setTerminal(bool terminal) { terminal_ = terminal; }
  /// Each read delivers at most this many bytes.
  void setReadChunkLimit(std::size_t limit) { readChunkLimit_ = limit; }
  /// Appends `bytes` to `path` right after the `nthRead`-th successful read of it (end of file
  /// included), as another program writing the file while it is read would.
  void appendAfterRead(const std::string& path, int nthRead, std::string bytes);
  void plan(Fault fault) { faults_.push_back(std::move(fault)); }

  // Looking.
  /// Whether an entry of that name exists, a symbolic link (dangling or not) included.
  [[nodiscard]] bool exists(const std::string& path) const;
  /// The bytes of the file `path` leads to, following symbolic links.
  [[nodiscard]] const std::string& content(const std::string& path) const;
  [[nodiscard]] bool isSymbolicLink(const std::string& path) const;
  /// How many names the entry `path` has.
  [[nodiscard]] std::uint64_t linkCount(const std::string& path) const;
  /// Every entry's name, in the order directories list them.
  [[nodiscard]] const std::vector<std::string>& entries() const { return order_; }
  [[nodiscard]] const std::string& standardOutput() const { return stdout_; }
  [[nodiscard]] const std::string& standardError() const { return stderr_; }
  /// Every path opened, in order, with "r:", "w:" or (created new) "n:" before it.
  [[nodiscard]] const std::vector<std::string>& openLog() const { return openLog_; }
  [[nodiscard]] std::size_t openDescriptors() const { return descriptors_.size(); }
  [[nodiscard]] std::size_t openDirectories() const { return directories_.size(); }
  [[nodiscard]] int exitStatus() const { return exitStatus_; }
  /// Every read that delivered bytes: the address the bytes went to, and the file offset they
  /// came from.
  struct ReadPlace {
    std::uintptr_t address;
    std::size_t offset;
  };
  [[nodiscard]] const std::vector<ReadPlace>& readPlaces() const { return readPlaces_; }

  // platform::System
  platform::Result openForReading(const std::string& path) override;
  platform::Result openForWriting(const std::string& path) override;
  platform::Result lockFile(int fd, bool exclusive) override;
  platform::Result truncateFile(int fd, std::int64_t length) override;
  platform::Result readFile(int fd, char* buffer, std::size_t size) override;
  platform::Result writeFile(int fd, const char* data, std::size_t size) override;
  platform::Result closeFile(int fd) override;
  platform::Result fileInfo(int fd, platform::FileInfo& info) override;
  platform::Result pathInfo(const std::string& path, platform::FileInfo& info) override;
  platform::Result openDirectory(const std::string& path) override;
  platform::Result readDirectory(std::int64_t handle, platform::DirectoryEntry& entry) override;
  platform::Result closeDirectory(std::int64_t handle) override;
  platform::LocalDate localDate() override { return date_; }
  platform::Result writeStandard(int fd, const char* data, std::size_t size) override;
  bool standardOutputIsTerminal() override { return terminal_; }
  void ignoreBrokenPipeAndFileSizeSignals() override { signalsIgnored_ = true; }
  [[noreturn]] void exitProcess(int status) override;
  platform::Result createNewFile(const std::string& path) override;
  platform::Result renameFile(const std::string& from, const std::string& to) override;
  platform::Result unlinkFile(const std::string& path) override;
  std::uint64_t unpredictableNumber() override { return nextNumber_++; }

  [[nodiscard]] bool signalsIgnored() const { return signalsIgnored_; }

 private:
  struct Node {
    platform::FileType type = platform::FileType::Regular;
    std::string content;
    bool writable = true;
    std::set<int> sharedLocks;
    int exclusiveLock = 0;  // descriptor holding it; -1 for another process
    int otherShared = 0;
    std::uint64_t links = 1;
    std::optional<std::string> linkTarget;  // set for a symbolic link
  };
  struct Descriptor {
    std::string path;  // the name it was opened under, moved by a rename
    std::shared_ptr<Node> node;
    std::size_t position = 0;
    bool writing = false;
  };
  struct Growth {
    std::string path;
    int nthRead;
    std::string bytes;
    int reads = 0;
  };
  struct Listing {
    std::vector<std::string> names;
    std::size_t next = 0;
  };

  /// The error planned for this call, if any; for a transfer of `size` bytes, `allowed`
  /// receives how many of them may pass.
  std::optional<int> fault(Call call, const std::string& path, std::size_t* allowed = nullptr,
                           std::size_t size = 0);
  static std::string normal(const std::string& path);
  static std::string parentOf(const std::string& path);
  /// The entry `path` names itself, a symbolic link included; nullptr when there is none.
  [[nodiscard]] std::shared_ptr<Node> entry(const std::string& path) const;
  /// The file `path` leads to through symbolic links; nullptr with `error` set to ENOENT (a
  /// dangling link or no entry) or ELOOP.
  [[nodiscard]] std::shared_ptr<Node> resolve(const std::string& path, int* error = nullptr) const;
  Node* find(const std::string& path) { return resolve(path).get(); }
  /// Adds `node` as `path`, or puts it in place of the entry already there.
  void place(const std::string& path, std::shared_ptr<Node> node);
  void drop(const std::string& key);
  void releaseLocks(int fd);

  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::vector<ReadPlace> readPlaces_;
  std::vector<std::string> order_;  // creation order, the order directories list
  std::map<int, Descriptor> descriptors_;
  std::map<std::int64_t, Listing> directories_;
  std::map<std::int64_t, std::string> directoryPaths_;
  std::vector<Fault> faults_;
  std::vector<Growth> growths_;
  std::map<std::size_t, int> faultCalls_;
  std::map<std::size_t, std::size_t> faultBytes_;
  std::vector<std::string> openLog_;
  std::string stdout_;
  std::string stderr_;
  platform::LocalDate date_{2026, 12, 21};
  std::size_t readChunkLimit_ = 0;
  int nextFd_ = 3;
  std::uint64_t nextNumber_ = 0x5eed;
  std::int64_t nextHandle_ = 1;
  bool terminal_ = false;
  bool signalsIgnored_ = false;
  int exitStatus_ = -1;
};

}  // namespace loctaly::testing
