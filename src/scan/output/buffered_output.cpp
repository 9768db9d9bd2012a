#include "scan/output/buffered_output.hpp"

#include <cerrno>
#include <cstring>

namespace loctaly::scan {

bool BufferedOutput::write(std::string_view bytes) {
  if (error_ != 0) {
    return false;
  }
  if (bytes.empty()) {
    return true;
  }
  if (used_ + bytes.size() > kCapacity) {
    if (!flush()) {
      return false;
    }
    // What could not fit in an empty buffer goes out without being copied.
    if (bytes.size() >= kCapacity) {
      return writeOut(bytes.data(), bytes.size());
    }
  }
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kCapacity);  // NOLINT
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return true;
}

bool BufferedOutput::flush() {
  if (error_ != 0) {
    return false;
  }
  const std::size_t size = used_;
  used_ = 0;
  return size == 0 || writeOut(buffer_.get(), size);
}

bool BufferedOutput::writeOut(const char* data, std::size_t size) {
  while (size > 0) {
    const platform::Result written = system_->writeFile(fd_, data, size);
    if (!written.ok()) {
      error_ = written.error;
      return false;
    }
    if (written.value <= 0) {
      // A write that stores nothing and names no error would repeat for ever.
      error_ = EIO;
      return false;
    }
    const auto stored = static_cast<std::size_t>(written.value);
    data += stored;
    size -= stored;
  }
  return true;
}

}  // namespace loctaly::scan
