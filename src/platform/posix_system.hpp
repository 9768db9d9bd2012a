/*
 * Carries out the System calls on the real operating system, keeping no data members of its own. A
 * descriptor from one of the file-opening calls passes through the lock, read, write and info
 * calls and ends at closeFile. The handle from openDirectory is separate: it goes only to
 * readDirectory and closeDirectory.
 */
#pragma once

#include "platform/system.hpp"

namespace loctaly::platform {

/// The real operating system. Calls interrupted by a signal are retried, except close.
class PosixSystem final : public System {
 public:
  Result openForReading(const std::string& path) override;
  Result makeBlocking(int fd) override;
  Result openForWriting(const std::string& path) override;
  Result lockFile(int fd, bool exclusive) override;
  Result truncateFile(int fd, std::int64_t length) override;
  Result readFile(int fd, char* buffer, std::size_t size) override;
  Result writeFile(int fd, const char* data, std::size_t size) override;
  // After EINTR Linux has already released the descriptor, so a second close could hit one that
  // another thread has just been given.
  Result closeFile(int fd) override;
  Result fileInfo(int fd, FileInfo& info) override;
  Result pathInfo(const std::string& path, FileInfo& info) override;
  Result openDirectory(const std::string& path) override;
  Result readDirectory(std::int64_t handle, DirectoryEntry& entry) override;
  Result closeDirectory(std::int64_t handle) override;
  LocalDate localDate() override;
  Result writeStandard(int fd, const char* data, std::size_t size) override;
  bool standardOutputIsTerminal() override;
  void ignoreBrokenPipeAndFileSizeSignals() override;
  [[noreturn]] void exitProcess(int status) override;

  Result createNewFile(const std::string& path) override;
  Result renameFile(const std::string& from, const std::string& to) override;
  Result unlinkFile(const std::string& path) override;
  std::uint64_t unpredictableNumber() override;
};

}  // namespace loctaly::platform
