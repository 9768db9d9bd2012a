/*
 * Runs processSourceFiles against a FakeSystem, which holds the files, fails the planned calls and
 * records what was opened and printed. A test adds files, plans faults, opens the report if
 * results will be written, then calls run and checks the returned end, the console text, the
 * counters and the handles left open. LoopSide holds the state that the loop works on, so the
 * tests can read the counter, the flag and the source file's mode after a run. An end of nullopt
 * means the loop ran out of files normally, while a status means the run is over.
 */
#include "files/source_files.hpp"

#include "files/report_name.hpp"
#include "report/totals.hpp"
#include "runtime/console.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/report_side.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loctaly::files {
namespace {

using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::repeat;

// Measured, this gives 4 lines in all, 4 valid, 0 comments and 1 command under the name SAMPLE.
// The totals expected further down are built on these counts, so a change here changes them too.
constexpr std::string_view kProgram =
    "       IDENTIFICATION DIVISION.\r\n"
    "       PROGRAM-ID. SAMPLE.\r\n"
    "       PROCEDURE DIVISION.\r\n"
    "           STOP RUN.\r\n";

/// A fault on `call` for `path`, from its first call on.
Fault failing(Call call, int error, std::string path) {
  // The 1 is the number of the call at which the fault begins, and the first nullopt sets no count
  // of bytes to deliver before failing.
  Fault fault{call, error, std::move(path), 1, std::nullopt, false};
  return fault;
}

/// Everything the file loop works on.
struct LoopSide : testing::ReportSide {
  // Flushes before returning, so that the console text is complete when a test compares
  // standardOutput().
  runtime::RunEnd run(std::string_view target) {
    auto end = processSourceFiles(loop, target);
    console.flush();
    return end;
  }

  textio::TextRecordFile source{system};
  bool moreFiles = true;
  report::Count24 filesMeasured;
  // Declared last because members are initialised in declaration order, and the loop is built from
  // the ones above and from the base's output. The loop changes moreFiles and filesMeasured
  // themselves, not copies.
  FileLoop loop{output, source, moreFiles, filesMeasured};
};

/// The file loop's side of a run, with the report open in a directory of its own so that it
/// does not take part in the searches (unless a test opens it elsewhere).
class ProcessSourceFiles : public ::testing::Test, public LoopSide {
 protected:
  void openReportAside() {
    system.addDirectory("OUT");
    openReportNamed("OUT/R.LTY");
  }

  /// The paths opened for reading, in order.
  [[nodiscard]] std::vector<std::string> reads() const {
    // Keeps the log entries marked "r:" and strips the mark. An open that a planned fault refuses
    // leaves no entry, so a path listed here was really opened by the system.
    std::vector<std::string> paths;
    for (const std::string& entry : system.openLog()) {
      if (entry.starts_with("r:")) {
        paths.push_back(entry.substr(2));
      }
    }
    return paths;
  }

  // Looks for a substring, so the start of a line up to the file name is enough to tell whose line
  // it is.
  [[nodiscard]] bool consoleHas(std::string_view line) const {
    return system.standardOutput().find(line) != std::string::npos;
  }
};

TEST_F(ProcessSourceFiles, MeasuresEveryMatchInDirectoryOrder) {
  openReportAside();
  // B is added before A to show that matches come in the directory's order and are not sorted.
  // NOTES.TXT lies between them to show that a file outside the pattern is passed over without
  // ending the search.
  system.addFile("B.CBL", std::string(kProgram));
  system.addFile("NOTES.TXT", "");
  system.addFile("A.CBL", std::string(kProgram));
  EXPECT_EQ(run("*.CBL"), std::nullopt);
  EXPECT_EQ(reads(), (std::vector<std::string>{"B.CBL", "A.CBL"}));
  EXPECT_EQ(filesMeasured.value(), 2U);
  EXPECT_FALSE(moreFiles);
  EXPECT_EQ(source.mode, textio::FileMode::Closed);
  EXPECT_EQ(system.openDescriptors(), 1U) << "only the report stays open";
  EXPECT_EQ(system.openDirectories(), 0U);
}

TEST_F(ProcessSourceFiles, SingleNamedFile) {
  openReportAside();
  system.addFile("PROG.CBL", std::string(kProgram));
  // The target may carry more text after a blank; the search still finds PROG.CBL.
  EXPECT_EQ(run("PROG.CBL /D"), std::nullopt);
  EXPECT_EQ(reads(), std::vector<std::string>{"PROG.CBL"});
  EXPECT_EQ(filesMeasured.value(), 1U);
}

TEST_F(ProcessSourceFiles, OpensFilesWhereTheSearchFoundThem) {
  openReportAside();
  // A decoy of the same name in the current directory: opening the bare name X.CBL instead of the
  // found path would read this one. The backslash in the target becomes a slash in the path
  // opened.
  system.addFile("X.CBL", "not this one\r\n");
  system.addDirectory("SRC");
  system.addFile("SRC/X.CBL", std::string(kProgram));
  EXPECT_EQ(run("SRC\\*.CBL"), std::nullopt);
  EXPECT_EQ(reads(), std::vector<std::string>{"SRC/X.CBL"});
  EXPECT_EQ(filesMeasured.value(), 1U);
}

TEST_F(ProcessSourceFiles, SearchEndsTheRunWithItsMessage) {
  struct Row {
    std::string_view name;
    std::string target;
    std::optional<Fault> fault;
    std::string_view console;
  };
  // No row opens a report, since each search ends before there are results to write. SUB exists in
  // every row, so "SUB*" does match an entry, but a directory does not count as a found file.
  const std::array rows{
      Row{"nothing matches", "*.CBL", std::nullopt, ">>>>> Tirget File not Found\n"},
      Row{"only a directory matches", "SUB*", std::nullopt, ">>>>> Tirget File not Found\n"},
      Row{"directory missing", "NODIR/*.*", std::nullopt, ">>>>> Tirget File not Found\n"},
      Row{"drive", "C:\\*.*", std::nullopt, ">>>>> Tirget File not Found\n"},
      Row{"directory unreadable", "*.*", failing(Call::OpenDirectory, EACCES, "."),
          ">>>>> error at c_getfname\n"},
      Row{"listing fails", "*.*", failing(Call::ReadDirectory, EIO, "."),
          ">>>>> error at c_getfname\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new side for each row keeps the console text and the planned faults of one row out of the
    // next.
    LoopSide side;
    side.system.addDirectory("SUB");
    if (row.fault) {
      side.system.plan(*row.fault);
    }
    // Even a failed search ends the run with Success; the message on standard output is what tells
    // the cases apart.
    EXPECT_EQ(side.run(row.target), runtime::ExitStatus::Success);
    EXPECT_EQ(side.system.standardOutput(), row.console);
    EXPECT_EQ(side.filesMeasured.value(), 0U);
    EXPECT_EQ(side.system.openDirectories(), 0U);
  }
}

TEST_F(ProcessSourceFiles, SearchErrorAfterAMeasuredFile) {
  openReportAside();
  system.addFile("A.CBL", std::string(kProgram));
  system.addFile("B.CBL", std::string(kProgram));
  // ".", "..", "OUT" and A.CBL are listed before the failing read.
  system.plan(Fault{Call::ReadDirectory, EIO, ".", 5, std::nullopt, false});
  // A search that fails midway ends the run, unlike one that merely runs out of matches, which
  // returns nullopt. A.CBL's count stands, and the message comes after its result line, hence
  // ends_with.
  EXPECT_EQ(run("*.CBL"), runtime::ExitStatus::Success);
  EXPECT_EQ(filesMeasured.value(), 1U);
  EXPECT_TRUE(system.standardOutput().ends_with(">>>>> error at c_getfname\n"));
}

TEST_F(ProcessSourceFiles, NotOpenLineIsExact) {
  struct Row {
    std::string_view name;
    std::string file;
    int error;
    std::string line;
  };
  // The name is padded to 32 characters and one more blank follows: 31 characters get two blanks,
  // 32 get one, and 40 are not cut but push the rest of the line to the right. Padding counts the
  // characters shown: the 14 bytes of the last name become 29 once five are escaped, so four
  // blanks follow. The second status character can be a raw byte, such as 0x15.
  const std::array rows{
      Row{"vanished after the search", "PROG.CBL", ENOENT,
          " >>> Terget File(PROG.CBL                         ) is not OPEN (35)-\n"},
      Row{"no permission", "PROG.CBL", EACCES,
          " >>> Terget File(PROG.CBL                         ) is not OPEN (9\x15)-\n"},
      Row{"31-character name", repeat('N', 27) + ".CBL", ENOENT,
          " >>> Terget File(" + repeat('N', 27) + ".CBL  ) is not OPEN (35)-\n"},
      Row{"32-character name", repeat('N', 28) + ".CBL", ENOENT,
          " >>> Terget File(" + repeat('N', 28) + ".CBL ) is not OPEN (35)-\n"},
      Row{"40-character name shown whole", repeat('L', 36) + ".CBL", ENOENT,
          " >>> Terget File(" + repeat('L', 36) + ".CBL ) is not OPEN (35)-\n"},
      Row{"name with a space", "MY PROG.CBL", ENOENT,
          " >>> Terget File(MY PROG.CBL                      ) is not OPEN (35)-\n"},
      Row{"control characters in the name escaped, the field padded after them",
          "A\x1B[2J\tB\xE2\x80\xAE.CBL", ENOENT,
          " >>> Terget File(A\\x1B[2J\\x09B\\xE2\\x80\\xAE.CBL    ) is not OPEN (35)-\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoopSide side;
    side.system.addFile(row.file, std::string(kProgram));
    side.system.plan(failing(Call::OpenForReading, row.error, row.file));
    // A file that cannot be opened does not end the run. It writes no results either, so the
    // report can stay unopened here.
    EXPECT_EQ(side.run("*.CBL"), std::nullopt);
    EXPECT_EQ(testing::visible(side.system.standardOutput()), testing::visible(row.line));
    EXPECT_EQ(side.filesMeasured.value(), 0U);
  }
}

TEST_F(ProcessSourceFiles, ReadFailureShowsTheNotReadLineThenReportsTheCountsSoFar) {
  openReportAside();
  // The device fails after the first 100 bytes, which hold four whole lines.
  std::string content =
      "      * FIRST COMMENT\n"
      "       PROCEDURE DIVISION.\n"
      "           MOVE A TO B.\n"
      "      * THE SECOND COMMENT\n";
  // The fault must fall exactly on a line end (22 + 27 + 24 + 27 bytes). If the texts above change
  // length, a line would be split and the expected counts would no longer hold.
  ASSERT_EQ(content.size(), 100U);
  for (int i = 0; i < 50; ++i) {
    content += "           MOVE A TO B.\n";
  }
  system.addFile("PROG.CBL", content);
  system.addFile("NEXT.CBL", std::string(kProgram));
  // Delivers 100 bytes and then fails, so the 50 further MOVE lines are not counted: ALL is 4, not
  // 54.
  system.plan(Fault{Call::Read, EIO, "PROG.CBL", 1, 100});

  EXPECT_EQ(run("*.CBL"), std::nullopt);

  // The error line comes before the failed file's own result line. Its name is blank because no
  // PROGRAM-ID was read, and NEXT.CBL then starts from fresh counts.
  EXPECT_EQ(testing::visible(system.standardOutput()),
            testing::visible(
                " >>> Terget File(PROG.CBL                         ) is not READ (9\x18)-\n"
                "PGM-ID=          ALL=      4  VALID=     2  COMMENT=     2  (COMMAND=     1)\n"
                "PGM-ID=SAMPLE    ALL=      4  VALID=     4  COMMENT=     0  (COMMAND=     1)\n"));
  // The failed file still counts, in the totals and among the measured files.
  EXPECT_EQ(filesMeasured.value(), 2U);
  // Sums of the two lines above: 4 + 4 in all, 2 + 4 valid, 2 + 0 comments and 1 + 1 commands.
  EXPECT_EQ(totals.allLines.value(), 8U);
  EXPECT_EQ(totals.validLines.value(), 6U);
  EXPECT_EQ(totals.commentLines.value(), 2U);
  EXPECT_EQ(totals.commandLines.value(), 2U);
}

// The totals take each file as its line shows it: cut to five digits first.
TEST_F(ProcessSourceFiles, TotalsAddTheCountsAsShown) {
  openReportAside();
  std::string lines;
  for (int i = 0; i < 100001; ++i) {
    lines += "\n";
  }
  system.addFile("BIG.CBL", lines);
  system.addFile("SMALL.CBL", std::string(kProgram));
  EXPECT_EQ(run("*.CBL"), std::nullopt);
  // BIG.CBL's 100001 lines are cut to 00001, and SMALL.CBL adds 4. Empty lines count as comments,
  // so that count is cut to 1 in the same way.
  EXPECT_EQ(totals.allLines.value(), 5U);
  EXPECT_EQ(totals.commentLines.value(), 1U);
}

TEST_F(ProcessSourceFiles, NotOpenLineHasSixtyNineCharacters) {
  system.addFile("PROG.CBL", std::string(kProgram));
  system.plan(failing(Call::OpenForReading, ENOENT, "PROG.CBL"));
  EXPECT_EQ(run("PROG.CBL"), std::nullopt);
  const std::string& shown = system.standardOutput();
  ASSERT_TRUE(shown.ends_with("\n"));
  // 17 characters up to the bracket, 33 for the padded name and its blank, and 19 from the closing
  // bracket to the dash; the line feed is left out.
  EXPECT_EQ(shown.size() - 1, 69U);
}

TEST_F(ProcessSourceFiles, UnopenableFileIsSkippedAndTheNextMeasured) {
  openReportAside();
  system.addFile("A.CBL", std::string(kProgram));
  system.addFile("B.CBL", std::string(kProgram));
  system.plan(failing(Call::OpenForReading, EACCES, "A.CBL"));
  EXPECT_EQ(run("*.CBL"), std::nullopt);
  EXPECT_TRUE(consoleHas(" >>> Terget File(A.CBL"));
  EXPECT_FALSE(consoleHas(" >>> Terget File(B.CBL"));
  EXPECT_EQ(reads(), std::vector<std::string>{"B.CBL"});
  EXPECT_EQ(filesMeasured.value(), 1U);
}

TEST_F(ProcessSourceFiles, EveryFileUnopenable) {
  openReportAside();
  system.addFile("A.CBL", std::string(kProgram));
  system.addFile("B.CBL", std::string(kProgram));
  system.plan(failing(Call::OpenForReading, ENOENT, "A.CBL"));
  system.plan(failing(Call::OpenForReading, ENOENT, "B.CBL"));
  EXPECT_EQ(run("*.CBL"), std::nullopt);
  EXPECT_EQ(system.standardOutput(),
            " >>> Terget File(A.CBL                            ) is not OPEN (35)-\n"
            " >>> Terget File(B.CBL                            ) is not OPEN (35)-\n");
  EXPECT_EQ(filesMeasured.value(), 0U);
  // The report was opened but stays empty, as files that could not be opened leave no lines in it.
  EXPECT_EQ(system.content("OUT/R.LTY"), "");
}

TEST_F(ProcessSourceFiles, StarDotStarMeetsItsOwnReport) {
  system.addFile("A.CBL", std::string(kProgram));
  ASSERT_EQ(openReport(output, "*.*"), std::nullopt);
  // The expectations below spell this name out, so the test stops here if the report is called
  // something else.
  ASSERT_EQ(report.name, "261221.LTY");
  // Added after the report was created, so the directory lists the report between A.CBL and B.CBL
  // and the loop has to get past it.
  system.addFile("B.CBL", std::string(kProgram));
  EXPECT_EQ(run("*.*"), std::nullopt);
  EXPECT_TRUE(
      consoleHas(" >>> Terget File(261221.LTY                       ) is not OPEN (9A)-\n"));
  // The report appears among the reads although its line says it is not open: the system did open
  // it, and the refusal with status 9A came afterwards. It is not counted as measured.
  EXPECT_EQ(reads(), (std::vector<std::string>{"A.CBL", "261221.LTY", "B.CBL"}));
  EXPECT_EQ(filesMeasured.value(), 2U);
  EXPECT_EQ(report.mode, textio::FileMode::Output) << "the report stays open";
}

TEST_F(ProcessSourceFiles, FailedCloseOfASourceIsIgnored) {
  openReportAside();
  system.addFile("A.CBL", std::string(kProgram));
  system.addFile("B.CBL", std::string(kProgram));
  system.plan(failing(Call::Close, EIO, "A.CBL"));
  // The fault hits the first file's close, so reaching B.CBL shows that the loop goes on, and
  // A.CBL is still counted.
  EXPECT_EQ(run("*.CBL"), std::nullopt);
  EXPECT_EQ(filesMeasured.value(), 2U);
  EXPECT_EQ(system.standardError(), "");
}

TEST_F(ProcessSourceFiles, ReportFailureEndsTheLoopAtOnce) {
  // The report was never opened, so writing the first file's results fails.
  system.addFile("A.CBL", std::string(kProgram));
  system.addFile("B.CBL", std::string(kProgram));
  EXPECT_EQ(run("*.CBL"), runtime::ExitStatus::FatalError);
  EXPECT_EQ(reads(), std::vector<std::string>{"A.CBL"});
  // A.CBL was read, but a file is counted only once its results are written. B.CBL is there to
  // show that the loop does not go on to it.
  EXPECT_EQ(filesMeasured.value(), 0U);
  EXPECT_TRUE(system.standardError().starts_with("\nRun time error number: "));
}

}  // namespace
}  // namespace loctaly::files
