// Any bytes as one source file: read as records, measured and reported, with the reader's
// buffer size taken from the first input byte so that buffer boundaries fall everywhere.
#include "analysis/measure_file.hpp"
#include "report/file_results.hpp"
#include "report/totals.hpp"
#include "runtime/console.hpp"
#include "support/fake_system.hpp"
#include "textio/text_record_file.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace loctaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t bufferSize = 1 + data[0] % 97;
  testing::FakeSystem system;
  system.addFile("PROG.CBL", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  runtime::Console console(system);
  textio::TextRecordFile report(system);
  report.name = "R.LTY";
  if (!textio::openOutput(report).isSuccess()) {
    __builtin_trap();
  }
  textio::TextRecordFile source(system, bufferSize);
  source.name = "PROG.CBL";
  if (!textio::openInput(source).isSuccess()) {
    __builtin_trap();
  }
  report::GrandTotals totals;
  report::ResultsOutput output{system, console, report, totals, (data[0] & 0x80) != 0};
  const analysis::Measurement measured = analysis::measureFile(source);
  const report::FileResults results = report::fileResultsOf(measured);
  if (report::reportFileResults(output, results)) {
    __builtin_trap();  // nothing here can fail the report
  }
  // Every record is either valid or a comment, and every statement belongs to one verb.
  if (measured.validLines + measured.commentLines != measured.allLines ||
      measured.blankLines > measured.commentLines) {
    __builtin_trap();
  }
  std::uint64_t verbSum = 0;
  for (const std::uint64_t count : measured.verbCounts) {
    verbSum += count;
  }
  if (verbSum != measured.statements || !measured.readToEnd()) {
    __builtin_trap();
  }
  textio::closeFile(source);
  textio::closeFile(report);
  console.flush();
  return 0;
}
