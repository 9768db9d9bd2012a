#pragma once

#include "platform/system.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace loctaly::testing {

/// Wraps a real System and passes every call through, except the reads of files planned to fail
/// midway or to change under the reader. A file is chosen by the name it was opened under, which
/// `nameOf` gives for a descriptor (FaultyTreeSystem::descriptorName, say). Safe to call from any
/// thread.
class FaultyReadSystem final : public platform::System {
 public:
  FaultyReadSystem(platform::System& real, std::function<std::string(int fd)> nameOf)
      : real_(real), nameOf_(std::move(nameOf)) {}

  /// The reads of `name` deliver `bytes` in all (the read that crosses the limit delivering only
  /// what fits), then fail with `error`.
  void failAfter(std::string name, std::size_t bytes, int error);
  /// `action` runs once, just before the first read of `name`: it may shrink or remove the file
  /// after it was opened and its size taken.
  void beforeFirstRead(std::string name, std::function<void()> action);

  platform::Result openForReading(const std::string& path) override {
    return real_.openForReading(path);
  }
  platform::Result openForWriting(const std::string& path) override {
    return real_.openForWriting(path);
  }
  platform::Result lockFile(int fd, bool exclusive) override {
    return real_.lockFile(fd, exclusive);
  }
  platform::Result truncateFile(int fd, std::int64_t length) override {
    return real_.truncateFile(fd, length);
  }
  platform::Result readFile(int fd, char* buffer, std::size_t size) override;
  platform::Result writeFile(int fd, const char* data, std::size_t size) override {
    return real_.writeFile(fd, data, size);
  }
  platform::Result closeFile(int fd) override;
  platform::Result fileInfo(int fd, platform::FileInfo& info) override {
    return real_.fileInfo(fd, info);
  }
  platform::Result pathInfo(const std::string& path, platform::FileInfo& info) override {
    return real_.pathInfo(path, info);
  }
  platform::Result openDirectory(const std::string& path) override {
    return real_.openDirectory(path);
  }
  platform::Result readDirectory(std::int64_t handle, platform::DirectoryEntry& entry) override {
    return real_.readDirectory(handle, entry);
  }
  platform::Result closeDirectory(std::int64_t handle) override {
    return real_.closeDirectory(handle);
  }
  platform::LocalDate localDate() override { return real_.localDate(); }
  platform::Result writeStandard(int fd, const char* data, std::size_t size) override {
    return real_.writeStandard(fd, data, size);
  }
  bool standardOutputIsTerminal() override { return real_.standardOutputIsTerminal(); }
  void ignoreBrokenPipeAndFileSizeSignals() override { real_.ignoreBrokenPipeAndFileSizeSignals(); }
  [[noreturn]] void exitProcess(int status) override;
  platform::Result createNewFile(const std::string& path) override {
    return real_.createNewFile(path);
  }
  platform::Result renameFile(const std::string& from, const std::string& to) override {
    return real_.renameFile(from, to);
  }
  platform::Result unlinkFile(const std::string& path) override { return real_.unlinkFile(path); }
  std::uint64_t unpredictableNumber() override { return real_.unpredictableNumber(); }

 private:
  struct Failure {
    std::size_t bytes;
    int error;
  };

  platform::System& real_;
  std::function<std::string(int)> nameOf_;
  std::mutex mutex_;
  std::map<std::string, Failure> failures_;
  std::map<std::string, std::function<void()>> firstReadActions_;
  // Bytes delivered so far on each open descriptor that has a planned failure.
  std::map<int, std::size_t> delivered_;
};

}  // namespace loctaly::testing
