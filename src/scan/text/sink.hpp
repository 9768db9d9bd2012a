#pragma once

#include <string>
#include <string_view>

namespace loctaly::scan {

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
