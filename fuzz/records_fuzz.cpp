// Any bytes as one source file: read as records, measured and reported, with the reader's
// buffer size taken from the first input byte so that buffer boundaries fall everywhere; then
// measured by the code base's rules too, which must count it as the report's rules count the
// same bytes with their ASCII letters in upper case.
#include "analysis/measure_file.hpp"
#include "report/file_results.hpp"
#include "report/totals.hpp"
#include "runtime/console.hpp"
#include "support/fake_system.hpp"
#include "textio/text_record_file.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace loctaly;

namespace {

analysis::Measurement measureBytes(std::string_view content, std::size_t bufferSize,
                                   const analysis::MeasureRules& rules) {
  testing::FakeSystem system;
  system.addFile("F.CBL", std::string(content));
  textio::TextRecordFile source(system, bufferSize);
  source.name = "F.CBL";
  if (!textio::openInput(source).isSuccess()) {
    __builtin_trap();
  }
  analysis::Measurement measured = analysis::measureFile(source, rules);
  textio::closeFile(source);
  return measured;
}

// Every figure but the names, which the two rule sets take differently.
bool sameCounts(const analysis::Measurement& a, const analysis::Measurement& b) {
  return a.allLines == b.allLines && a.validLines == b.validLines &&
         a.commentLines == b.commentLines && a.blankLines == b.blankLines &&
         a.statements == b.statements && a.procedureValidLines == b.procedureValidLines &&
         a.procedureCommentLines == b.procedureCommentLines && a.verbCounts == b.verbCounts &&
         a.programIdLines == b.programIdLines && a.procedureDivision == b.procedureDivision;
}

void checkCodeBaseRules(std::string_view content, std::size_t bufferSize) {
  std::string upper(content);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  const analysis::Measurement anyCase =
      measureBytes(content, bufferSize, analysis::kCodeBaseRules);
  const analysis::Measurement upperOnly = measureBytes(upper, bufferSize, analysis::kReportRules);
  if (!sameCounts(anyCase, upperOnly) ||
      anyCase.programName.view().size() > analysis::kDeclaredNameLength ||
      (anyCase.programIdLines == 0 && !anyCase.programName.empty())) {
    __builtin_trap();
  }
}

}  // namespace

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
  checkCodeBaseRules(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
                     bufferSize);
  return 0;
}
