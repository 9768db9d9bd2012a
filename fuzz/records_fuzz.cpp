// Any bytes as one source file: read as records, measured and reported, with the reader's
// buffer size taken from the first input byte so that buffer boundaries fall everywhere.
#include "analysis/file_counters.hpp"
#include "analysis/source_analysis.hpp"
#include "analysis/verb_table.hpp"
#include "report/file_results.hpp"
#include "report/totals.hpp"
#include "support/fake_system.hpp"
#include "textio/console.hpp"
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
  textio::Console console(system);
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
  analysis::FileCounters counters;
  analysis::VerbTable verbs;
  if (analysis::analyseSourceFile(source, "PROG.CBL ", counters, verbs, output)) {
    __builtin_trap();  // nothing here can fail the report
  }
  // Every record is either valid or a comment, and every statement belongs to one verb.
  if ((counters.validLines.value() + counters.commentLines.value()) % 100000 !=
      counters.allLines.value()) {
    __builtin_trap();
  }
  std::uint64_t verbSum = 0;
  for (const analysis::VerbEntry& entry : verbs.entries()) {
    verbSum += entry.count.value();
  }
  if (verbSum < 100000 && verbSum != counters.commandLines.value()) {
    __builtin_trap();
  }
  textio::closeFile(source);
  textio::closeFile(report);
  console.flush();
  return 0;
}
