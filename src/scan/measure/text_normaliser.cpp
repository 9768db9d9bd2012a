#include "scan/measure/text_normaliser.hpp"

#include <algorithm>
#include <cstring>

namespace loctaly::scan {

namespace {

// The columns of the fixed layout's text, counted from 0: 7 to 72 as a compiler counts them.
constexpr std::uint64_t kFirstTextColumn = 6;
constexpr std::uint64_t kEndTextColumn = 72;

// The part of a run at `column` that the form keeps.
std::string_view keptOf(TextForm form, std::uint64_t column, const char* bytes,
                        std::size_t count) {
  if (form == TextForm::Whole) {
    return {bytes, count};
  }
  const std::uint64_t from = column < kFirstTextColumn ? kFirstTextColumn - column : 0;
  const std::uint64_t to = column < kEndTextColumn ? kEndTextColumn - column : 0;
  const auto begin = static_cast<std::size_t>(std::min<std::uint64_t>(from, count));
  const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(to, count));
  return begin < end ? std::string_view(bytes + begin, end - begin) : std::string_view();
}

}  // namespace

TextNormaliser::TextNormaliser(TextForm form) : form_(form) {
  output_.reserve(kOutputBytes * 2);
}

void TextNormaliser::restart() {
  output_.clear();
  taken_ = 0;
  size_ = 0;
  column_ = 0;
  lineOpen_ = false;
  spaces_ = 0;
  owed_ = 0;
}

std::size_t TextNormaliser::add(const char* bytes, std::size_t count) {
  std::size_t used = 0;
  while (used < count) {
    if (waiting() >= kOutputBytes) {
      return used;
    }
    payOwed();
    if (owed_ > 0) {
      return used;
    }
    // A run ends at a CR, which is dropped, at an LF, which ends the line, or where what it
    // could add to the output would pass the bound.
    const char* at = bytes + used;
    const std::size_t most = std::min(count - used, kOutputBytes);
    const auto* lf = static_cast<const char*>(std::memchr(at, '\n', most));
    std::size_t run = lf != nullptr ? static_cast<std::size_t>(lf - at) : most;
    if (const auto* cr = static_cast<const char*>(std::memchr(at, '\r', run)); cr != nullptr) {
      run = static_cast<std::size_t>(cr - at);
    }
    const std::string_view kept = keptOf(form_, column_, at, run);
    if (spaces_ > 0 && kept.find_first_not_of(' ') != std::string_view::npos) {
      // The spaces before go out first, as the room allows; the run waits for them.
      owed_ = spaces_;
      spaces_ = 0;
      continue;
    }
    addRun(at, run);
    used += run;
    if (run < most) {
      if (bytes[used] == '\n') {
        endLine();
      }
      ++used;
    }
  }
  return used;
}

void TextNormaliser::addRun(const char* bytes, std::size_t count) {
  const std::string_view kept = keptOf(form_, column_, bytes, count);
  column_ += count;
  lineOpen_ = lineOpen_ || count > 0;
  const std::size_t last = kept.find_last_not_of(' ');
  if (last == std::string_view::npos) {
    spaces_ += kept.size();
    return;
  }
  emit(kept.data(), last + 1);
  spaces_ = kept.size() - last - 1;
}

void TextNormaliser::endLine() {
  emit("\n", 1);
  column_ = 0;
  lineOpen_ = false;
  spaces_ = 0;
}

void TextNormaliser::finish() {
  if (lineOpen_) {
    endLine();
  }
}

void TextNormaliser::payOwed() {
  if (owed_ == 0) {
    return;
  }
  const std::size_t room = kOutputBytes > waiting() ? kOutputBytes - waiting() : 0;
  const auto paid = static_cast<std::size_t>(std::min<std::uint64_t>(owed_, room));
  output_.append(paid, ' ');
  size_ += paid;
  owed_ -= paid;
}

void TextNormaliser::emit(const char* bytes, std::size_t count) {
  output_.append(bytes, count);
  size_ += count;
}

void TextNormaliser::take(std::size_t count) {
  taken_ += count;
  if (taken_ == output_.size()) {
    output_.clear();
    taken_ = 0;
  } else if (taken_ >= kOutputBytes) {
    output_.erase(0, taken_);
    taken_ = 0;
  }
}

}  // namespace loctaly::scan
