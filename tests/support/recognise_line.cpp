#include "support/recognise_line.hpp"

#include <string_view>

namespace loctaly::testing {

namespace {

using namespace std::string_view_literals;

// A stored word holds no spaces of its own, so its text is everything before the padding, and
// a word cut to 32 characters is longer than every keyword.
bool equals(const Word& word, std::string_view keyword) {
  return word.trimmedRight() == keyword;
}

}  // namespace

std::optional<std::size_t> findVerb(std::string_view word) {
  for (std::size_t i = 0; i < analysis::kVerbCount; ++i) {
    if (analysis::kVerbNames[i] == word) {
      return i;
    }
  }
  return std::nullopt;
}

void recogniseLine(const LineWords& words, RecognisedState& state) {
  if (equals(words.word(2), "PROCEDURE"sv) && equals(words.word(3), "DIVISION"sv)) {
    state.inProcedureDivision = true;
    return;
  }
  if (equals(words.word(2), "PROGRAM-ID"sv)) {
    const analysis::ProgramName name(words.wholeWord(4));
    if (state.programIdLines == 0) {
      state.firstProgramName = name;
    }
    state.lastProgramName = name;
    ++state.programIdLines;
    return;
  }
  if (!state.inProcedureDivision) {
    return;
  }
  if (equals(words.word(3), "SECTION"sv)) {
    return;
  }
  if (const std::optional<std::size_t> verb = findVerb(words.word(2).trimmedRight())) {
    ++state.verbCounts[*verb];
    ++state.statements;
  }
}

}  // namespace loctaly::testing
