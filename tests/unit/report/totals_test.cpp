/*
 * Follows the run's grand totals from adding per-file counts to closing the finished report, on a
 * fake system whose calls can be told to fail. Tests add counts to the fixture's totals, let
 * reportGrandTotals put a rule and a total line on console and report, then close the report and
 * compare the stored bytes. An empty result from either step means the run goes on; FatalError
 * comes with a numbered message on standard error. The closing tests set closeReport, whose
 * failures end the run, apart from closeOpenFiles, which closes what is open without a word.
 */
#include "report/totals.hpp"

#include "report/file_results.hpp"
#include "report/report_record.hpp"
#include "runtime/console.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/report_side.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::report {
namespace {

using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::repeat;
using testing::visible;

constexpr std::string_view kReportName = "R.LTY";

/// A fault of `call` on the report file from its `nth` such call on.
Fault reportFault(Call call, int error, int nth = 1) {
  // With no byte count and false in the last field, the failing call stores nothing and the fault
  // stays in force for later calls.
  return Fault{call, error, std::string(kReportName), nth, std::nullopt, false};
}

/// A report opened for output on the fake, a console over it and the run's totals.
struct TotalsFixture : testing::ReportSide {
  // The report is opened here, so a fault planned in a test body comes after the calls made by the
  // open and can strike only the writing or the closing.
  explicit TotalsFixture(bool detail = false) : ReportSide(detail) { openReportNamed(kReportName); }
};

TEST(GrandTotalsAdd, SumsTheFourMainCounts) {
  GrandTotals totals;
  // Two files are needed to tell adding from overwriting: 1,234 + 45,210 gives the 46,444 expected
  // below.
  totals.add(MainCounts{1234, 987, 247, 456});
  totals.add(MainCounts{45210, 38007, 7203, 12345});

  EXPECT_EQ(totals.allLines.value(), 46444U);
  EXPECT_EQ(totals.validLines.value(), 38994U);
  EXPECT_EQ(totals.commentLines.value(), 7450U);
  EXPECT_EQ(totals.commandLines.value(), 12801U);
}

TEST(GrandTotalsAdd, WrapsAtTwoToTheTwentyFourth) {
  GrandTotals totals;
  // 168 files of 99,999 lines make 16,799,832, which is 22,616 past 2^24.
  for (int file = 0; file < 168; ++file) {
    // The comment count of 1 per file reaches just 168, which shows that a wrap in one counter
    // carries nothing into its neighbours.
    totals.add(MainCounts{99999, 99999, 1, 0});
  }
  EXPECT_EQ(totals.allLines.value(), 22616U);
  EXPECT_EQ(totals.validLines.value(), 22616U);
  EXPECT_EQ(totals.commentLines.value(), 168U);
  EXPECT_EQ(totals.commandLines.value(), 0U);
}

struct TotalsRow {
  std::string_view name;
  std::vector<MainCounts> files;
  bool detail;
  std::string_view consoleTotal;
  std::string_view reportTotal;
};

TEST(ReportGrandTotals, ShowsAndWritesTheRuleAndTheTotalLine) {
  // The third row adds up to 12 x 99,999 + 34,579 = 1,234,567 lines, of which the six-digit ALL
  // field prints 234,567. Its valid lines, 2 x 61,728 = 123,456, lose their leading 1 in a
  // five-digit field. Both sums stay far below 2^24, so it is the field that cuts them and not the
  // counter.
  const std::vector<TotalsRow> rows = {
      {"three files",
       {{1234, 987, 247, 456}, {45210, 38007, 7203, 12345}, {77012, 59771, 17241, 32877}},
       false,
       "All source sum:  ALL=123,456  VALID=98,765  COMMENT=24,691  (COMMAND=45,678)",
       "ALL SOURCE SUM:  ALL=123,456  VALID=98,765  COMMENT=24,691  (COMMAND=45,678)"},
      {"the detail option changes nothing",
       {{1234, 987, 247, 456}, {45210, 38007, 7203, 12345}, {77012, 59771, 17241, 32877}},
       true,
       "All source sum:  ALL=123,456  VALID=98,765  COMMENT=24,691  (COMMAND=45,678)",
       "ALL SOURCE SUM:  ALL=123,456  VALID=98,765  COMMENT=24,691  (COMMAND=45,678)"},
      {"sums above their fields print their low-order digits",
       {{99999, 61728, 0, 0},
        {99999, 61728, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {99999, 0, 0, 0},
        {34579, 0, 0, 0}},
       false,
       "All source sum:  ALL=234,567  VALID=23,456  COMMENT=     0  (COMMAND=     0)",
       "ALL SOURCE SUM:  ALL=234,567  VALID=23,456  COMMENT=     0  (COMMAND=     0)"},
  };
  for (const TotalsRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row keeps sums and report text of one row out of the next.
    TotalsFixture fixture(row.detail);
    for (const MainCounts& file : row.files) {
      fixture.totals.add(file);
    }

    EXPECT_EQ(reportGrandTotals(fixture.output), std::nullopt);
    EXPECT_EQ(closeReport(fixture.output), std::nullopt);

    // Console and report differ in two ways besides letter case: the console rule has 79 dashes
    // and lines end with LF, the report rule has 80 and records end with CR LF.
    EXPECT_EQ(visible(fixture.consoleBytes()),
              visible(repeat('-', 79) + "\n" + std::string(row.consoleTotal) + "\n"));
    EXPECT_EQ(visible(fixture.system.content(std::string(kReportName))),
              visible(repeat('-', 80) + "\r\n" + std::string(row.reportTotal) + "\r\n"));
    EXPECT_EQ(fixture.system.standardError(), "");
  }
}

// Tells the counter's wrap from the field's cut. The unwrapped sum 16,799,832 would print as
// 799,832 in six digits; 22,616 can appear only if the sum wrapped at 2^24 first.
TEST(ReportGrandTotals, PrintsWrappedSums) {
  TotalsFixture fixture;
  for (int file = 0; file < 168; ++file) {
    fixture.totals.add(MainCounts{99999, 0, 0, 0});
  }
  EXPECT_EQ(reportGrandTotals(fixture.output), std::nullopt);
  EXPECT_EQ(closeReport(fixture.output), std::nullopt);
  EXPECT_EQ(
      visible(fixture.system.content(std::string(kReportName))),
      visible(repeat('-', 80) + "\r\n" +
              "ALL SOURCE SUM:  ALL= 22,616  VALID=     0  COMMENT=     0  (COMMAND=     0)\r\n"));
}

TEST(ReportGrandTotals, FailedWriteEndsTheRunKeepingWhatCameBefore) {
  struct Row {
    std::string_view name;
    int failingWrite;
    std::string_view reportBefore;
  };
  const std::string rule = repeat('-', 80) + "\r\n";
  const std::vector<Row> rows = {
      {"the rule line", 1, ""},
      {"the total line", 2, rule},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TotalsFixture fixture;
    fixture.totals.add(MainCounts{1, 1, 0, 0});
    // Each record goes out in one write, so write 1 is the rule and write 2 the total line. When
    // the second fails, the rule must still be in the report.
    fixture.system.plan(reportFault(Call::Write, ENOSPC, row.failingWrite));

    EXPECT_EQ(reportGrandTotals(fixture.output), runtime::ExitStatus::FatalError);

    EXPECT_EQ(visible(fixture.system.standardError()), visible("\nRun time error number: 007 \n"));
    // Both console lines come before the first record is written.
    EXPECT_EQ(
        visible(fixture.consoleBytes()),
        visible(repeat('-', 79) + "\n" +
                "All source sum:  ALL=      1  VALID=     1  COMMENT=     0  (COMMAND=     0)\n"));
    // The source was never opened and only fills the first parameter. Closing through
    // closeOpenFiles adds no second error to the one already reported.
    textio::TextRecordFile source(fixture.system);
    closeOpenFiles(source, fixture.report);
    EXPECT_EQ(visible(fixture.system.content(std::string(kReportName))), visible(row.reportBefore));
  }
}

TEST(CloseReport, ClosesTheReportKeepingEveryLine) {
  TotalsFixture fixture;
  fixture.totals.add(MainCounts{1, 1, 0, 0});
  EXPECT_EQ(reportGrandTotals(fixture.output), std::nullopt);

  EXPECT_EQ(closeReport(fixture.output), std::nullopt);

  EXPECT_EQ(fixture.report.mode, textio::FileMode::Closed);
  EXPECT_EQ(fixture.system.openDescriptors(), 0U);
  // The rule's 80 dashes and the total line's 76 characters, each followed by CR LF, make 160
  // bytes. The total line therefore carries no padding up to the rule's width.
  EXPECT_EQ(fixture.system.content(std::string(kReportName)).size(), 80U + 2U + 76U + 2U);
  EXPECT_EQ(fixture.system.standardError(), "");
}

TEST(CloseReport, FailedCloseIsFatal) {
  struct Row {
    std::string_view name;
    Call call;
    int error;
    std::string_view standardError;
  };
  // The same EIO gives two numbers, because the number depends on the step that failed: 023 for
  // releasing the file, 024 for cutting it to its length.
  const std::vector<Row> rows = {
      {"the release fails", Call::Close, EIO, "\nRun time error number: 023 \n"},
      {"cutting the file fails", Call::Truncate, EIO, "\nRun time error number: 024 \n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TotalsFixture fixture;
    fixture.system.plan(reportFault(row.call, row.error));

    EXPECT_EQ(closeReport(fixture.output), runtime::ExitStatus::FatalError);

    EXPECT_EQ(visible(fixture.system.standardError()), visible(row.standardError));
  }
}

TEST(CloseOpenFiles, ClosesWhatIsOpenAndIgnoresFailures) {
  FakeSystem system;
  system.addFile("A.CBL", "       IDENTIFICATION DIVISION.\r\n");
  textio::TextRecordFile source(system);
  textio::TextRecordFile report(system);
  source.name = "A.CBL";
  report.name = std::string(kReportName);
  // These steps are assertions because the checks after closeOpenFiles mean nothing unless both
  // files were open and the report held a record.
  ASSERT_TRUE(textio::openInput(source).isSuccess());
  ASSERT_TRUE(textio::openOutput(report).isSuccess());
  ASSERT_TRUE(textio::writeRecord(report, textio::Record("KEPT")).isSuccess());
  // The fault names the source alone. Its failed close must neither keep the report from being
  // closed nor reach standard error, and the source must still end up marked as closed.
  system.plan(Fault{Call::Close, EIO, "A.CBL", 1, std::nullopt, false});

  closeOpenFiles(source, report);

  EXPECT_EQ(source.mode, textio::FileMode::Closed);
  EXPECT_EQ(report.mode, textio::FileMode::Closed);
  EXPECT_EQ(system.openDescriptors(), 0U);
  EXPECT_EQ(visible(system.content(std::string(kReportName))), visible("KEPT\r\n"));
  EXPECT_EQ(system.standardError(), "");
  EXPECT_EQ(system.standardOutput(), "");
}

TEST(CloseOpenFiles, LeavesClosedFilesAlone) {
  FakeSystem system;
  textio::TextRecordFile source(system);
  textio::TextRecordFile report(system);

  closeOpenFiles(source, report);

  // A close of a file that is not open would have left "42".
  EXPECT_TRUE(source.status.isSuccess());
  EXPECT_TRUE(report.status.isSuccess());
}

}  // namespace
}  // namespace loctaly::report
