#pragma once

#include "analysis/file_counters.hpp"
#include "analysis/line_words.hpp"
#include "analysis/verb_table.hpp"

namespace loctaly::analysis {

/// Recognises one valid line: a PROCEDURE DIVISION header sets `inProcedureDivision`, a
/// PROGRAM-ID line sets `programId`, and after the header a line whose word 2 is a verb (and
/// whose word 3 is not SECTION) counts one statement for that verb and in `commandLines`.
void recogniseLine(const LineWords& words, FileCounters& counters, VerbTable& verbs);

}  // namespace loctaly::analysis
