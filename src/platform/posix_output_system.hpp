/*
 * Declares the output interface's implementation on system calls, which holds no data of its own:
 * an open file is known by the descriptor handed to the caller, who must give it back through
 * closeFile.
 */
#pragma once

#include "platform/output_system.hpp"

namespace loctaly::platform {

/// The real operating system. Calls interrupted by a signal are retried, except close.
class PosixOutputSystem final : public OutputSystem {
 public:
  // Leaves `details` unchanged when the call fails, as fileDetails does.
  Result pathDetails(const std::string& path, FileDetails& details) override;
  Result fileDetails(int fd, FileDetails& details) override;
  Result workingDirectory(std::string& path) override;
  Result isSymbolicLink(const std::string& path, bool& link) override;
  Result createNewFile(const std::string& path, std::uint32_t permissions) override;
  Result openExistingFile(const std::string& path) override;
  Result setPermissions(int fd, std::uint32_t permissions) override;
  Result setOwner(int fd, std::uint32_t owner, std::uint32_t group) override;
  Result createScratchFile(const std::string& path) override;
  Result readFileAt(int fd, std::uint64_t offset, char* data, std::size_t size) override;
  Result writeFile(int fd, const char* data, std::size_t size) override;
  Result closeFile(int fd) override;
  // Both names must lie on one file system; across two the rename fails with EXDEV, which is why a
  // temporary belongs beside its target.
  Result renameFile(const std::string& from, const std::string& to) override;
  Result removeFile(const std::string& path) override;
  std::uint64_t randomBits() override;
  Result createUnnamedFile(std::string& directory) override;
};

}  // namespace loctaly::platform
