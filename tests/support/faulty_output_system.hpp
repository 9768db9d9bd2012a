#pragma once

#include "platform/output_system.hpp"
#include "platform/posix_output_system.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loctaly::testing {

/// The output calls a fault can be planned for.
enum class OutputCall {
  PathDetails,
  FileDetails,
  IsSymbolicLink,
  CreateNewFile,
  OpenExistingFile,
  SetPermissions,
  SetOwner,
  Write,
  Close,
  Rename,
  Remove,
  CreateScratchFile,
  ReadAt,
  CreateUnnamedFile,
};

/// One planned failure of `call` with `error`, from the `nth` such call on (1 = the first), for
/// `times` calls (0: every call from then on). For Write, `afterBytes` lets that many bytes
/// through in all first, the call that crosses the limit storing only what fits.
struct OutputFault {
  OutputCall call;
  int error;
  int nth = 1;
  int times = 0;
  std::optional<std::size_t> afterBytes = std::nullopt;
};

/// The real file calls with planned faults on top, so that tests on real temporary directories
/// can see what a full disk or a failing rename leaves behind. Writes to standard output and
/// standard error are captured instead of written; no planned fault touches standard error.
class FaultyOutputSystem final : public platform::OutputSystem {
 public:
  void plan(OutputFault fault) { faults_.push_back(fault); }
  /// Each write stores at most `limit` bytes, as a pipe may.
  void setWriteChunkLimit(std::size_t limit) { writeChunkLimit_ = limit; }
  /// The values randomBits returns, in turn, before real ones.
  void setRandomBits(std::vector<std::uint64_t> bits) { randomBits_ = std::move(bits); }

  [[nodiscard]] const std::string& standardOutput() const { return standardOutput_; }
  [[nodiscard]] const std::string& standardError() const { return standardError_; }
  [[nodiscard]] int calls(OutputCall call) const { return counts_[static_cast<std::size_t>(call)]; }
  /// The permissions each file was asked to be created with, in turn.
  [[nodiscard]] const std::vector<std::uint32_t>& createdPermissions() const {
    return createdPermissions_;
  }

  platform::Result pathDetails(const std::string& path, platform::FileDetails& details) override;
  platform::Result fileDetails(int fd, platform::FileDetails& details) override;
  platform::Result workingDirectory(std::string& path) override { return real_.workingDirectory(path); }
  platform::Result isSymbolicLink(const std::string& path, bool& link) override;
  platform::Result createNewFile(const std::string& path, std::uint32_t permissions) override;
  platform::Result openExistingFile(const std::string& path) override;
  platform::Result setPermissions(int fd, std::uint32_t permissions) override;
  platform::Result setOwner(int fd, std::uint32_t owner, std::uint32_t group) override;
  platform::Result createScratchFile(const std::string& path) override;
  platform::Result readFileAt(int fd, std::uint64_t offset, char* data, std::size_t size) override;
  platform::Result writeFile(int fd, const char* data, std::size_t size) override;
  platform::Result closeFile(int fd) override;
  platform::Result renameFile(const std::string& from, const std::string& to) override;
  platform::Result removeFile(const std::string& path) override;
  std::uint64_t randomBits() override;
  platform::Result createUnnamedFile(std::string& directory) override;

 private:
  // The error planned for this call, 0 for none; counts the call.
  int plannedError(OutputCall call);

  platform::PosixOutputSystem real_;
  std::vector<OutputFault> faults_;
  // One count for each OutputCall, the last of which is CreateUnnamedFile.
  std::vector<int> counts_ =
      std::vector<int>(static_cast<std::size_t>(OutputCall::CreateUnnamedFile) + 1, 0);
  std::size_t bytesWritten_ = 0;
  std::size_t writeChunkLimit_ = 0;
  std::vector<std::uint64_t> randomBits_;
  std::vector<std::uint32_t> createdPermissions_;
  std::size_t randomUsed_ = 0;
  std::string standardOutput_;
  std::string standardError_;
};

}  // namespace loctaly::testing
