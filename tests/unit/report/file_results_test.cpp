/*
 * Checks the way from a file's measurement to its lines on the console and in the report. The
 * fileResultsOf tests fill a Measurement and look at the cut counts and the program name; the
 * reportFileResults tests pass ready results through a fixture over a fake system, then compare
 * the bytes collected on both sides. Both sides carry the same lines except for the line end and
 * one word of the procedure line, so the expected texts are shared constants. Output piles up in a
 * fixture, so table-driven tests build a new one for each row.
 */
#include "report/file_results.hpp"

#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "report/totals.hpp"
#include "report/wrapping_count.hpp"
#include "runtime/console.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/report_side.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loctaly::report {
namespace {

using namespace std::string_view_literals;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::visible;

// The fixture opens the report under this name and reportFault ties its faults to it, so both take
// it from here.
constexpr std::string_view kReportName = "R.LTY";

/// A fault of `call` on the report file from its `nth` such call on.
Fault reportFault(Call call, int error, int nth = 1) {
  return Fault{call, error, std::string(kReportName), nth, std::nullopt, false};
}

// The lines of the PAYROLL1 example: console forms, and report forms where they differ.
constexpr std::string_view kPayrollFile =
    "PGM-ID=PAYROLL1  ALL=  1,234  VALID=   987  COMMENT=   247  (COMMAND=   456)";
// The report spells the word PROCDURE and the console PROCEDURE. The tests hold both spellings
// fixed, so the two constants cannot be merged.
constexpr std::string_view kPayrollProcedureReport =
    "                            ( VALID=   850  COMMENT=    37 in PROCDURE DIV.)";
constexpr std::string_view kPayrollProcedureConsole =
    "                            ( VALID=   850  COMMENT=    37 in PROCEDURE DIV.)";
// A detail line is ten spaces and four groups of 17 columns: ten for the verb, a hyphen, five for
// the count and a bar, 78 columns in all.
constexpr std::string_view kPayrollDetail1 =
    "          ADD       -    3|CALL      -   12|COMPUTE   -    1|DISPLAY   -   25|";
constexpr std::string_view kPayrollDetail2 =
    "          IF        -  120|MOVE      -  210|PERFORM   -   80|READ      -    2|";
constexpr std::string_view kPayrollDetail3 =
    "          WRITE     -    3|          -     |          -     |          -     |";
// An empty group keeps its hyphen and bar, so the columns stay in place.
constexpr std::string_view kNoVerbs =
    "                    -     |          -     |          -     |          -     |";

using VerbCounts = std::vector<std::pair<std::string_view, std::uint32_t>>;

// Nine verbs fill three detail lines as 4 + 4 + 1, which leaves three empty groups on the last.
const VerbCounts kPayrollVerbs = {{"ADD", 3},      {"CALL", 12}, {"COMPUTE", 1},
                                  {"DISPLAY", 25}, {"IF", 120},  {"MOVE", 210},
                                  {"PERFORM", 80}, {"READ", 2},  {"WRITE", 3}};

/// `lines` each followed by `end`, as the console (LF) or the report file (CR LF) stores them.
std::string joined(const std::vector<std::string_view>& lines, std::string_view end) {
  // The end follows the last line too, so an empty string in the list stands for a blank line and
  // an empty list gives no bytes.
  std::string text;
  for (const std::string_view line : lines) {
    text += line;
    text += end;
  }
  return text;
}

std::string consoleLines(const std::vector<std::string_view>& lines) {
  return joined(lines, "\n");
}
std::string reportLines(const std::vector<std::string_view>& lines) {
  return joined(lines, "\r\n");
}

/// `results` with the verb counts `counts` and no other.
FileResults withVerbs(FileResults results, const VerbCounts& counts) {
  // Counts already in the results are cleared first, so that only the listed verbs can show up in
  // the detail lines.
  results.verbCounts = {};
  for (const auto& [word, count] : counts) {
    // The position of a word in kVerbNames is also the index of its count in verbCounts, so each
    // word must be spelled exactly as in the table.
    const auto* at = std::find(analysis::kVerbNames.begin(), analysis::kVerbNames.end(), word);
    EXPECT_NE(at, analysis::kVerbNames.end()) << word;
    results.verbCounts[static_cast<std::size_t>(at - analysis::kVerbNames.begin())] = count;
  }
  return results;
}

// Other verbs change only the detail lines; the file and procedure lines still match the shared
// PAYROLL1 constants.
FileResults payrollResults(const VerbCounts& verbs = kPayrollVerbs) {
  FileResults results;
  results.programId = ProgramId("PAYROLL1");
  results.counts = MainCounts{1234, 987, 247, 456};
  results.procedureValidLines = 850;
  results.procedureCommentLines = 37;
  return withVerbs(results, verbs);
}

/// A report opened for output on the fake, a console over it and the run's totals.
struct ResultsFixture : testing::ReportSide {
  // The report is already open when the constructor ends, so the write faults that tests plan
  // afterwards count from the first record.
  explicit ResultsFixture(bool detail) : ReportSide(detail) { openReportNamed(kReportName); }

  // An empty result means the run goes on to the next file; an ExitStatus means that it ends here.
  runtime::RunEnd reportFile(const FileResults& results) {
    return reportFileResults(output, results);
  }
};

TEST(ReportFileResults, PayrollWithDetailShowsAndWritesEveryLineInOrder) {
  ResultsFixture fixture(true);
  EXPECT_EQ(fixture.reportFile(payrollResults()), std::nullopt);

  EXPECT_EQ(visible(fixture.consoleBytes()),
            visible(consoleLines({"", kPayrollFile, kPayrollProcedureConsole, kPayrollDetail1,
                                  kPayrollDetail2, kPayrollDetail3})));
  EXPECT_EQ(visible(fixture.reportBytes()),
            visible(reportLines({"", kPayrollFile, kPayrollProcedureReport, kPayrollDetail1,
                                 kPayrollDetail2, kPayrollDetail3})));
  EXPECT_EQ(fixture.system.standardError(), "");
}

// The results still hold procedure counts and nine verbs. Without detail none of them is shown,
// and the blank line before the file line is left out as well.
TEST(ReportFileResults, PayrollWithoutDetailGivesOneLineOnEachSide) {
  ResultsFixture fixture(false);
  EXPECT_EQ(fixture.reportFile(payrollResults()), std::nullopt);

  EXPECT_EQ(visible(fixture.consoleBytes()), visible(consoleLines({kPayrollFile})));
  EXPECT_EQ(visible(fixture.reportBytes()), visible(reportLines({kPayrollFile})));
}

TEST(ReportFileResults, WithoutDetailFilesFollowEachOtherWithoutBlankLines) {
  ResultsFixture fixture(false);
  EXPECT_EQ(fixture.reportFile(payrollResults()), std::nullopt);
  // Default results stand for a file with no name and no lines: eight spaces and zeros, but still
  // a full line.
  EXPECT_EQ(fixture.reportFile(FileResults{}), std::nullopt);

  constexpr std::string_view kEmptyFile =
      "PGM-ID=          ALL=      0  VALID=     0  COMMENT=     0  (COMMAND=     0)";
  EXPECT_EQ(visible(fixture.consoleBytes()), visible(consoleLines({kPayrollFile, kEmptyFile})));
  EXPECT_EQ(visible(fixture.reportBytes()), visible(reportLines({kPayrollFile, kEmptyFile})));
}

// Detail lines read the same on both sides, so one expected list serves the console and the
// report.
struct VerbRow {
  std::string_view name;
  VerbCounts verbs;
  std::vector<std::string_view> detailLines;
};

TEST(ReportFileResults, PacksVerbsFourToALineInTableOrder) {
  // The number of detail lines is the count of nonzero verbs divided by four, rounded up, but at
  // least one: 0 and 4 verbs give one line, 5 and 8 give two, 9 gives three. A full last line must
  // not be followed by a line of empty groups.
  const std::vector<VerbRow> rows = {
      {"no verb: one line of empty groups", {}, {kNoVerbs}},
      {"four verbs: one full line and nothing more",
       {{"ADD", 3}, {"CALL", 12}, {"COMPUTE", 1}, {"DISPLAY", 25}},
       {kPayrollDetail1}},
      {"five verbs: a full line, then group 1 alone",
       {{"ADD", 3}, {"CALL", 12}, {"COMPUTE", 1}, {"DISPLAY", 25}, {"IF", 120}},
       {kPayrollDetail1,
        "          IF        -  120|          -     |          -     |          -     |"}},
      {"eight verbs: two full lines",
       {{"ADD", 3},
        {"CALL", 12},
        {"COMPUTE", 1},
        {"DISPLAY", 25},
        {"IF", 120},
        {"MOVE", 210},
        {"PERFORM", 80},
        {"READ", 2}},
       {kPayrollDetail1, kPayrollDetail2}},
      {"nine verbs: three lines",
       kPayrollVerbs,
       {kPayrollDetail1, kPayrollDetail2, kPayrollDetail3}},
      {"table order, not the order counted: GOBACK before GO, INITIATE before INITIALIZE",
       {{"WRITE", 6}, {"USE", 5}, {"INITIALIZE", 4}, {"INITIATE", 3}, {"GO", 2}, {"GOBACK", 1}},
       {"          GOBACK    -    1|GO        -    2|INITIATE  -    3|INITIALIZE-    4|",
        "          USE       -    5|WRITE     -    6|          -     |          -     |"}},
      {"zero counts are skipped and the groups close up",
       {{"ADD", 1}, {"CALL", 0}, {"STOP", 2}},
       {"          ADD       -    1|STOP      -    2|          -     |          -     |"}},
      {"a count above 9,999 shows four digits",
       {{"MOVE", 12345}},
       {"          MOVE      -2,345|          -     |          -     |          -     |"}},
  };
  for (const VerbRow& row : rows) {
    SCOPED_TRACE(row.name);
    ResultsFixture fixture(true);

    EXPECT_EQ(fixture.reportFile(payrollResults(row.verbs)), std::nullopt);

    // The first three lines do not depend on the verbs; the row's detail lines are added behind
    // them.
    std::vector<std::string_view> console = {"", kPayrollFile, kPayrollProcedureConsole};
    std::vector<std::string_view> report = {"", kPayrollFile, kPayrollProcedureReport};
    console.insert(console.end(), row.detailLines.begin(), row.detailLines.end());
    report.insert(report.end(), row.detailLines.begin(), row.detailLines.end());
    EXPECT_EQ(visible(fixture.consoleBytes()), visible(consoleLines(console)));
    EXPECT_EQ(visible(fixture.reportBytes()), visible(reportLines(report)));
  }
}

TEST(ReportFileResults, FileWithoutProcedureDivisionShowsZerosAndEmptyGroups) {
  ResultsFixture fixture(true);
  FileResults results;
  results.programId = ProgramId("DATAONLY");
  // Procedure counts and verbs stay at their defaults. With detail the procedure line and one
  // detail line appear even so, which makes four records the least a file can give.
  results.counts = MainCounts{12, 10, 2, 0};

  EXPECT_EQ(fixture.reportFile(results), std::nullopt);

  EXPECT_EQ(visible(fixture.reportBytes()),
            visible(reportLines(
                {"", "PGM-ID=DATAONLY  ALL=     12  VALID=    10  COMMENT=     2  (COMMAND=     0)",
                 "                            ( VALID=     0  COMMENT=     0 in PROCDURE DIV.)",
                 kNoVerbs})));
}

// The first file ends on a detail line with one group filled. The second must start on lines of
// its own and show neither that group nor any earlier count.
TEST(ReportFileResults, SecondFileShowsOnlyItsOwnVerbs) {
  ResultsFixture fixture(true);
  EXPECT_EQ(fixture.reportFile(payrollResults()), std::nullopt);
  // Only the length is used, to cut the first file's output off the console text below.
  const std::string firstConsole = fixture.consoleBytes();

  FileResults second;
  second.programId = ProgramId("SMALL");
  second.counts = MainCounts{20, 18, 2, 2};
  second.procedureValidLines = 9;
  EXPECT_EQ(fixture.reportFile(withVerbs(second, {{"DISPLAY", 1}, {"STOP", 1}})), std::nullopt);

  constexpr std::string_view kSmallFile =
      "PGM-ID=SMALL     ALL=     20  VALID=    18  COMMENT=     2  (COMMAND=     2)";
  constexpr std::string_view kSmallDetail =
      "          DISPLAY   -    1|STOP      -    1|          -     |          -     |";
  EXPECT_EQ(visible(fixture.consoleBytes().substr(firstConsole.size())),
            visible(consoleLines(
                {"", kSmallFile,
                 "                            ( VALID=     9  COMMENT=     0 in PROCEDURE DIV.)",
                 kSmallDetail})));
  EXPECT_EQ(visible(fixture.reportBytes()),
            visible(reportLines(
                {"", kPayrollFile, kPayrollProcedureReport, kPayrollDetail1, kPayrollDetail2,
                 kPayrollDetail3, "", kSmallFile,
                 "                            ( VALID=     9  COMMENT=     0 in PROCDURE DIV.)",
                 kSmallDetail})));
}

// The expected values are remainders: fiveDigits is count modulo 100000 and bits24 is count modulo
// 2^24.
struct CutRow {
  std::string_view name;
  std::uint64_t count;
  std::uint32_t fiveDigits;
  std::uint32_t bits24;
};

// For example 2^24 is 16777216, so five digits leave 77216 and 24 bits leave 0. 2^32 + 7 is
// 4294967303, which leaves 67303 and 7.
constexpr std::array kCutRows = {
    CutRow{"zero", 0, 0, 0},
    CutRow{"99999 fits five digits", 99999, 99999, 99999},
    CutRow{"100000 lines show as 0", 100000, 0, 100000},
    CutRow{"100001 lines show as 1", 100001, 1, 100001},
    CutRow{"2^24 - 1 fits 24 bits", (1U << 24) - 1, 77215, (1U << 24) - 1},
    CutRow{"2^24 wraps to 0", 1U << 24, 77216, 0},
    CutRow{"2^24 + 5 wraps to 5", (1U << 24) + 5, 77221, 5},
    CutRow{"a count past 32 bits keeps its low-order part", (std::uint64_t{1} << 32) + 7, 67303, 7},
};

// Each count keeps what counting it one by one in its field would have left: five digits for
// the line counts, 24 bits for the verb counts.
TEST(FileResultsOf, CutsEveryCountToItsField) {
  for (const CutRow& row : kCutRows) {
    SCOPED_TRACE(row.name);
    analysis::Measurement m;
    // One value goes into all the fields, so each of them is tested against the same limits.
    m.allLines = m.validLines = m.commentLines = m.statements = row.count;
    m.procedureValidLines = m.procedureCommentLines = row.count;
    m.verbCounts.fill(row.count);
    const FileResults results = fileResultsOf(m);
    EXPECT_EQ(results.counts.allLines, row.fiveDigits);
    EXPECT_EQ(results.counts.validLines, row.fiveDigits);
    EXPECT_EQ(results.counts.commentLines, row.fiveDigits);
    EXPECT_EQ(results.counts.commandLines, row.fiveDigits);
    EXPECT_EQ(results.procedureValidLines, row.fiveDigits);
    EXPECT_EQ(results.procedureCommentLines, row.fiveDigits);
    for (const std::uint32_t count : results.verbCounts) {
      EXPECT_EQ(count, row.bits24);
    }
    // Counting them one by one gives the same.
    LineCount lines;
    Count24 verbs;
    // The bound of 2^25 skips the row past 32 bits, which would take over four billion steps. The
    // largest row still counted, 2^24 + 5, is enough to wrap both counters.
    for (std::uint64_t i = 0; i < row.count && row.count < (std::uint64_t{1} << 25); ++i) {
      lines.increment();
      verbs.increment();
    }
    // For the skipped row the counters were never moved, so there is nothing to compare.
    if (row.count < (std::uint64_t{1} << 25)) {
      EXPECT_EQ(lines.value(), row.fiveDigits);
      EXPECT_EQ(verbs.value(), row.bits24);
    }
  }
}

struct NameRow {
  std::string_view name;
  std::string_view first;
  std::string_view last;
  std::string_view shown;
};

// The literal with the zero byte is split because the b after \x00 is a hex digit and would become
// part of the escape. The sv suffix keeps all five bytes, where a plain C string would end at the
// zero; three spaces then fill the name to eight.
constexpr std::array kNameRows = {
    NameRow{"no PROGRAM-ID shows eight spaces", "", "", "        "},
    NameRow{"the last name is shown, not the first", "FIRST", "SECOND", "SECOND  "},
    NameRow{"a long name is cut to eight", "VERYLONGNAME", "VERYLONGNAME", "VERYLONG"},
    NameRow{"a last line without a name clears it", "FIRST", "", "        "},
    NameRow{"odd bytes stay as they are",
            "'a\x00"
            "b'"sv,
            "'a\x00"
            "b'"sv,
            "'a\x00"
            "b'   "sv},
};

TEST(FileResultsOf, ShowsTheLastProgramNameCutToEight) {
  for (const NameRow& row : kNameRows) {
    SCOPED_TRACE(row.name);
    analysis::Measurement m;
    // The first name is set only to show that it has no influence: when the last one is empty, the
    // result is blank and does not fall back to it.
    m.firstProgramName = analysis::ProgramName(row.first);
    m.lastProgramName = analysis::ProgramName(row.last);
    EXPECT_EQ(visible(fileResultsOf(m).programId.view()), visible(row.shown));
  }
}

TEST(ReportFileResults, FailedWriteEndsTheRunKeepingWhatCameBefore) {
  // With detail the PAYROLL1 example writes six records; each row makes write `nth` fail.
  const std::vector<std::string_view> console = {"",
                                                 kPayrollFile,
                                                 kPayrollProcedureConsole,
                                                 kPayrollDetail1,
                                                 kPayrollDetail2,
                                                 kPayrollDetail3};
  const std::vector<std::string_view> report = {
      "", kPayrollFile, kPayrollProcedureReport, kPayrollDetail1, kPayrollDetail2, kPayrollDetail3};
  // The records are the blank line, the file line, the procedure line and three detail lines, so
  // the loop makes each of them fail once.
  for (std::size_t nth = 1; nth <= report.size(); ++nth) {
    SCOPED_TRACE("failing write " + std::to_string(nth));
    ResultsFixture fixture(true);
    fixture.system.plan(reportFault(Call::Write, ENOSPC, static_cast<int>(nth)));

    EXPECT_EQ(fixture.reportFile(payrollResults()), runtime::ExitStatus::FatalError);

    EXPECT_EQ(visible(fixture.system.standardError()), visible("\nRun time error number: 007 \n"));
    // The console twin is shown before its record is written, the empty line and the file line
    // both before the first record.
    const std::size_t shown = std::max<std::size_t>(nth, 2);
    EXPECT_EQ(visible(fixture.consoleBytes()),
              visible(consoleLines(
                  {console.begin(), console.begin() + static_cast<std::ptrdiff_t>(shown)})));
    // The record whose write fails leaves nothing behind, so nth - 1 complete lines remain.
    EXPECT_EQ(visible(fixture.reportBytes()),
              visible(reportLines(
                  {report.begin(), report.begin() + static_cast<std::ptrdiff_t>(nth - 1)})));
  }
}

// The file line is the first and only record here, so the report stays empty while the console has
// already shown the line. The error number follows the cause: EIO gives 024, where ENOSPC gives
// 007.
TEST(ReportFileResults, FailedWriteWithoutDetail) {
  ResultsFixture fixture(false);
  fixture.system.plan(reportFault(Call::Write, EIO));

  EXPECT_EQ(fixture.reportFile(payrollResults()), runtime::ExitStatus::FatalError);

  EXPECT_EQ(visible(fixture.system.standardError()), visible("\nRun time error number: 024 \n"));
  EXPECT_EQ(visible(fixture.consoleBytes()), visible(consoleLines({kPayrollFile})));
  EXPECT_EQ(fixture.reportBytes(), "");
}

}  // namespace
}  // namespace loctaly::report
