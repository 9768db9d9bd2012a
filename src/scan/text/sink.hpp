#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// The size a writer that builds a long piece of output (a page, a list of errors) lets it reach
/// before handing it to its sink: large enough that writes are few, small enough that memory
/// does not grow with the output.
inline constexpr std::size_t kSinkPieceBytes = std::size_t{64} << 10;

/// Where a writer's bytes go. Writers call `write` once per line or row, with pieces that are
/// only valid during the call; a sink that can fail keeps the failure to itself, so the
/// writers never stop midway.
class Sink {
 public:
  Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  virtual ~Sink() = default;

  virtual void write(std::string_view bytes) = 0;
};

/// A sink that keeps everything in memory.
class StringSink final : public Sink {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }

  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace loctaly::scan
