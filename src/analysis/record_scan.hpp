#pragma once

#include "analysis/file_counters.hpp"
#include "analysis/verb_table.hpp"

namespace loctaly::analysis {

/// True when `line` is a comment line: '*' in column 7, or nothing but spaces (0x20) in columns
/// 7 to 72. Every other byte, control characters included, makes the line a valid line.
[[nodiscard]] bool isCommentLine(const SourceLine& line);

/// Recognises one valid line in place, with exactly the effect of
/// `recogniseLine(splitWords(line), counters, verbs)`: it finds only the words it needs (2, 3
/// and, for a PROGRAM-ID line, 4) and gives up on most lines after a byte or two.
void recogniseRecord(const SourceLine& line, FileCounters& counters, VerbTable& verbs);

}  // namespace loctaly::analysis
