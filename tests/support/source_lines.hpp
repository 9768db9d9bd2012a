#pragma once

#include "support/line_words.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace loctaly::testing {

/// A record whose columns 1-6 hold a sequence number and whose text starts in column 7; text
/// past column 80 is dropped, a shorter line is space-filled.
inline SourceLine lineFromColumn7(std::string_view text) {
  SourceLine line;
  line.put(1, "000100");
  line.put(7, text);
  return line;
}

/// The lines of `text`, separated by '\n', each made by lineFromColumn7.
inline std::vector<SourceLine> linesFromColumn7(std::string_view text) {
  std::vector<SourceLine> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(lineFromColumn7(text.substr(0, end)));
    if (end == std::string_view::npos) {
      return lines;
    }
    text.remove_prefix(end + 1);
  }
}

}  // namespace loctaly::testing
