#include "analysis/format_detection.hpp"

#include "analysis/source_columns.hpp"
#include "analysis/source_directive.hpp"
#include "textio/record_reader.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace loctaly::analysis {

namespace {

// One in this many lines that reach column 7 must be free evidence.
constexpr std::size_t kEvidenceShare = 20;

bool isIndicator(char indicator, char next) {
  switch (indicator) {
    case ' ':
    case '*':
    case '/':
    case '-':
    case 'D':
    case 'd':
    case '$':
      return true;
    case '>':
      return next == '>';
    default:
      return false;
  }
}

bool isSpecial(char c) {
  return c == '\t' || c == '\r' || c == '\0' || c == '\x1A';
}

// Where the text that is no space begins from `from` on, tabs taken for spaces.
std::size_t textFrom(std::string_view line, std::size_t from) {
  while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) {
    ++from;
  }
  return from;
}

bool setsLayoutFrom(std::string_view text, std::size_t at) {
  return at < text.size() && (text[at] == '>' || text[at] == '$') &&
         setsLayout(readSourceDirective(text.substr(at)));
}

// Whether `line` sets a layout by a directive, read as a free line or as a fixed one.
bool setsLayoutEitherWay(std::string_view line) {
  return setsLayoutFrom(line, textFrom(line, 0)) ||
         (line.size() > kIndicatorIndex &&
          setsLayoutFrom(line.substr(0, std::min(line.size(), kAnalysedEnd)),
                         textFrom(line, kIndicatorIndex)));
}

// Where the line that begins at `from` ends: its LF, the end of `data`, or a 0x1A (`stop`).
std::size_t lineEnd(std::string_view data, std::size_t from, bool& stop) {
  std::size_t at = from;
  for (;;) {
    at += textio::findSpecialByte(data.data() + at, data.size() - at);
    if (at >= data.size() || data[at] == '\n') {
      return std::min(at, data.size());
    }
    if (data[at] == '\x1A') {
      stop = true;
      return at;
    }
    // A NUL takes the byte after it, an LF too; a CR or a TAB is part of the line.
    at += data[at] == '\0' ? std::size_t{2} : std::size_t{1};
    if (at >= data.size()) {
      return data.size();
    }
  }
}

}  // namespace

bool opensFree(std::string_view opening) {
  std::size_t reaching = 0;
  std::size_t evidence = 0;
  std::size_t from = 0;
  bool stop = false;
  for (std::size_t lines = 0; lines < kOpeningLines && from < opening.size() && !stop; ++lines) {
    const std::size_t end = lineEnd(opening, from, stop);
    const std::string_view line = opening.substr(from, end - from);
    from = end + 1;
    if (line.size() > kIndicatorIndex &&
        std::none_of(line.begin(), line.begin() + kIndicatorIndex + 1, isSpecial)) {
      ++reaching;
      const char next = line.size() > kIndicatorIndex + 1 ? line[kIndicatorIndex + 1] : ' ';
      const bool sequenceText = std::any_of(line.begin(), line.begin() + kIndicatorIndex,
                                            [](char c) { return c != ' '; });
      if (sequenceText && !isIndicator(line[kIndicatorIndex], next)) {
        ++evidence;
      }
    }
    if (setsLayoutEitherWay(line)) {
      break;
    }
  }
  return evidence > 0 && evidence * kEvidenceShare >= reaching;
}

}  // namespace loctaly::analysis
