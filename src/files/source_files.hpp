#pragma once

#include "report/file_results.hpp"
#include "report/wrapping_count.hpp"
#include "runtime/process.hpp"
#include "textio/text_record_file.hpp"

#include <string_view>

namespace loctaly::files {

/// What the file loop reads and changes of the run.
struct FileLoop {
  report::ResultsOutput& output;
  textio::TextRecordFile& source;
  bool& moreFiles;
  report::Count24& filesMeasured;
};

/// Measures every file that matches `target`, in the directory's order, reporting each and
/// adding it to the totals. A file that cannot be opened gets the not-open line and is skipped;
/// a read that fails ends its file, whose not-read line comes before its results. The run goes
/// on once the search reports no further file; it ends with 0 after
/// ">>>>> Tirget File not Found" or ">>>>> error at c_getfname", 32 after a fatal error of the
/// report.
[[nodiscard]] runtime::RunEnd processSourceFiles(FileLoop& loop, std::string_view target);

}  // namespace loctaly::files
