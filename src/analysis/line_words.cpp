#include "analysis/line_words.hpp"

#include <algorithm>
#include <string_view>

namespace loctaly::analysis {

namespace {

// 0-based indices of columns 7 and 72: the sequence and identification areas are never read.
constexpr std::size_t kFirstIndex = 6;
constexpr std::size_t kEndIndex = 72;
constexpr std::size_t kWordPositions = 7;

}  // namespace

LineWords splitWords(const SourceLine& line) {
  LineWords result;
  std::size_t p = kFirstIndex;
  for (std::size_t n = 1; n <= kWordPositions && p < kEndIndex; ++n) {
    const std::size_t start = p;
    std::size_t length = 0;
    while (p < kEndIndex) {
      const char c = line[p];
      ++p;
      if (c == ' ') {
        // The spaces after a word go with it, so only a period can leave a word starting on a
        // space, and that word comes out empty.
        while (p < kEndIndex && line[p] == ' ') {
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
      result.words[n - 2].put(1, line.view().substr(start, std::min(length, kWordLength)));
    }
  }
  return result;
}

}  // namespace loctaly::analysis
