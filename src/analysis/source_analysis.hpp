#pragma once

#include <optional>
#include <string_view>

#include "analysis/file_counters.hpp"
#include "analysis/verb_table.hpp"
#include "report/file_results.hpp"
#include "textio/process.hpp"
#include "textio/text_record_file.hpp"

namespace loctaly::analysis {

/// Measures `source`, open for input, to its end and reports its results. A read that fails
/// ends the reading: the console first shows " >>> Terget File(" `nameField` ") is not READ ("
/// status ")-", then the results so far are reported as usual. Empty unless writing the report
/// failed, in which case the fatal error has been reported and the run must end with the value.
[[nodiscard]] std::optional<textio::ExitStatus> analyseSourceFile(
    textio::TextRecordFile& source, std::string_view nameField, FileCounters& counters,
    VerbTable& verbs, report::ResultsOutput& output);

}  // namespace loctaly::analysis
