#pragma once

#include "platform/output_system.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

namespace loctaly::scan {

/// Bytes gathered into large writes to one descriptor. The first failure is kept: later bytes
/// are dropped, so a failed output costs no further calls.
class BufferedOutput {
 public:
  static constexpr std::size_t kCapacity = std::size_t{64} << 10;

  explicit BufferedOutput(platform::OutputSystem& system) : system_(&system) {}

  /// Sends everything to `fd` from now on.
  void setDescriptor(int fd) { fd_ = fd; }
  /// Adds `bytes`, writing out whenever the buffer fills; false once a write has failed.
  bool write(std::string_view bytes);
  /// Writes out what is buffered; false once a write has failed.
  bool flush();
  /// The raw error of the first failed write, 0 while none has failed.
  [[nodiscard]] int error() const { return error_; }
  /// Records a failure found outside the writes (a failed close), unless one is recorded already.
  void fail(int error) {
    if (error_ == 0) {
      error_ = error;
    }
  }

 private:
  bool writeOut(const char* data, std::size_t size);

  platform::OutputSystem* system_;
  int fd_ = -1;
  // Allocated on the first write, so that an output never written costs no memory.
  std::unique_ptr<char[]> buffer_;  // NOLINT(modernize-avoid-c-arrays)
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace loctaly::scan
