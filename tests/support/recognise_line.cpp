#include "support/recognise_line.hpp"

#include <string_view>

namespace loctaly::testing {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t kName = analysis::kDeclaredNameLength;

// The name that begins at `from` (0-based, before column 72's end), as declared: in quotes (a
// doubled quote one quote of it), or up to a space or a period.
analysis::ProgramName declaredNameAt(const SourceLine& line, std::size_t from) {
  const std::size_t end = analysis::kAnalysedEnd;
  std::string name;
  const char quote = line[from];
  if (quote == '\'' || quote == '"') {
    std::size_t p = from + 1;
    // A doubled quote is one quote of the name.
    for (; p < end && (line[p] != quote || (p + 1 < end && line[p + 1] == quote)); ++p) {
      name += line[p];
      if (line[p] == quote) {
        ++p;
      }
    }
    if (p == end) {  // unclosed: cut, then without the spaces at its end
      name.resize(std::min(name.size(), kName));
      while (!name.empty() && name.back() == ' ') {
        name.pop_back();
      }
    }
  } else {
    for (std::size_t p = from; p < end && line[p] != ' ' && line[p] != '.'; ++p) {
      name += line[p];
    }
  }
  return analysis::ProgramName(std::string_view(name).substr(0, kName));
}

}  // namespace

bool isKeyword(std::string_view word, std::string_view keyword, analysis::KeywordCase keywords) {
  if (word.size() != keyword.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    // Only the letters of `word` are folded; `keyword` must already be in upper case, or it can't
    // match.
    if (keywords == analysis::KeywordCase::AnyCase && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    if (c != keyword[i]) {
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> findVerb(std::string_view word, analysis::KeywordCase keywords) {
  for (std::size_t i = 0; i < analysis::kVerbCount; ++i) {
    if (isKeyword(word, analysis::kVerbNames[i], keywords)) {
      return i;
    }
  }
  return std::nullopt;
}

void recogniseLine(const LineWords& words, RecognisedState& state, analysis::KeywordCase keywords,
                   analysis::UnitRule units) {
  // A stored word holds no spaces of its own, so its text is everything before the padding,
  // and a word cut to 32 characters is longer than every keyword.
  const auto equals = [keywords](const Word& word, std::string_view keyword) {
    return isKeyword(word.trimmedRight(), keyword, keywords);
  };
  if (equals(words.word(2), "PROCEDURE"sv) && equals(words.word(3), "DIVISION"sv)) {
    state.inProcedureDivision = true;
    return;
  }
  const bool otherUnit =
      units == analysis::UnitRule::EveryUnit &&
      (equals(words.word(2), "FUNCTION-ID"sv) || equals(words.word(2), "CLASS-ID"sv) ||
       equals(words.word(2), "METHOD-ID"sv));
  if (equals(words.word(2), "PROGRAM-ID"sv) || otherUnit) {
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
  if (const std::optional<std::size_t> verb = findVerb(words.word(2).trimmedRight(), keywords)) {
    ++state.verbCounts[*verb];
    ++state.statements;
  }
}

std::optional<analysis::ProgramName> declaredNameAfter(const SourceLine& line,
                                                       std::size_t keywordEnd) {
  const std::size_t end = analysis::kAnalysedEnd;
  std::size_t p = keywordEnd;
  while (p < end && line[p] == ' ') {
    ++p;
  }
  // Just one period is skipped. In "PROGRAM-ID. ." the second one stops the search, giving an
  // empty name rather than no result, so the next line isn't consulted.
  if (p < end && line[p] == '.') {
    ++p;
    while (p < end && line[p] == ' ') {
      ++p;
    }
  }
  if (p == end) {
    return std::nullopt;
  }
  return declaredNameAt(line, p);
}

analysis::ProgramName declaredNameOnNextLine(const SourceLine& line) {
  std::size_t p = analysis::kIndicatorIndex + 1;
  while (p < analysis::kAnalysedEnd && line[p] == ' ') {
    ++p;
  }
  // A line with a mark in column 7 and spaces after it gives an empty name.
  return p == analysis::kAnalysedEnd ? analysis::ProgramName() : declaredNameAt(line, p);
}

}  // namespace loctaly::testing
