#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Bytes a writer sets aside while a run goes on and reads back, by place, before it ends: the
/// rows of a page, which is written in an order known only at the end, so that they are held
/// on disk rather than in memory.
class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  virtual ~Scratch() = default;

  /// Adds `bytes` at the end; value: where they start. After a failure bytes are dropped.
  virtual std::uint64_t append(std::string_view bytes) = 0;
  /// Replaces `out` with the `size` bytes from `offset` on; false (and `out` empty) once the
  /// scratch has failed.
  virtual bool read(std::uint64_t offset, std::size_t size, std::string& out) = 0;
  /// Whether some append or read failed, so that what is read back is not to be trusted.
  [[nodiscard]] virtual bool failed() const = 0;
};

/// A scratch held in memory, for a writer given no file to set its rows aside in.
class MemoryScratch final : public Scratch {
 public:
  std::uint64_t append(std::string_view bytes) override {
    const std::uint64_t offset = bytes_.size();
    bytes_.append(bytes);
    return offset;
  }
  bool read(std::uint64_t offset, std::size_t size, std::string& out) override {
    out.assign(bytes_, static_cast<std::size_t>(offset), size);
    return true;
  }
  [[nodiscard]] bool failed() const override { return false; }

 private:
  std::string bytes_;
};

}  // namespace loctaly::scan
