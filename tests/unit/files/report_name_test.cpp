/*
 * Checks how a target as typed becomes the name of its report, and how that report is then opened
 * on a fake system. The tables come first: hostPath turns a name into a path or refuses it, and
 * formReportName cuts a target into parts and joins them again with .LTY. The later tests go
 * through openReport and judge one open from several sides: the returned end of the run, the error
 * text, the file's content and mode, and the descriptors left open. Faults and locks must be set
 * on the fake system before the open that is to meet them.
 */
#include "files/report_name.hpp"

#include "files/host_path.hpp"
#include "report/totals.hpp"
#include "runtime/console.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/report_side.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace loctaly::files {
namespace {

using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::repeat;

struct HostPathRow {
  std::string_view name;
  std::string_view input;
  // Empty when the name must be refused. That differs from the empty path, which is the accepted
  // result for an empty name.
  std::optional<std::string_view> path;
};

// A drive is one letter, in either case, with a colon right after it at the start. "1:X", ":X" and
// "AB:X" each miss one part of this and come back unchanged.
constexpr std::array kHostPathRows{
    HostPathRow{"plain name", "PROG.LTY", "PROG.LTY"},
    HostPathRow{"every backslash becomes a slash", "..\\SRC\\X.LTY", "../SRC/X.LTY"},
    HostPathRow{"slashes stay", "src/sub/X.LTY", "src/sub/X.LTY"},
    HostPathRow{"upper-case drive", "C:\\SRC\\AA.LTY", std::nullopt},
    HostPathRow{"lower-case drive", "c:AA.LTY", std::nullopt},
    HostPathRow{"drive alone", "Z:", std::nullopt},
    HostPathRow{"digit and colon is no drive", "1:X", "1:X"},
    HostPathRow{"colon first is no drive", ":X", ":X"},
    HostPathRow{"colon later is no drive", "AB:X", "AB:X"},
    HostPathRow{"single letter", "A", "A"},
    HostPathRow{"empty", "", ""},
};

TEST(HostPath, TranslatesSeparatorsAndRefusesDrives) {
  for (const HostPathRow& row : kHostPathRows) {
    SCOPED_TRACE(row.name);
    const std::optional<std::string> path = hostPath(row.input);
    // Stops the test when just one side has a value, because the comparison below would otherwise
    // read an empty optional.
    ASSERT_EQ(path.has_value(), row.path.has_value());
    if (row.path) {
      EXPECT_EQ(*path, *row.path);
    }
  }
}

struct NameRow {
  std::string_view name;
  std::string_view target;
  std::string_view directoryPart;
  std::string_view namePart;
  // The name part up to its first star or dot, so "CD.E.F" gives "CD" and "AB*CD.CBL" gives "AB".
  // The date takes its place when the name part begins with a star.
  std::string_view baseName;
  // Directory part, base name and ".LTY" joined. Backslashes and drives are still in it, since
  // hostPath has no part in this step.
  std::string_view reportName;
};

// The date of these rows is 21 December 2026.
constexpr std::array kNameRows{
    NameRow{"prefix pattern", "C:\\SRC\\AA*.*", "C:\\SRC\\", "AA*.*", "AA", "C:\\SRC\\AA.LTY"},
    NameRow{"star name gives the date", "C:\\SRC\\*.*", "C:\\SRC\\", "*.*", "261221",
            "C:\\SRC\\261221.LTY"},
    NameRow{"star name without directory", "*.CBL", "", "*.CBL", "261221", "261221.LTY"},
    NameRow{"plain name", "PROG.CBL", "", "PROG.CBL", "PROG", "PROG.LTY"},
    NameRow{"relative directory", "..\\SRC\\X*", "..\\SRC\\", "X*", "X", "..\\SRC\\X.LTY"},
    NameRow{"first dot ends the name", "A:B\\CD.E.F", "A:B\\", "CD.E.F", "CD", "A:B\\CD.LTY"},
    NameRow{"colon ends the directory", "C:*.CBL", "C:", "*.CBL", "261221", "C:261221.LTY"},
    NameRow{"slash ends the directory", "SRC/A*.CBL", "SRC/", "A*.CBL", "A", "SRC/A.LTY"},
    NameRow{"question mark stays", "?X.CBL", "", "?X.CBL", "?X", "?X.LTY"},
    NameRow{"leading dot leaves no name", ".CBL", "", ".CBL", "", ".LTY"},
    NameRow{"slash paths with date", "src/sub/*.*", "src/sub/", "*.*", "261221",
            "src/sub/261221.LTY"},
    NameRow{"absolute slash path", "/tmp/AA*.*", "/tmp/", "AA*.*", "AA", "/tmp/AA.LTY"},
    NameRow{"last of mixed separators", "a\\b/c:d.e", "a\\b/c:", "d.e", "d", "a\\b/c:d.LTY"},
    NameRow{"star later in the name", "AB*CD.CBL", "", "AB*CD.CBL", "AB", "AB.LTY"},
    NameRow{"name without extension", "PROG", "", "PROG", "PROG", "PROG.LTY"},
    NameRow{"directory without name", "SRC\\", "SRC\\", "", "", "SRC\\.LTY"},
    NameRow{"only the first word counts", "PROG.CBL   /D", "", "PROG.CBL", "PROG", "PROG.LTY"},
    NameRow{"space-filled target field", "AA*.*                    ", "", "AA*.*", "AA", "AA.LTY"},
};

TEST(FormReportName, FollowsTheNamingRules) {
  for (const NameRow& row : kNameRows) {
    SCOPED_TRACE(row.name);
    // The date comes in through a callable, so the rows can rely on 261221 without a clock.
    const ReportNameParts parts =
        formReportName(row.target, [] { return runtime::DateText("261221"); });
    EXPECT_EQ(parts.directoryPart, row.directoryPart);
    EXPECT_EQ(parts.namePart, row.namePart);
    EXPECT_EQ(parts.baseName, row.baseName);
    EXPECT_EQ(parts.reportName, row.reportName);
  }
}

TEST(FormReportName, ReadsTheDateOnlyForAStarName) {
  struct Row {
    std::string_view target;
    int dateReads;
  };
  // The star has to be the first character: "?*.CBL" keeps "?" as its base name, and ".*" ends at
  // the dot with an empty one, so neither asks for the date.
  constexpr std::array rows{Row{"*.*", 1},    Row{"SRC\\*", 1},   Row{"AA*.*", 0},
                            Row{"?*.CBL", 0}, Row{"PROG.CBL", 0}, Row{".*", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    int reads = 0;
    (void)formReportName(row.target, [&reads] {
      ++reads;
      return runtime::DateText("261221");
    });
    EXPECT_EQ(reads, row.dateReads);
  }
}

TEST(FormReportName, KeepsLongNamesWhole) {
  const std::string directory = repeat('D', 30) + "/";
  const std::string name = repeat('N', 19);
  // The name does not begin with a star, so the date source is not called and may be null.
  const ReportNameParts parts = formReportName(directory + name + "*.CBL", nullptr);
  EXPECT_EQ(parts.reportName, directory + name + ".LTY");
  // 30 letters, the slash, 19 letters and the four characters of ".LTY" make 54. Nothing is cut to
  // a fixed field width.
  EXPECT_EQ(parts.reportName.size(), 54U);
}

/// The report's side of a run on the fake system, opening the report for a target.
struct ReportRun : testing::ReportSide {
  // Keeps the result while the console is flushed, so that text still held there has reached the
  // fake system when a test compares the output.
  runtime::RunEnd open(std::string_view target) {
    auto end = openReport(output, target);
    console.flush();
    return end;
  }
};

/// A fault on `call` for `path` (any path when empty), from its first call on.
Fault failing(Call call, int error, std::string path = {}) {
  // The 1 is the number of the first call that fails, so the very first matching call already
  // does.
  Fault fault{call, error, std::move(path), 1, std::nullopt, false};
  return fault;
}

TEST(OpenReport, CreatesTheReportNamedAfterTheTarget) {
  ReportRun run;
  // The directory must be there first: opening a report does not create it, as the "directory does
  // not exist" row below shows.
  run.system.addDirectory("SRC");
  EXPECT_EQ(run.open("SRC\\*.*"), std::nullopt);
  // Both steps show in the name: the star has become the date, and the backslash of the target a
  // slash.
  EXPECT_EQ(run.report.name, "SRC/261221.LTY");
  EXPECT_EQ(run.report.mode, textio::FileMode::Output);
  EXPECT_TRUE(run.system.exists("SRC/261221.LTY"));
  EXPECT_EQ(run.system.standardError(), "");
}

TEST(OpenReport, ReplacesAnExistingReport) {
  ReportRun run;
  run.system.addFile("PROG.LTY", "an older report\r\n");
  EXPECT_EQ(run.open("PROG.CBL"), std::nullopt);
  EXPECT_EQ(run.report.mode, textio::FileMode::Output);
  // The open alone empties the old report, before a record is written.
  EXPECT_EQ(run.system.content("PROG.LTY"), "");
}

TEST(OpenReport, FailedOpenIsAFatalError) {
  struct Row {
    std::string_view name;
    std::string target;
    // Empty for the rows whose target is enough to make the open fail.
    std::optional<Fault> fault;
    // Kept as text because the message shows the number with its leading zeros.
    std::string_view number;
  };
  const std::array rows{
      Row{"directory does not exist", "NODIR\\*.*", std::nullopt, "009"},
      Row{"name too long", "PROG.CBL", failing(Call::OpenForWriting, ENAMETOOLONG), "004"},
      Row{"drive", "C:\\SRC\\AA*.*", std::nullopt, "005"},
      Row{"lower-case drive", "d:*.*", std::nullopt, "005"},
      Row{"too many open files", "PROG.CBL", failing(Call::OpenForWriting, EMFILE), "014"},
      Row{"no permission", "PROG.CBL", failing(Call::OpenForWriting, EACCES), "021"},
      Row{"read-only file system", "PROG.CBL", failing(Call::OpenForWriting, EROFS), "030"},
      Row{"no such device", "PROG.CBL", failing(Call::OpenForWriting, ENXIO), "033"},
      Row{"I/O error", "PROG.CBL", failing(Call::OpenForWriting, EIO), "024"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new system for each row keeps the fault and the error text of one row out of the next.
    ReportRun run;
    if (row.fault) {
      run.system.plan(*row.fault);
    }
    EXPECT_EQ(run.open(row.target), runtime::ExitStatus::FatalError);
    EXPECT_EQ(run.system.standardError(),
              "\nRun time error number: " + std::string(row.number) + " \n");
    EXPECT_EQ(run.system.standardOutput(), "");
    EXPECT_NE(run.report.mode, textio::FileMode::Output);
    // A failed open must not leave a descriptor behind, at whatever step it failed.
    EXPECT_EQ(run.system.openDescriptors(), 0U);
  }
}

TEST(OpenReport, DriveIsRefusedWithoutOpening) {
  ReportRun run;
  EXPECT_EQ(run.open("C:*.CBL"), runtime::ExitStatus::FatalError);
  EXPECT_TRUE(run.system.openLog().empty());
  // To a POSIX system this would be an ordinary file name, so without the refusal a file with a
  // colon in its name would appear.
  EXPECT_FALSE(run.system.exists("C:261221.LTY"));
}

TEST(OpenReport, ReportHeldByAnotherIsLeftUntouched) {
  struct Row {
    std::string_view name;
    std::string_view content;
    bool writable;
    bool lockedByOther;
    std::string_view number;
  };
  // Both obstacles belong to the file itself, so no fault is planned. Each has its own number,
  // which tells a lock from a missing permission.
  constexpr std::array rows{
      Row{"locked by another process", "kept\r\n", true, true, "065"},
      Row{"nobody may write it", "kept\r\n", false, false, "021"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReportRun run;
    run.system.addFile("PROG.LTY", std::string(row.content), row.writable);
    if (row.lockedByOther) {
      run.system.lockByOtherProcess("PROG.LTY", true);
    }
    EXPECT_EQ(run.open("PROG.CBL"), runtime::ExitStatus::FatalError);
    EXPECT_EQ(run.system.standardError(),
              "\nRun time error number: " + std::string(row.number) + " \n");
    // The old content must survive the refusal, so the file may be emptied only once the open is
    // sure to succeed.
    EXPECT_EQ(run.system.content("PROG.LTY"), row.content);
  }
}

}  // namespace
}  // namespace loctaly::files
