#include "scan/cli/progress.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace loctaly::scan {

namespace {

constexpr auto kMinimumInterval = std::chrono::milliseconds(100);
constexpr auto kAutomaticDelay = std::chrono::milliseconds(500);
// Taken for a terminal that does not tell its width.
constexpr std::size_t kAssumedColumns = 80;
// Erases from the cursor to the end of the line (ECMA-48 EL).
constexpr std::string_view kEraseToEnd = "\x1b[K";

void appendNumber(std::string& out, std::uint64_t value) {
  char digits[24];
  const int length =
      std::snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(value));
  out.append(digits, static_cast<std::size_t>(length));
}

// Bytes as MB with one decimal, which is what a rate on a terminal needs.
void appendMegabytes(std::string& out, double bytes) {
  char digits[32];
  const int length = std::snprintf(digits, sizeof(digits), "%.1f MB", bytes / 1e6);
  out.append(digits, static_cast<std::size_t>(length));
}

}  // namespace

Progress::Progress(bool enabled, bool automatic, std::function<void(std::string_view)> write,
                   Clock::time_point start, std::function<std::size_t()> columns)
    : enabled_(enabled),
      automatic_(automatic),
      write_(std::move(write)),
      columns_(std::move(columns)),
      start_(start) {}

void Progress::update(std::uint64_t done, std::uint64_t found, std::uint64_t bytes,
                      Clock::time_point now) {
  done_ = done;
  found_ = found;
  bytes_ = bytes;
  if (!enabled_) {
    return;
  }
  if (automatic_ && !shown_ && now - start_ < kAutomaticDelay) {
    return;
  }
  if (shown_ && now - lastDraw_ < kMinimumInterval) {
    return;
  }
  draw(now);
}

void Progress::draw(Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  line_.clear();
  line_.push_back('\r');
  appendNumber(line_, done_);
  line_ += '/';
  appendNumber(line_, found_);
  line_ += " files, ";
  appendMegabytes(line_, static_cast<double>(bytes_));
  if (seconds > 0) {
    line_ += ", ";
    appendMegabytes(line_, static_cast<double>(bytes_) / seconds);
    line_ += "/s";
  }
  if (columns_) {
    // The last column is left free: a terminal that wraps on reaching it would move the cursor
    // to a line of its own, which the next CR could not bring back.
    const std::size_t reported = columns_();
    const std::size_t room = (reported == 0 ? kAssumedColumns : reported) - 1;
    line_.resize(std::min(line_.size(), room + 1));
    line_ += kEraseToEnd;
    drawnWidth_ = room;
    write_(line_);
    shown_ = true;
    lastDraw_ = now;
    return;
  }
  const std::size_t width = line_.size() - 1;
  if (width < drawnWidth_) {
    line_.append(drawnWidth_ - width, ' ');
  }
  drawnWidth_ = width;
  write_(line_);
  shown_ = true;
  lastDraw_ = now;
}

void Progress::erase() {
  if (!shown_) {
    return;
  }
  if (columns_) {
    write_(std::string("\r").append(kEraseToEnd));
    return;
  }
  std::string blank(drawnWidth_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  write_(blank);
  drawnWidth_ = 0;
}

void Progress::showLine(std::string_view line) {
  if (!shown_) {
    write_(line);
    return;
  }
  erase();
  write_(line);
  draw(Clock::now());
}

void Progress::finish() {
  erase();
  shown_ = false;
  enabled_ = false;
}

}  // namespace loctaly::scan
