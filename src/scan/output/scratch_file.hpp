#pragma once

#include "platform/output_system.hpp"
#include "scan/output/interrupt_cleanup.hpp"
#include "scan/text/scratch.hpp"

#include <cstdint>
#include <string>

namespace loctaly::scan {

/// A scratch (see scratch.hpp) in a file that has no name: it is created as `.NAME.rows.XXXXXX`
/// beside the output (`/tmp/.loctaly-scan.rows.XXXXXX` for standard output) and removed at
/// once, under the lock a signal's removal takes, so no way the process ends can leave it.
/// Appends are gathered in 64 KiB before they are written.
class ScratchFile final : public Scratch {
 public:
  /// `removal`, when given, is locked while the file has a name.
  explicit ScratchFile(platform::OutputSystem& system, PendingRemoval* removal = nullptr)
      : system_(&system), removal_(removal) {}
  ~ScratchFile() override;

  /// Creates the file beside `outputPath` ("" for standard output); fails with the raw error,
  /// leaving nothing behind.
  [[nodiscard]] platform::Result open(const std::string& outputPath);
  /// The name the file had, for a message about it.
  [[nodiscard]] const std::string& path() const { return path_; }
  /// The error of the first failed write or read, 0 for none.
  [[nodiscard]] int error() const { return error_; }

  std::uint64_t append(std::string_view bytes) override;
  bool read(std::uint64_t offset, std::size_t size, std::string& out) override;
  [[nodiscard]] bool failed() const override { return error_ != 0; }

 private:
  void writePending();

  platform::OutputSystem* system_;
  PendingRemoval* removal_;
  int fd_ = -1;
  int error_ = 0;
  std::string path_;
  std::uint64_t written_ = 0;  // the bytes in the file, before `pending_`
  std::string pending_;
};

}  // namespace loctaly::scan
