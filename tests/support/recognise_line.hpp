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

/// The index in table order of the first verb that equals `word` exactly (case-sensitive, whole
/// word; `word` holds no padding), or empty: the table searched entry by entry.
[[nodiscard]] std::optional<std::size_t> findVerb(std::string_view word);

/// Recognises one valid line by its words, as the rules are written: a PROCEDURE DIVISION header
/// sets `inProcedureDivision`, a PROGRAM-ID line takes word 4 as the program name, and after the
/// header a line whose word 2 is a verb (and whose word 3 is not SECTION) counts one statement.
void recogniseLine(const LineWords& words, RecognisedState& state);

}  // namespace loctaly::testing
