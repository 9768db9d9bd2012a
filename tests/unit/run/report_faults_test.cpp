/*
 * Runs the whole program on two small sources while chosen system calls fail, and checks what is
 * left behind. A fault-free run of the same sources serves as the yardstick: a failing run must
 * leave a leading part of that report and console output, cut where the fault struck. Report
 * failures at open, write or close end the run with status 32 and a numbered message, whereas a
 * console that cannot be written changes neither the status nor the report. After each run the
 * tests also check that nothing stayed open and the sources are unchanged.
 */
#include "run/run_main.hpp"
#include "runtime/console.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::run {
namespace {

using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::visible;

// Seven statements (two detail lines) in the first file, two (one detail line) in the second.
constexpr std::string_view kFirstSource =
    "       IDENTIFICATION DIVISION.\n"
    "       PROGRAM-ID. ALPHA.\n"
    "      * THE FIRST PROGRAM\n"
    "       PROCEDURE DIVISION.\n"
    "           MOVE A TO B.\n"
    "           ADD 1 TO C.\n"
    "           DISPLAY B.\n"
    "           PERFORM P1.\n"
    "           IF A = B\n"
    "               CALL 'X'\n"
    "           END-IF.\n"
    "           STOP RUN.\n";
constexpr std::string_view kSecondSource =
    "       PROGRAM-ID. BETA.\n"
    "       PROCEDURE DIVISION.\n"
    "           COMPUTE X = 1.\n"
    "           GOBACK.\n";
// The report takes the part of the target before the star and adds ".LTY", so this path and
// kTarget have to be changed together.
constexpr std::string_view kReportPath = "A.LTY";
constexpr std::string_view kTarget = "A*.CBL";

// What a fault-free run of the two files leaves; the table rows below count in these lines.
//   with /D:  report 1 blank, 2 file, 3 procedure, 4-5 detail (first file),
//                    6 blank, 7 file, 8 procedure, 9 detail (second file), 10 rule, 11 total;
//             console 1-3 banner, 4-8 first file, 9-12 second file, 13 rule, 14 total.
//   without:  report 1 file, 2 file, 3 rule, 4 total; console 1-3 banner, 4-5 files, 6-7 totals.
constexpr std::size_t kDetailReportLines = 11;
// The tables depend on these counts and on the order of lines described above. faultFreeRun checks
// the counts, so a change in layout shows up there as well as in the rows.
constexpr std::size_t kDetailConsoleLines = 14;
constexpr std::size_t kPlainReportLines = 4;
constexpr std::size_t kPlainConsoleLines = 7;
constexpr std::size_t kBannerLines = 3;

void addSources(FakeSystem& system) {
  system.addFile("A1.CBL", std::string(kFirstSource));
  system.addFile("A2.CBL", std::string(kSecondSource));
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the program once on a prepared system. Faults, files and the terminal setting must be in
// place before the call, since the console is created here.
Outcome runWith(FakeSystem& system, std::vector<std::string_view> arguments) {
  runtime::Console console(system);
  const runtime::ExitStatus status = runProgram(system, console, arguments);
  // The result is built while the console object still exists, so text that only its destructor
  // would write is missing from it. The program itself has to flush before it returns.
  return {static_cast<int>(status), system.standardOutput(), system.standardError()};
}

std::vector<std::string_view> argumentsFor(bool detail) {
  if (detail) {
    return {kTarget, "/D"};
  }
  return {kTarget};
}

/// The first `lines` lines of `text` (each ended by LF), or all of it when it has fewer.
std::string firstLines(const std::string& text, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t line = 0; line < lines && end < text.size(); ++line) {
    const std::size_t lineEnd = text.find('\n', end);
    // A last line without LF is taken whole. For "a\nb\nc" and two lines, end moves from 0 to 2 to
    // 4 and the result is "a\nb\n". Report lines end with CR LF, and their CR is kept because the
    // cut falls after the LF.
    end = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
  }
  return text.substr(0, end);
}

std::size_t lineCount(const std::string& text) {
  // Only LFs are counted, so an unfinished last line does not add to the count.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

/// The report and console of the same run without any fault. Its bytes are checked elsewhere;
/// here it only tells what a failing run had written and shown before its failure.
struct FaultFree {
  std::string report;
  std::string console;
};

FaultFree faultFreeRun(bool detail) {
  FakeSystem system;
  addSources(system);
  const Outcome run = runWith(system, argumentsFor(detail));
  // A fault-free run that itself goes wrong would make the comparisons with it worthless, so its
  // status and standard error are checked here first.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const FaultFree result{system.content(std::string(kReportPath)), run.out};
  EXPECT_EQ(lineCount(result.report), detail ? kDetailReportLines : kPlainReportLines);
  EXPECT_EQ(lineCount(result.console), detail ? kDetailConsoleLines : kPlainConsoleLines);
  return result;
}

const FaultFree& faultFree(bool detail) {
  // Both runs happen on the first call, whichever kind it asks for, and are then kept for the rest
  // of the process. A failed expectation inside them is reported under the test that called first.
  static const FaultFree withDetail = faultFreeRun(true);
  static const FaultFree withoutDetail = faultFreeRun(false);
  return detail ? withDetail : withoutDetail;
}

std::string runTimeError(std::string_view number) {
  // The message begins with an LF and has a space between the number and the closing LF; both are
  // part of the expected bytes.
  return "\nRun time error number: " + std::string(number) + " \n";
}

/// What holds after every run, whatever failed: nothing left open, nothing but the report
/// opened for writing, the sources untouched.
void expectCleanEnd(const FakeSystem& system, std::string_view reportPath) {
  EXPECT_EQ(system.openDescriptors(), 0U);
  EXPECT_EQ(system.openDirectories(), 0U);
  for (const std::string& opened : system.openLog()) {
    // Log entries start with "w:" for writing and "r:" for reading. Searching backwards from
    // position 0 can match only at the very start, which makes this a test for the prefix.
    if (opened.rfind("w:", 0) == 0) {
      EXPECT_EQ(opened, "w:" + std::string(reportPath));
    }
  }
  // Comparing the content also catches a source that was emptied or changed by a way the open log
  // does not show.
  EXPECT_EQ(system.content("A1.CBL"), kFirstSource);
  EXPECT_EQ(system.content("A2.CBL"), kSecondSource);
}

Fault onReport(Call call, int error, int nth = 1) {
  // The fault holds from the nth call on, so a retry of the same call fails too and cannot hide
  // the error.
  return Fault{call, error, std::string(kReportPath), nth, std::nullopt, false};
}

struct OpenFaultRow {
  std::string_view name;
  std::string_view target;
  // A plain function pointer, so the lambdas in the table can have no captures; what they need
  // comes from constants and the system passed in.
  void (*prepare)(FakeSystem&);
  std::string_view number;
  std::string_view reportPath;
  // The report's content afterwards; none when no such file may exist.
  std::optional<std::string_view> reportAfter;
};

// Rows that begin with an existing report expect this text back unchanged, so a failed open must
// not have emptied the file.
constexpr std::string_view kOldReport = "an older report\r\n";

// For rows whose target alone causes the failure.
void nothing(FakeSystem& /*system*/) {}

// The numbers group the causes: 014 for too many open files, 021 for refused access, 033 for a
// missing device, 065 for a file in use. A drive letter gives 005 without any planned fault.
// Expected paths show backslashes turned into slashes, as in "c:\SRC\A*.CBL" giving
// "c:/SRC/A.LTY". The row whose report name is a directory expects empty content, because the name
// exists but holds no text.
const std::array kOpenFaultRows{
    OpenFaultRow{"name too long for the file system", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, ENAMETOOLONG)); }, "004",
                 kReportPath, std::nullopt},
    OpenFaultRow{"a drive before a star name", "C:*.CBL", nothing, "005", "C:261221.LTY",
                 std::nullopt},
    OpenFaultRow{"a drive with a directory", "c:\\SRC\\A*.CBL", nothing, "005", "c:/SRC/A.LTY",
                 std::nullopt},
    OpenFaultRow{"a directory part that does not exist", "NODIR/A*.CBL", nothing, "009",
                 "NODIR/A.LTY", std::nullopt},
    OpenFaultRow{"a backslash directory that does not exist", "NODIR\\A*.CBL", nothing, "009",
                 "NODIR/A.LTY", std::nullopt},
    OpenFaultRow{"a directory part that is a file", "A1.CBL/A*.CBL", nothing, "009", "A1.CBL/A.LTY",
                 std::nullopt},
    OpenFaultRow{"too many files open in the process", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, EMFILE)); }, "014",
                 kReportPath, std::nullopt},
    OpenFaultRow{"too many files open in the system", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, ENFILE)); }, "014",
                 kReportPath, std::nullopt},
    OpenFaultRow{"access denied", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, EACCES)); }, "021",
                 kReportPath, std::nullopt},
    OpenFaultRow{"operation not permitted", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, EPERM)); }, "021",
                 kReportPath, std::nullopt},
    OpenFaultRow{
        "an existing report nobody may write", kTarget,
        [](FakeSystem& s) { s.addFile(std::string(kReportPath), std::string(kOldReport), false); },
        "021", kReportPath, kOldReport},
    OpenFaultRow{"the report name is a directory", kTarget,
                 [](FakeSystem& s) { s.addDirectory(std::string(kReportPath)); }, "021",
                 kReportPath, ""},
    OpenFaultRow{"a device failure", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, EIO)); }, "024",
                 kReportPath, std::nullopt},
    OpenFaultRow{"an existing report that cannot be emptied", kTarget,
                 [](FakeSystem& s) {
                   s.addFile(std::string(kReportPath), std::string(kOldReport));
                   // The open itself succeeds and the cut that should empty the file fails, which
                   // leaves the old text as it was.
                   s.plan(onReport(Call::Truncate, EIO));
                 },
                 "024", kReportPath, kOldReport},
    OpenFaultRow{"an existing report whose kind cannot be read", kTarget,
                 [](FakeSystem& s) {
                   s.addFile(std::string(kReportPath), std::string(kOldReport));
                   // The old text survives here only if the kind of file is asked for before the
                   // cut.
                   s.plan(onReport(Call::FileInfo, EIO));
                 },
                 "024", kReportPath, kOldReport},
    OpenFaultRow{"a write-protected medium", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, EROFS)); }, "030",
                 kReportPath, std::nullopt},
    OpenFaultRow{"no such device", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, ENXIO)); }, "033",
                 kReportPath, std::nullopt},
    OpenFaultRow{"the device is gone", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, ENODEV)); }, "033",
                 kReportPath, std::nullopt},
    OpenFaultRow{"a report held exclusively by another process", kTarget,
                 [](FakeSystem& s) {
                   s.addFile(std::string(kReportPath), std::string(kOldReport));
                   // True stands for an exclusive lock, false in the next row for a shared one.
                   s.lockByOtherProcess(std::string(kReportPath), true);
                 },
                 "065", kReportPath, kOldReport},
    OpenFaultRow{"a report another process is reading", kTarget,
                 [](FakeSystem& s) {
                   s.addFile(std::string(kReportPath), std::string(kOldReport));
                   // A mere reader is enough to refuse the report. Its text must survive, so the
                   // lock has to be tried before the file is emptied.
                   s.lockByOtherProcess(std::string(kReportPath), false);
                 },
                 "065", kReportPath, kOldReport},
    OpenFaultRow{"a file in use as a running program", kTarget,
                 [](FakeSystem& s) { s.plan(onReport(Call::OpenForWriting, ETXTBSY)); }, "065",
                 kReportPath, std::nullopt},
};

TEST(RunProgram, ReportOpenFailureEndsTheRunBeforeAnySearch) {
  // The banner is all that may be shown, because the report is opened before any source is looked
  // for.
  const std::string banner = firstLines(faultFree(true).console, kBannerLines);
  for (const OpenFaultRow& row : kOpenFaultRows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    addSources(system);
    row.prepare(system);

    const Outcome run = runWith(system, {row.target, "/D"});

    EXPECT_EQ(run.status, 32);
    EXPECT_EQ(visible(run.err), visible(runTimeError(row.number)));
    EXPECT_EQ(run.out, banner);
    if (row.reportAfter) {
      ASSERT_TRUE(system.exists(std::string(row.reportPath)));
      EXPECT_EQ(visible(system.content(std::string(row.reportPath))), visible(*row.reportAfter));
    } else {
      // A refused open must not leave a new, empty report behind.
      EXPECT_FALSE(system.exists(std::string(row.reportPath)));
    }
    for (const std::string& opened : system.openLog()) {
      // No source may have been opened for reading, although two matching files are present for
      // most targets.
      EXPECT_NE(opened.rfind("r:", 0), 0U) << "searched and read " << opened;
    }
    expectCleanEnd(system, row.reportPath);
  }
}

struct WriteFaultRow {
  std::string_view name;
  bool detail;
  int error;
  std::size_t failingLine;          // 1-based report line whose write fails
  std::size_t storedOfFailingLine;  // stored by a short write before the failure; 0: none
  std::size_t consoleLines;         // console lines shown at the failure, the banner included
  std::string_view number;
};

constexpr std::array kWriteFaultRows{
    WriteFaultRow{"the blank line before the first file", true, ENOSPC, 1, 0, 5, "007"},
    WriteFaultRow{"the first file line", true, ENOSPC, 2, 0, 5, "007"},
    WriteFaultRow{"the first procedure line", true, ENOSPC, 3, 0, 6, "007"},
    WriteFaultRow{"the first detail line", true, EIO, 4, 0, 7, "024"},
    WriteFaultRow{"a middle detail line", true, ENOSPC, 5, 0, 8, "007"},
    WriteFaultRow{"the second file's blank line", true, EDQUOT, 6, 0, 10, "007"},
    WriteFaultRow{"the second file line", true, EFBIG, 7, 0, 10, "007"},
    WriteFaultRow{"the last detail line", true, EIO, 9, 0, 12, "024"},
    WriteFaultRow{"the rule line", true, ENOSPC, 10, 0, 14, "007"},
    WriteFaultRow{"the total line", true, EIO, 11, 0, 14, "024"},
    WriteFaultRow{"half of the first record's line end", true, ENOSPC, 1, 1, 5, "007"},
    WriteFaultRow{"a short write of the first file line", true, ENOSPC, 2, 30, 5, "007"},
    WriteFaultRow{"a short write of a middle detail line", true, ENOSPC, 4, 10, 7, "007"},
    WriteFaultRow{"a short write of the second procedure line", true, EIO, 8, 60, 11, "024"},
    WriteFaultRow{"a short write of the rule line", true, ENOSPC, 10, 80, 14, "007"},
    WriteFaultRow{"a short write of the total line", true, ENOSPC, 11, 75, 14, "007"},
    WriteFaultRow{"the first record without detail", false, ENOSPC, 1, 0, 4, "007"},
    WriteFaultRow{"the second file line without detail", false, EIO, 2, 0, 5, "024"},
    WriteFaultRow{"the rule line without detail", false, ENOSPC, 3, 0, 7, "007"},
    WriteFaultRow{"a short write of the total line without detail", false, ENOSPC, 4, 20, 7, "007"},
};

TEST(RunProgram, ReportWriteFailureKeepsWhatWasWrittenAndShown) {
  for (const WriteFaultRow& row : kWriteFaultRows) {
    SCOPED_TRACE(row.name);
    const FaultFree& expected = faultFree(row.detail);
    // The lines ahead of the failing one must be in the report whole, and of the failing line just
    // the bytes a short write had stored.
    const std::string before = firstLines(expected.report, row.failingLine - 1);
    const std::string kept =
        before + expected.report.substr(before.size(), row.storedOfFailingLine);
    // The stored part must be smaller than the failing line with its CR LF. Otherwise the fault
    // would strike a later record and the row would test something else.
    ASSERT_LT(row.storedOfFailingLine,
              firstLines(expected.report, row.failingLine).size() - before.size());
    FakeSystem system;
    addSources(system);
    if (row.storedOfFailingLine == 0) {
      // One write per report line makes the line number usable as the number of the write.
      system.plan(onReport(Call::Write, row.error, static_cast<int>(row.failingLine)));
    } else {
      system.plan(Fault{Call::Write, row.error, std::string(kReportPath), 1, kept.size(), false});
    }

    const Outcome run = runWith(system, argumentsFor(row.detail));

    EXPECT_EQ(run.status, 32);
    EXPECT_EQ(visible(run.err), visible(runTimeError(row.number)));
    EXPECT_EQ(visible(system.content(std::string(kReportPath))), visible(kept));
    // Console text shown before the failure must come out even though the run ends early, so it
    // has to be flushed on the fatal path too.
    EXPECT_EQ(visible(run.out), visible(firstLines(expected.console, row.consoleLines)));
    expectCleanEnd(system, kReportPath);
  }
}

struct CloseFaultRow {
  std::string_view name;
  bool detail;
  // A list, because the last row needs two failures in one run to show which of them is reported.
  std::vector<Fault> faults;
  std::string_view number;
};

TEST(RunProgram, ReportCloseFailureKeepsTheWholeReport) {
  // The report's first cut empties it at the open; the second ends it at the close.
  const std::vector<CloseFaultRow> rows{
      {"the cut finds no space", true, {onReport(Call::Truncate, ENOSPC, 2)}, "007"},
      {"the cut passes the file-size limit", true, {onReport(Call::Truncate, EFBIG, 2)}, "007"},
      {"the cut meets a device failure", true, {onReport(Call::Truncate, EIO, 2)}, "024"},
      {"the release fails", true, {onReport(Call::Close, EIO)}, "023"},
      {"the release finds no space", false, {onReport(Call::Close, ENOSPC)}, "023"},
      {"the cut and the release both fail: the cut is reported",
       true,
       {onReport(Call::Truncate, EIO, 2), onReport(Call::Close, EIO)},
       "024"},
  };
  for (const CloseFaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    const FaultFree& expected = faultFree(row.detail);
    FakeSystem system;
    addSources(system);
    for (const Fault& fault : row.faults) {
      system.plan(fault);
    }

    const Outcome run = runWith(system, argumentsFor(row.detail));

    EXPECT_EQ(run.status, 32);
    EXPECT_EQ(visible(run.err), visible(runTimeError(row.number)));
    // All records were written before the close began, so a failure there costs no text on report
    // or console, only the status.
    EXPECT_EQ(visible(system.content(std::string(kReportPath))), visible(expected.report));
    EXPECT_EQ(visible(run.out), visible(expected.console));
    expectCleanEnd(system, kReportPath);
  }
}

TEST(RunProgram, ShortReportWriteThatRecoversLosesNothing) {
  struct Row {
    std::string_view name;
    int nthWrite;  // the one write that stores less than asked
    std::size_t stored;
  };
  // The last row stores the 76 characters of the total line and leaves only CR LF, the smallest
  // remainder a record's text can have.
  constexpr std::array rows{Row{"one byte of the first record", 1, 1},
                            Row{"half of the first file line", 2, 40},
                            Row{"the start of a detail line", 4, 10},
                            Row{"all but the line end of the total line", 11, 76}};
  const FaultFree& expected = faultFree(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    addSources(system);
    // True in the last field limits the fault to this one write. The rest of the record must then
    // follow in another write that starts right after the stored bytes: sending the whole record
    // again would double its beginning, and giving up would lose its end.
    system.plan(
        Fault{Call::Write, ENOSPC, std::string(kReportPath), row.nthWrite, row.stored, true});

    const Outcome run = runWith(system, argumentsFor(true));

    // ENOSPC never shows, because the write after the short one succeeds.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(visible(system.content(std::string(kReportPath))), visible(expected.report));
    EXPECT_EQ(visible(run.out), visible(expected.console));
    expectCleanEnd(system, kReportPath);
  }
}

TEST(RunProgram, FatalErrorStillEndsWith32WhenStandardErrorIsGone) {
  const FaultFree& expected = faultFree(true);
  FakeSystem system;
  addSources(system);
  system.plan(onReport(Call::Write, ENOSPC, 3));
  // The message about the first failure cannot be written either. That second failure must not
  // replace the exit status or keep the files from being closed.
  system.plan(Fault{Call::WriteStandardError, EPIPE});

  const Outcome run = runWith(system, argumentsFor(true));

  EXPECT_EQ(run.status, 32);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(visible(system.content(std::string(kReportPath))),
            visible(firstLines(expected.report, 2)));
  expectCleanEnd(system, kReportPath);
}

TEST(RunProgram, ConsoleThatCannotBeWrittenLeavesTheReportComplete) {
  struct Row {
    std::string_view name;
    bool terminal;  // line-buffered: one write per console line
    Fault fault;
  };
  // On a terminal each console line is a write of its own, so failing from write 4 on lets exactly
  // the banner through. Write 6 exists in both variants, as even the plain run shows seven lines.
  // The empty string is the path, which standard output does not have.
  const std::array rows{
      Row{"closed pipe on every write", false, Fault{Call::WriteStandardOutput, EPIPE}},
      Row{"full device on every write", false, Fault{Call::WriteStandardOutput, ENOSPC}},
      Row{"closed pipe on a terminal's every line", true, Fault{Call::WriteStandardOutput, EPIPE}},
      Row{"pipe closed after the banner", true, Fault{Call::WriteStandardOutput, EPIPE, "", 4}},
      Row{"a short write, then a closed pipe", false,
          Fault{Call::WriteStandardOutput, EPIPE, "", 1, 100}},
      Row{"a short write inside a line, then a closed pipe", true,
          Fault{Call::WriteStandardOutput, EPIPE, "", 1, 250}},
      Row{"one failed write", true,
          Fault{Call::WriteStandardOutput, EIO, "", 6, std::nullopt, true}},
  };
  for (const bool detail : {true, false}) {
    const FaultFree& expected = faultFree(detail);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (detail ? " with /D" : " without /D"));
      FakeSystem system;
      addSources(system);
      // Has to come before runWith, where the console is created.
      system.setTerminal(row.terminal);
      system.plan(row.fault);

      const Outcome run = runWith(system, argumentsFor(detail));

      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(visible(system.content(std::string(kReportPath))), visible(expected.report));
      // The output must be an unbroken beginning of the full text. In the row with one failed
      // write, later writes would succeed again, so a console that carried on would leave a gap
      // and fail here.
      EXPECT_EQ(expected.console.substr(0, run.out.size()), run.out);
      // Being strictly shorter proves that the fault did strike; without this a fault that never
      // fired would pass.
      EXPECT_LT(run.out.size(), expected.console.size());
      expectCleanEnd(system, kReportPath);
    }
  }
}

}  // namespace
}  // namespace loctaly::run
