#pragma once

#include "platform/system.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

namespace loctaly::runtime {

/// Standard output as the tool's console. Output is buffered (line-buffered on a terminal) and
/// goes out on `flush`; a console that cannot be written is not an error, its output is dropped.
class Console {
 public:
  explicit Console(platform::System& system);

  /// Writes every byte of `text`, trailing spaces included, with no line end.
  void displayText(std::string_view text);
  /// Writes `text` without its trailing spaces, then LF.
  void displayLine(std::string_view text);
  /// Hands everything buffered to standard output.
  void flush();

 private:
  void append(std::string_view bytes);

  platform::System* system_;
  // Left uninitialised until written, so that output never written costs no memory.
  std::unique_ptr<char[]> buffer_;  // NOLINT(modernize-avoid-c-arrays)
  std::size_t used_ = 0;
  bool lineBuffered_;
  bool broken_ = false;
};

}  // namespace loctaly::runtime
