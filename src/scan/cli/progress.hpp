#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// The one-line progress display on standard error: files done and found, bytes read, rate. It
/// changes at most ten times a second, and in `automatic` mode only once the run has lasted half
/// a second, so a short run never shows it. Lines of other output are put between its updates
/// through `showLine`, which erases the display first and draws it again after. On a terminal
/// the display is cut to one column less than the terminal's width, asked at every redraw, so
/// that it never wraps, and erased to the end of the line, so that a shorter one leaves nothing
/// of a longer one behind.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  /// `write` puts text on standard error; nothing is shown unless `enabled`. `columns`, given
  /// where standard error is a terminal, tells its width (0 where it does not say).
  Progress(bool enabled, bool automatic, std::function<void(std::string_view)> write,
           Clock::time_point start = Clock::now(), std::function<std::size_t()> columns = nullptr);

  /// Records one more file measured, of `bytes`, and of `found` files found so far.
  void update(std::uint64_t done, std::uint64_t found, std::uint64_t bytes,
              Clock::time_point now = Clock::now());
  /// Shows `line` (ended by LF) on standard error, around the display.
  void showLine(std::string_view line);
  /// Erases the display for good.
  void finish();

 private:
  void draw(Clock::time_point now);
  void erase();

  bool enabled_;
  bool automatic_;
  std::function<void(std::string_view)> write_;
  std::function<std::size_t()> columns_;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
  bool shown_ = false;
  std::uint64_t done_ = 0;
  std::uint64_t found_ = 0;
  std::uint64_t bytes_ = 0;
  std::size_t drawnWidth_ = 0;
  std::string line_;
};

}  // namespace loctaly::scan
