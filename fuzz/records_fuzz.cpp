// Any bytes as one source file: read as records, measured and reported, with the reader's
// buffer size taken from the first input byte so that buffer boundaries fall everywhere; then
// measured by the code base's rules in the fixed layout, which must count it as the report's
// rules count the same bytes with their ASCII letters in upper case; then in each starting
// layout with directives obeyed and copy statements looked for, which must count the same
// through that buffer and the default one, with a sink and without.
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
#include <vector>

using namespace loctaly;

namespace {

struct Copy {
  std::string name;
  std::string library;
  std::uint64_t line;
  friend bool operator==(const Copy&, const Copy&) = default;
};

class KeptCopies : public analysis::CopySink {
 public:
  void copied(const analysis::CopyStatement& statement) override {
    found.push_back({std::string(statement.name), std::string(statement.library), statement.line});
  }
  std::vector<Copy> found;
};

analysis::Measurement measureBytes(std::string_view content, std::size_t bufferSize,
                                   const analysis::MeasureRules& rules,
                                   analysis::CopySink* copies = nullptr) {
  testing::FakeSystem system;
  system.addFile("F.CBL", std::string(content));
  textio::TextRecordFile source(system, bufferSize);
  source.name = "F.CBL";
  if (!textio::openInput(source).isSuccess()) {
    __builtin_trap();
  }
  analysis::Measurement measured = analysis::measureFile(source, rules, copies);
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
  constexpr analysis::MeasureRules kFixedCodeBase{analysis::KeywordCase::AnyCase,
                                                  analysis::ProgramNameRule::Declared};
  const analysis::Measurement anyCase = measureBytes(content, bufferSize, kFixedCodeBase);
  const analysis::Measurement upperOnly = measureBytes(upper, bufferSize, analysis::kReportRules);
  if (!sameCounts(anyCase, upperOnly) ||
      anyCase.programName.view().size() > analysis::kDeclaredNameLength ||
      (anyCase.programIdLines == 0 && !anyCase.programName.empty())) {
    __builtin_trap();
  }
}

// Every starting layout, directives obeyed, copy statements looked for: the same counts and
// statements through this buffer and the default one, the same counts without a sink, and
// statements on lines that were counted, in order.
void checkLayouts(std::string_view content, std::size_t bufferSize) {
  for (const analysis::SourceFormat format :
       {analysis::SourceFormat::Fixed, analysis::SourceFormat::Free,
        analysis::SourceFormat::Auto}) {
    const analysis::MeasureRules rules{analysis::KeywordCase::AnyCase,
                                       analysis::ProgramNameRule::Declared, format, true};
    KeptCopies small;
    KeptCopies large;
    const analysis::Measurement measured = measureBytes(content, bufferSize, rules, &small);
    if (!(measured == measureBytes(content, textio::kDefaultBufferSize, rules, &large)) ||
        small.found != large.found || !(measured == measureBytes(content, bufferSize, rules)) ||
        measured.validLines + measured.commentLines != measured.allLines ||
        measured.blankLines > measured.commentLines || !measured.readToEnd()) {
      __builtin_trap();
    }
    std::uint64_t verbSum = 0;
    for (const std::uint64_t count : measured.verbCounts) {
      verbSum += count;
    }
    std::uint64_t lastLine = 1;
    for (const Copy& copy : small.found) {
      if (copy.line < lastLine || copy.line > measured.allLines || copy.name.empty() ||
          copy.name.size() > analysis::kCopyNameLength ||
          copy.library.size() > analysis::kCopyNameLength) {
        __builtin_trap();
      }
      lastLine = copy.line;
    }
    if (verbSum != measured.statements) {
      __builtin_trap();
    }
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
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkCodeBaseRules(content, bufferSize);
  checkLayouts(content, bufferSize);
  return 0;
}
