#include "runtime/console.hpp"

#include <algorithm>
#include <cstring>

namespace loctaly::runtime {

namespace {

// A line per file goes out here, so every page of the buffer is touched in a run over many
// files: small enough to stay out of the run's peak memory, large enough that the writes are few.
constexpr std::size_t kConsoleBufferSize = std::size_t{8} * 1024;
constexpr int kStandardOutput = 1;
constexpr std::string_view kLineEnd = "\n";

}  // namespace

Console::Console(platform::System& system)
    : system_(&system),
      buffer_(std::make_unique_for_overwrite<char[]>(kConsoleBufferSize)),  // NOLINT
      lineBuffered_(system.standardOutputIsTerminal()) {}

void Console::displayText(std::string_view text) {
  append(text);
}

void Console::displayLine(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  append(last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1));
  append(kLineEnd);
  if (lineBuffered_) {
    flush();
  }
}

void Console::flush() {
  std::size_t written = 0;
  while (!broken_ && written < used_) {
    const platform::Result result =
        system_->writeStandard(kStandardOutput, buffer_.get() + written, used_ - written);
    // A console nobody reads (a closed pipe, a full disk) must not stop the run: what cannot be
    // shown is dropped from here on.
    if (!result.ok() || result.value <= 0) {
      broken_ = true;
    } else {
      written += std::min(static_cast<std::size_t>(result.value), used_ - written);
    }
  }
  used_ = 0;
}

void Console::append(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    if (used_ == kConsoleBufferSize) {
      flush();
      continue;
    }
    const std::size_t count = std::min(bytes.size(), kConsoleBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), count);
    used_ += count;
    bytes.remove_prefix(count);
  }
}

}  // namespace loctaly::runtime
