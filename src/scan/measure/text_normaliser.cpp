#include "scan/measure/text_normaliser.hpp"

#include <algorithm>
#include <cstring>

namespace loctaly::scan {

namespace {

// The columns of the fixed layout's text, counted from 0: 7 to 72 as a compiler counts them.
constexpr std::uint64_t kFirstTextColumn = 6;
constexpr std::uint64_t kEndTextColumn = 72;

// The part of a run at `column` that the form keeps.
std::string_view keptOf(TextForm form, std::uint64_t column, const char* bytes, std::size_t count) {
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

TextNormaliser::TextNormaliser(TextForm form)
    : form_(form), output_(kOutputBytes * 2 + 2 + kShortLine) {}

void TextNormaliser::restart() {
  end_ = 0;
  taken_ = 0;
  size_ = 0;
  column_ = 0;
  lineOpen_ = false;
  spaces_ = 0;
  owed_ = 0;
}

void TextNormaliser::addLine(const char* line, std::size_t length, const char* end) {
  const std::string_view kept = keptOf(form_, 0, line, length);
  std::size_t last = kept.size();
  while (last > 0 && kept[last - 1] == ' ') {
    --last;
  }
  char* const out = output_.data() + end_;
  // A kept part of no bytes may point nowhere.
  if (last > 0 && last <= kShortLine && static_cast<std::size_t>(end - kept.data()) >= kShortLine) {
    // A copy of a constant size is a few moves rather than a call; the bytes past the line
    // land in room the output has spare and are written over next.
    std::memcpy(out, kept.data(), kShortLine);
  } else if (last > 0) {
    std::memcpy(out, kept.data(), last);
  }
  out[last] = '\n';
  end_ += last + 1;
  size_ += last + 1;
}

std::size_t TextNormaliser::addLines(const char* bytes, std::size_t count, const char*& cr) {
  const char* const end = bytes + count;
  const char* at = bytes;
  while (at < end && waiting() < kOutputBytes) {
    if (cr == nullptr || cr < at) {
      cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
      cr = cr != nullptr ? cr : end;
    }
    const auto* lf = static_cast<const char*>(
        std::memchr(at, '\n', static_cast<std::size_t>(std::min(cr, end - 1) - at) + 1));
    std::size_t length = 0;
    if (lf != nullptr && lf < cr) {
      length = static_cast<std::size_t>(lf - at);
    } else if (cr + 1 < end && cr[1] == '\n') {
      length = static_cast<std::size_t>(cr - at);  // a CR LF line end, the only CR of its line
      lf = cr + 1;
    } else {
      break;  // a line with a CR inside, or one that goes on in the next bytes
    }
    if (length > kOutputBytes) {
      break;
    }
    addLine(at, length, end);
    at = lf + 1;
  }
  return static_cast<std::size_t>(at - bytes);
}

std::size_t TextNormaliser::add(const char* bytes, std::size_t count) {
  compact();
  std::size_t used = 0;
  // The next CR at or after where the lines were last taken whole; null until sought.
  const char* cr = nullptr;
  while (used < count) {
    if (column_ == 0 && !lineOpen_ && spaces_ == 0 && owed_ == 0) {
      used += addLines(bytes + used, count - used, cr);
      if (used == count) {
        break;
      }
    }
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
    if (const auto* inside = static_cast<const char*>(std::memchr(at, '\r', run));
        inside != nullptr) {
      run = static_cast<std::size_t>(inside - at);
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
  compact();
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
  std::memset(output_.data() + end_, ' ', paid);
  end_ += paid;
  size_ += paid;
  owed_ -= paid;
}

void TextNormaliser::emit(const char* bytes, std::size_t count) {
  std::memcpy(output_.data() + end_, bytes, count);
  end_ += count;
  size_ += count;
}

void TextNormaliser::take(std::size_t count) {
  taken_ += count;
  if (taken_ == end_) {
    end_ = 0;
    taken_ = 0;
  }
}

void TextNormaliser::compact() {
  if (taken_ > 0) {
    std::memmove(output_.data(), output_.data() + taken_, end_ - taken_);
    end_ -= taken_;
    taken_ = 0;
  }
}

}  // namespace loctaly::scan
