#pragma once

#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "support/line_words.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace loctaly::testing {

/// What the recogniser keeps from line to line of one file, and what it counts.
struct RecognisedState {
  bool inProcedureDivision = false;
  std::uint64_t statements = 0;
  std::array<std::uint64_t, analysis::kVerbCount> verbCounts{};
  std::uint64_t programIdLines = 0;
  analysis::ProgramName firstProgramName;
  analysis::ProgramName lastProgramName;
};

/// Whether `word` (no padding) spells `keyword` (upper case), case-sensitive under UpperOnly,
/// under AnyCase with 'a' to 'z' standing for 'A' to 'Z'.
[[nodiscard]] bool isKeyword(std::string_view word, std::string_view keyword,
                             analysis::KeywordCase keywords);

/// The index in table order of the first verb that `word` spells (whole word; `word` holds no
/// padding) by isKeyword, or empty: the table searched entry by entry.
[[nodiscard]] std::optional<std::size_t> findVerb(
    std::string_view word, analysis::KeywordCase keywords = analysis::KeywordCase::UpperOnly);

/// Recognises one valid line by its words, as the rules are written: a PROCEDURE DIVISION header
/// sets `inProcedureDivision`, a PROGRAM-ID line (under UnitRule::EveryUnit also a FUNCTION-ID,
/// CLASS-ID or METHOD-ID line) takes word 4 as the program name, and after the header a line
/// whose word 2 is a verb (and whose word 3 is not SECTION) counts one statement. Keywords are
/// written as `keywords` says.
void recogniseLine(const LineWords& words, RecognisedState& state,
                   analysis::KeywordCase keywords = analysis::KeywordCase::UpperOnly,
                   analysis::UnitRule units = analysis::UnitRule::ProgramId);

/// The name a PROGRAM-ID line declares after its keyword, which ends at `keywordEnd` (0-based),
/// byte by byte as ProgramNameRule::Declared is written; empty when nothing but spaces and one
/// period follow the keyword up to column 72, so that the next valid line holds the name.
[[nodiscard]] std::optional<analysis::ProgramName> declaredNameAfter(const SourceLine& line,
                                                                     std::size_t keywordEnd);

/// The name that the valid line after such a PROGRAM-ID line declares: from column 8 on.
[[nodiscard]] analysis::ProgramName declaredNameOnNextLine(const SourceLine& line);

}  // namespace loctaly::testing
