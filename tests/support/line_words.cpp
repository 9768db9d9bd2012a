#include "support/line_words.hpp"

#include "analysis/source_columns.hpp"

#include <algorithm>
#include <string_view>

namespace loctaly::testing {

namespace {

constexpr std::size_t kWordPositions = 7;

}  // namespace

LineWords splitWords(const SourceLine& line) {
  LineWords result;
  result.ends.fill(analysis::kAnalysedEnd);
  std::size_t p = analysis::kIndicatorIndex;
  const std::size_t end = analysis::kAnalysedEnd;
  for (std::size_t n = 1; n <= kWordPositions && p < end; ++n) {
    const std::size_t start = p;
    std::size_t length = 0;
    while (p < end) {
      const char c = line[p];
      ++p;
      if (c == ' ') {
        // The spaces after a word go with it, so only a period can leave a word starting on a
        // space, and that word comes out empty.
        while (p < end && line[p] == ' ') {
          ++p;
        }
        break;
      }
      if (c == '.') {
        break;
      }
      ++length;
    }
    if (n == 1) {
      result.word1 = (length == 0) ? ' ' : line[start];
    } else {
      const std::string_view word = line.view().substr(start, length);
      result.whole[n - 2].put(1, word);
      result.wholeLengths[n - 2] = length;
      result.ends[n - 2] = start + length;
      result.words[n - 2].put(1, word.substr(0, std::min(length, kWordLength)));
    }
  }
  return result;
}

}  // namespace loctaly::testing
