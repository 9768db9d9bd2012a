// Whole runs of loctaly-scan in-process, on real trees, with faults and delays put in through the
// platform seam: what reaches the output and standard error, and the exit status.
#include "scan/measure/file_measurer.hpp"
#include "scan/cli/scan_run.hpp"

#include "platform/posix_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "support/bytes.hpp"
#include "support/faulty_output_system.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"
#include "unit/scan/scan_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyOutputSystem;
using testing::FaultyReadSystem;
using testing::FaultyTreeSystem;
using testing::OutputCall;
using testing::OutputFault;
using testing::TempDir;
using testing::TreeCall;
using testing::WorkingDirectory;
using testing::writeFile;
using testing::program;
using testing::RunResult;
using testing::Scan;

constexpr std::string_view kCsvHeader =
    "path,kind,program_id,files,programs,copybooks,lines,code,comment,blank,statements,"
    "procedure_code,procedure_comment,bytes,format,encoding,fixed,free,mixed,duplicates,"
    "duplicate_of\n";


// The CSV row of a file made by program().
std::string programRow(std::string_view path, std::string_view name) {
  return std::string(path) + ",program," + std::string(name) + ",1,1,0,5,4,1,0,2,2,1," +
         std::to_string(program(name).size()) + ",fixed,ascii,1,0,0,0,\n";
}



std::set<std::string> entriesOf(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A run with `-j jobs` whose every file open waits up to `most` microseconds, drawn from `seed`,
// so that files come back from the workers in another order each time.
RunResult runWithDelays(const std::string& jobs, unsigned seed, int most,
                        std::vector<std::string> arguments) {
  Scan scan;
  std::mt19937 random(seed);
  std::mutex randomMutex;
  scan.tree.delay(TreeCall::OpenFile, [&](std::string_view) {
    const std::lock_guard lock(randomMutex);
    return std::chrono::microseconds(std::uniform_int_distribution<int>(0, most)(random));
  });
  arguments.push_back("--jobs=" + jobs);
  return scan.run(arguments);
}

class ScanRun : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir.path() / "a.cbl", program("A"));
    writeFile(dir.path() / "b.cbl", program("B"));
    writeFile(dir.path() / "sub/c.cbl", program("C"));
    writeFile(dir.path() / "z.cpy", kCopybook);
  }

  static constexpr std::string_view kCopybook = "       01  REC PIC X.\n";
  static constexpr std::string_view kCopybookRow =
      "z.cpy,copybook,,1,0,1,1,1,0,0,0,0,0,22,fixed,ascii,1,0,0,0,\n";

  TempDir dir;
  WorkingDirectory inside{dir.path()};
};

// Every input that cannot be measured gives one line on standard error and a JSON error, is no
// row and counts in no total; the rest is measured and the run ends with 1.
TEST_F(ScanRun, InputsThatCannotBeMeasuredAreErrorsAndCountNowhere) {
  const fs::path b = dir.path() / "b.cbl";
  struct Row {
    std::string_view name;
    std::function<void(Scan&)> plan;
    std::string_view lostPath;
    std::string_view reason;
    std::string rows;
    std::string totals;
  };
  const std::string aRow = programRow("a.cbl", "A");
  const std::string bRow = programRow("b.cbl", "B");
  const std::string cRow = programRow("sub/c.cbl", "C");
  const std::string twoPrograms = ",total,,3,2,1,11,9,2,0,4,4,2,";
  const std::size_t programBytes = program("A").size();
  const std::string withoutOne =
      twoPrograms + std::to_string(2 * programBytes + 22) + ",,,3,0,0,0,\n";
  const std::vector<Row> rows = {
      {"a file without read permission",
       [](Scan& scan) { scan.tree.fail(TreeCall::OpenFile, "b.cbl", EACCES); }, "b.cbl",
       "Permission denied", aRow + cRow, withoutOne},
      {"a directory without read permission",
       [](Scan& scan) { scan.tree.fail(TreeCall::OpenDirectory, "sub", EACCES); }, "sub",
       "Permission denied", aRow + bRow, withoutOne},
      {"a directory whose listing fails",
       [](Scan& scan) { scan.tree.fail(TreeCall::ListDirectory, "sub", EIO); }, "sub",
       "Input/output error", aRow + bRow, withoutOne},
      {"a file whose status cannot be taken once open",
       [](Scan& scan) { scan.tree.fail(TreeCall::StatOpen, "b.cbl", EIO); }, "b.cbl",
       "Input/output error", aRow + cRow, withoutOne},
      {"a file removed between the listing and the open",
       [b](Scan& scan) {
         scan.tree.delay(TreeCall::OpenFile, [b](std::string_view name) {
           if (name == "b.cbl") {
             fs::remove(b);
           }
           return std::chrono::microseconds(0);
         });
       },
       "b.cbl", "No such file or directory", aRow + cRow, withoutOne},
      {"a read that fails after 30 bytes",
       [](Scan& scan) { scan.reads.failAfter("b.cbl", 30, EIO); }, "b.cbl", "Input/output error",
       aRow + cRow, withoutOne},
      {"a read that fails at once", [](Scan& scan) { scan.reads.failAfter("c.cbl", 0, EIO); },
       "sub/c.cbl", "Input/output error", aRow + bRow, withoutOne},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string("-j ") + jobs);
      writeFile(b, program("B"));
      Scan csv;
      row.plan(csv);
      const RunResult run = csv.run({"-f", "csv", "-j", jobs});
      EXPECT_EQ(run.end.status, 1);
      EXPECT_FALSE(run.end.brokenPipe);
      EXPECT_EQ(run.out,
                std::string(kCsvHeader) + row.rows + std::string(kCopybookRow) + row.totals);
      EXPECT_EQ(run.err, "loctaly-scan: " + std::string(row.lostPath) + ": " +
                             std::string(row.reason) + "\n");

      writeFile(b, program("B"));
      Scan json;
      row.plan(json);
      const RunResult document = json.run({"--format=json", "-j", jobs});
      EXPECT_EQ(document.end.status, 1);
      const nlohmann::json parsed = nlohmann::json::parse(document.out);
      ASSERT_EQ(parsed["errors"].size(), 1U);
      EXPECT_EQ(parsed["errors"][0]["path"], std::string(row.lostPath));
      EXPECT_EQ(parsed["errors"][0]["reason"], std::string(row.reason));
      EXPECT_EQ(parsed["files"].size(), 3U);
      for (const auto& file : parsed["files"]) {
        EXPECT_NE(file["path"], std::string(row.lostPath));
      }
      EXPECT_EQ(parsed["totals"]["files"], 3);
      EXPECT_EQ(parsed["totals"]["lines"], 11);
    }
  }
}

// A file cut short after it was opened and its size taken: what is left is measured, as a reader
// at that moment finds it, and that is no error.
TEST_F(ScanRun, AFileThatShrinksWhileReadIsMeasuredAsFarAsItGoes) {
  const fs::path b = dir.path() / "b.cbl";
  // The cut falls inside the comment line, just after its '*'.
  const std::size_t kept = program("B").find("      * NOTE") + 8;
  Scan scan;
  scan.reads.beforeFirstRead("b.cbl", [b, kept] { fs::resize_file(b, kept); });
  const RunResult run = scan.run({"-f", "json", "-j", "2"});
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(run.err, "");
  const nlohmann::json parsed = nlohmann::json::parse(run.out);
  ASSERT_EQ(parsed["files"].size(), 4U);
  const nlohmann::json& shrunk = parsed["files"][1];
  EXPECT_EQ(shrunk["path"], "b.cbl");
  // PROGRAM-ID, PROCEDURE DIVISION, MOVE and what is left of the comment line; no STOP.
  EXPECT_EQ(shrunk["lines"], 4);
  EXPECT_EQ(shrunk["code"], 3);
  EXPECT_EQ(shrunk["comment"], 1);
  EXPECT_EQ(shrunk["statements"], 1);
  EXPECT_EQ(shrunk["procedure_code"], 1);
  EXPECT_EQ(shrunk["procedure_comment"], 1);
  EXPECT_EQ(parsed["totals"]["lines"], 5 + 4 + 5 + 1);
}

// A file is read to its end for its digest, past the 0x1A that ends its measurement: a read that
// fails there loses the file as one that fails earlier does.
TEST_F(ScanRun, AReadThatFailsPastTheMeasurementLosesTheFile) {
  writeFile(dir.path() / "b.cbl", "       MOVE A TO B.\n\x1a" + std::string(100000, 'x'));
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    Scan scan;
    scan.reads.failAfter("b.cbl", 80000, EIO);
    const RunResult run = scan.run({"-f", "csv", "-j", jobs});
    EXPECT_EQ(run.end.status, 1);
    EXPECT_EQ(run.err, "loctaly-scan: b.cbl: Input/output error\n");
    EXPECT_EQ(run.out.find("b.cbl"), std::string::npos);
  }
}

// Duplicates across directories, found the same way whatever the job count and the order in
// which files happen to be read: empty files, files that differ only after a 0x1A (which ends
// their measurement, not their bytes) or only in their last byte, and a file that differs
// from all in a later directory.
TEST_F(ScanRun, EveryJobCountNamesTheSameDuplicates) {
  const std::string tail(5000, 'T');
  for (int d = 0; d < 4; ++d) {
    const fs::path in = dir.path() / ("dup" + std::to_string(d));
    writeFile(in / "copy.cbl", program("A"));
    writeFile(in / "empty.cpy", "");
    writeFile(in / "eof.cbl", program("E") + "\x1a" + std::to_string(d % 2));
    writeFile(in / "last.cbl", tail + std::to_string(d % 3));
    writeFile(in / "own.cbl", program("O" + std::to_string(d)));
  }
  const auto runWith = [](const std::string& jobs, unsigned seed,
                          const std::vector<std::string>& arguments) {
    return runWithDelays(jobs, seed, 800, arguments);
  };
  const RunResult one = runWith("1", 1, {"-f", "json"});
  ASSERT_EQ(one.end.status, 0);
  const nlohmann::json all = nlohmann::json::parse(one.out);
  std::map<std::string, std::string> found;
  for (const auto& file : all["files"]) {
    if (!file["duplicate_of"].is_null()) {
      found[file["path"]] = file["duplicate_of"];
    }
  }
  const std::map<std::string, std::string> expected = {
      {"dup0/copy.cbl", "a.cbl"},           {"dup1/copy.cbl", "a.cbl"},
      {"dup2/copy.cbl", "a.cbl"},           {"dup3/copy.cbl", "a.cbl"},
      {"dup1/empty.cpy", "dup0/empty.cpy"}, {"dup2/empty.cpy", "dup0/empty.cpy"},
      {"dup3/empty.cpy", "dup0/empty.cpy"}, {"dup2/eof.cbl", "dup0/eof.cbl"},
      {"dup3/eof.cbl", "dup1/eof.cbl"},     {"dup3/last.cbl", "dup0/last.cbl"},
  };
  EXPECT_EQ(found, expected);
  for (const auto& [jobs, seed] :
       std::vector<std::pair<std::string, unsigned>>{{"4", 2}, {"15", 3}, {"15", 4}}) {
    SCOPED_TRACE("-j " + jobs);
    const RunResult many = runWith(jobs, seed, {"-f", "json"});
    EXPECT_EQ(many.end.status, 0);
    EXPECT_EQ(many.out, one.out);
  }
  // With --unique the totals count each content once; the rows are those of a plain run.
  const RunResult unique = runWith("15", 5, {"-f", "json", "--unique"});
  const nlohmann::json once = nlohmann::json::parse(unique.out);
  EXPECT_EQ(once["files"], all["files"]);
  EXPECT_EQ(all["totals"]["files"], 4 + 4 * 5);
  EXPECT_EQ(once["totals"]["files"], 4 + 4 * 5 - 10);
  const std::size_t copyBytes = program("A").size();
  EXPECT_EQ(all["totals"]["bytes"].get<std::size_t>() - once["totals"]["bytes"].get<std::size_t>(),
            4 * copyBytes + 2 * (program("E").size() + 2) + (tail.size() + 1));
}

// A tree where every file has twins, in its own directory and in others, all contents of one
// size: the workers compare files as they measure them, in whatever order they come, and the
// rows name the same first files for every job count, byte for byte.
TEST_F(ScanRun, EveryJobCountNamesTheSameTwins) {
  constexpr int kContents = 20;
  const auto contentOf = [](int i) { return std::string(3000, 'T') + static_cast<char>('a' + i); };
  for (int d = 0; d < 3; ++d) {
    for (int i = 0; i < kContents; ++i) {
      const fs::path in = dir.path() / ("t" + std::to_string(d));
      writeFile(in / ("f" + std::to_string(i) + ".cbl"), contentOf(i));
      writeFile(in / ("f" + std::to_string(i) + "b.cbl"), contentOf(i));
    }
  }
  const auto runWith = [](const std::string& jobs, unsigned seed,
                          const std::vector<std::string>& arguments) {
    return runWithDelays(jobs, seed, 600, arguments);
  };
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"t0", "t1", "t2", "-f", "json"},
                                             {"t0", "t1", "t2", "-f", "csv", "--unique"}}) {
    SCOPED_TRACE(arguments.back());
    const RunResult one = runWith("1", 1, arguments);
    ASSERT_EQ(one.end.status, 0);
    if (arguments.back() == "json") {
      const nlohmann::json all = nlohmann::json::parse(one.out);
      std::size_t duplicates = 0;
      for (const auto& file : all["files"]) {
        const std::string path = file["path"];
        const std::string name = path.substr(path.find('/') + 1);
        const std::string first = "t0/" + name.substr(0, name.find_first_of("b.")) + ".cbl";
        if (path == first) {
          EXPECT_TRUE(file["duplicate_of"].is_null()) << path;
        } else {
          EXPECT_EQ(file["duplicate_of"], first) << path;
          ++duplicates;
        }
      }
      EXPECT_EQ(duplicates, std::size_t{3 * 2 * kContents - kContents});
    }
    for (const auto& [jobs, seed] :
         std::vector<std::pair<std::string, unsigned>>{{"15", 2}, {"15", 3}, {"4", 4}}) {
      SCOPED_TRACE("-j " + jobs);
      const RunResult many = runWith(jobs, seed, arguments);
      EXPECT_EQ(many.end.status, 0);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
    }
  }
}

// A row lists at most so many copy statements, so that what a row holds does not grow with its
// file; the rest are counted, and said on standard error, and the row keeps every figure.
TEST_F(ScanRun, AFileOfEndlessCopiesListsTheFirstAndSaysSo) {
  std::string copies;
  for (std::size_t i = 0; i < scan::kMostCopiesListed + 5; ++i) {
    copies += "           COPY C" + std::to_string(i) + ".\n";
  }
  writeFile(dir.path() / "many.cpy", copies);
  Scan scan;
  const RunResult run = scan.run({"-f", "json", "many.cpy"});
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(run.err, "loctaly-scan: many.cpy: 5 copy statements past the first 10000 not listed\n");
  const nlohmann::json parsed = nlohmann::json::parse(run.out);
  const nlohmann::json& listed = parsed["files"][0]["copies"];
  ASSERT_EQ(listed.size(), scan::kMostCopiesListed);
  EXPECT_EQ(listed.back()["name"], "C9999");
  EXPECT_EQ(parsed["files"][0]["lines"], scan::kMostCopiesListed + 5);
}

// The list of a row is capped, its resolution never: a copybook named only past the listed
// statements, or both before and after the cap, is used all the same.
TEST_F(ScanRun, CopybooksNamedPastTheListAreResolved) {
  std::string copies = "       PROCEDURE DIVISION.\n";
  copies += "           COPY EARLY.\n";
  for (std::size_t i = 0; i < scan::kMostCopiesListed + 5; ++i) {
    copies += "           COPY C" + std::to_string(i % 7) + ".\n";
  }
  copies += "           COPY LATE.\n           COPY EARLY.\n";
  writeFile(dir.path() / "a/many.cbl", copies);
  writeFile(dir.path() / "a/late.cpy", "      * LATE\n");
  writeFile(dir.path() / "a/early.cpy", "      * EARLY\n");
  writeFile(dir.path() / "a/idle.cpy", "      * IDLE\n");
  Scan scan;
  const RunResult run = scan.run({"--by=copybook", "-f", "csv", "a"});
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(run.err,
            "loctaly-scan: a/many.cbl: 8 copy statements past the first 10000 not listed\n");
  for (const std::string_view expected :
       {"EARLY,,found,a/early.cpy,", "LATE,,found,a/late.cpy,", "IDLE,,unused,a/idle.cpy,"}) {
    EXPECT_NE(run.out.find(std::string("\n") + std::string(expected)), std::string::npos)
        << expected << " in\n" << run.out;
  }
}

// Grouped by copybook, the rows come once the walk is over, sorted as asked, and the errors as
// they come.
TEST_F(ScanRun, CopybookRowsFollowTheWholeWalk) {
  writeFile(dir.path() / "sub/y.cpy", "      * NOTHING\n");
  Scan scan;
  scan.tree.fail(TreeCall::OpenFile, "b.cbl", EACCES);
  const RunResult run = scan.run({"--by=copybook", "-f", "csv", "--sort=code", "-j", "3"});
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(run.err, "loctaly-scan: b.cbl: Permission denied\n");
  EXPECT_EQ(run.out,
            "name,library,status,path,copybooks,found,missing,unused,ambiguous,system,procedure,"
            "copied_by,programs,lines,code,comment,blank,statements,procedure_code,"
            "procedure_comment,procedure_statements,bytes,others,note\n"
            "Z,,unused,z.cpy,1,0,0,1,0,0,0,0,0,1,1,0,0,0,0,0,0,22,,\n"
            "Y,,unused,sub/y.cpy,1,0,0,1,0,0,0,0,0,1,0,1,0,0,0,0,0,16,,\n"
            ",,total,,2,0,0,2,0,0,0,0,0,2,1,1,0,0,0,0,0,38,,\n");
}

// The rules for an existing -o file, as a run tells them: one line naming the file (or, when
// the temporary cannot be made, its directory), status 2 and the file as it was; --force for a
// read-only one; an owner that cannot be kept is a warning on a run that succeeds.
TEST_F(ScanRun, RulesForAnExistingOutputFile) {
  writeFile(dir.path() / "ro.csv", "OLD\n");
  fs::permissions(dir.path() / "ro.csv", fs::perms::owner_read);
  writeFile(dir.path() / "linked.csv", "OLD\n");
  fs::create_hard_link(dir.path() / "linked.csv", dir.path() / "other.csv");
  fs::create_directory(dir.path() / "locked");
  fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Row {
    std::string_view name;
    std::vector<std::string> arguments;
    int status;
    std::string_view err;
  };
  const std::vector<Row> rows = {
      {"a read-only file",
       {"-f", "csv", "-o", "ro.csv", "b.cbl"},
       2,
       "loctaly-scan: ro.csv: is read-only (--force replaces it)\n"},
      {"a hard-linked file",
       {"-f", "csv", "-o", "linked.csv", "b.cbl"},
       2,
       "loctaly-scan: linked.csv: has other hard links, which replacing it would leave with the "
       "old content\n"},
      {"a directory where no temporary can be made",
       {"-f", "csv", "-o", "locked/x.csv", "b.cbl"},
       2,
       "loctaly-scan: locked/: Permission denied\n"},
      {"a read-only file with --force", {"-f", "csv", "--force", "-o", "ro.csv", "b.cbl"}, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.name.starts_with("a directory") && ::geteuid() == 0) {
      continue;  // permissions do not hold root back
    }
    Scan scan;
    const RunResult run = scan.run(row.arguments);
    EXPECT_EQ(run.end.status, row.status);
    EXPECT_EQ(run.err, row.err);
  }
  EXPECT_EQ(testing::readFileBytes(dir.path() / "linked.csv"), "OLD\n");
  EXPECT_TRUE(testing::readFileBytes(dir.path() / "ro.csv").starts_with("path,"));
  writeFile(dir.path() / "mine.csv", "OLD\n");
  Scan owned;
  owned.output.plan(OutputFault{OutputCall::SetOwner, EPERM});
  const RunResult kept = owned.run({"-f", "csv", "-o", "mine.csv", "b.cbl"});
  EXPECT_EQ(kept.end.status, 0);
  EXPECT_EQ(kept.err, "loctaly-scan: mine.csv: owner and group not kept: Operation not permitted\n");
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

// Output that cannot be written: a reader that went away ends the run quietly; a full device
// is one line and status 2; a full device under -o leaves the old file as it was and no
// temporary beside it.
TEST_F(ScanRun, OutputThatCannotBeWritten) {
  // Enough rows to fill the output buffer many times, so that a failure comes mid-run too.
  for (int i = 0; i < 600; ++i) {
    writeFile(dir.path() / "many" / ("m" + std::to_string(1000 + i) + ".cbl"), program("M"));
  }
  writeFile(dir.path() / "out.csv", "OLD\n");
  const std::set<std::string> before = entriesOf(dir.path());
  struct Row {
    std::string_view name;
    std::vector<std::string> arguments;
    OutputFault fault;
    ScanEnd end;
    std::string err;
  };
  const char* const chosenTemporary = std::getenv("TMPDIR");  // NOLINT(concurrency-mt-unsafe)
  const std::string temporary =
      chosenTemporary != nullptr && chosenTemporary[0] != '\0' ? chosenTemporary : "/tmp";
  const std::vector<Row> rows = {
      {"standard output closed before the first byte",
       {"--verbs", "-f", "csv"},
       {OutputCall::Write, EPIPE},
       {2, true},
       ""},
      {"standard output closed mid-run",
       {"--verbs", "-f", "csv"},
       {OutputCall::Write, EPIPE, 1, 0, std::size_t{70000}},
       {2, true},
       ""},
      {"standard output on a full device",
       {"--verbs", "-f", "csv"},
       {OutputCall::Write, ENOSPC, 1, 0, std::size_t{70000}},
       {2, false},
       "loctaly-scan: standard output: No space left on device\n"},
      {"-o on a full device at the end",
       {"-f", "csv", "-o", "out.csv", "sub"},
       {OutputCall::Write, ENOSPC, 1, 0, std::size_t{100}},
       {2, false},
       "loctaly-scan: out.csv: No space left on device\n"},
      {"-o on a full device mid-run",
       {"--verbs", "-f", "csv", "-o", "out.csv"},
       {OutputCall::Write, ENOSPC, 1, 0, std::size_t{70000}},
       {2, false},
       "loctaly-scan: out.csv: No space left on device\n"},
      {"-o whose device fails the first write",
       {"-f", "json", "-o", "out.csv"},
       {OutputCall::Write, EIO},
       {2, false},
       "loctaly-scan: out.csv: Input/output error\n"},
      // The rows a sort holds back are part of the output: without them there is none.
      {"--sort with no room for the rows it holds",
       {"--sort=lines", "-f", "csv", "-o", "out.csv"},
       {OutputCall::CreateUnnamedFile, ENOSPC},
       {2, false},
       "loctaly-scan: /tmp: No space left on device (the rows held for --sort)\n"},
      {"--sort whose held rows cannot be read back",
       {"--sort=code", "--by=directory", "-f", "json", "-o", "out.csv"},
       {OutputCall::ReadAt, EIO, 2},
       {2, false},
       "loctaly-scan: " + temporary + ": Input/output error (the rows held for --sort)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scan scan;
    scan.output.plan(row.fault);
    const RunResult run = scan.run(row.arguments);
    EXPECT_EQ(run.end.status, row.end.status);
    EXPECT_EQ(run.end.brokenPipe, row.end.brokenPipe);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(testing::readFileBytes(dir.path() / "out.csv"), "OLD\n");
    EXPECT_EQ(entriesOf(dir.path()), before);
  }
}

// The same tree, faults and all, with each file's open delayed at random: every -j gives the
// bytes of -j 1, on standard output and standard error.
struct JobsForm {
  const char* name;
  std::vector<std::string> arguments;
};

class ScanRunJobs : public ScanRun, public ::testing::WithParamInterface<JobsForm> {
 protected:
  void makeTree() {
    for (int d = 0; d < 6; ++d) {
      const fs::path directory = dir.path() / ("d" + std::to_string(d)) / (d % 2 == 0 ? "in" : "");
      for (int f = 0; f < 20; ++f) {
        std::string content = program("P" + std::to_string(d) + std::to_string(f));
        // Sizes and counts differ from file to file, so that a row out of place shows.
        for (int extra = 0; extra < (d * 7 + f * 3) % 11; ++extra) {
          content += extra % 3 == 0 ? "      * MORE\n" : "           ADD 1 TO N.\n";
        }
        writeFile(directory / ("f" + std::to_string(f) + ".cbl"), content);
      }
    }
  }

  RunResult runWith(const std::string& jobs, unsigned seed) {
    Scan scan;
    scan.tree.fail(TreeCall::OpenFile, "f7.cbl", EACCES);
    scan.tree.fail(TreeCall::OpenDirectory, "d3", EACCES);
    scan.reads.failAfter("f12.cbl", 40, EIO);
    std::mt19937 random(seed);
    std::mutex randomMutex;
    scan.tree.delay(TreeCall::OpenFile, [&](std::string_view) {
      const std::lock_guard lock(randomMutex);
      return std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random));
    });
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.push_back("--jobs=" + jobs);
    return scan.run(arguments);
  }
};

TEST_P(ScanRunJobs, EveryJobCountGivesTheBytesOfOne) {
  makeTree();
  const RunResult one = runWith("1", 1);
  EXPECT_EQ(one.end.status, 1);
  // f7 and f12 in each of the five directories reached, and d3.
  EXPECT_EQ(std::count(one.err.begin(), one.err.end(), '\n'), 2 * 5 + 1);
  for (const auto& [jobs, seed] :
       std::vector<std::pair<std::string, unsigned>>{{"2", 2}, {"4", 3}, {"15", 4}, {"15", 5}}) {
    SCOPED_TRACE("-j " + jobs);
    const RunResult many = runWith(jobs, seed);
    EXPECT_EQ(many.end.status, one.end.status);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ScanRunJobs,
    ::testing::Values(JobsForm{"CsvWithVerbs", {"-f", "csv", "--verbs"}},
                      JobsForm{"Json", {"--format=json"}},
                      JobsForm{"TableByDirectory", {"--by=directory"}},
                      JobsForm{"CopybooksJson", {"--by=copybook", "-f", "json"}},
                      JobsForm{"MarkdownSortedByLines", {"--sort=lines", "-f", "markdown"}},
                      JobsForm{"HtmlSortedByCode", {"-f", "html", "--sort=code", "--verbs"}}),
    [](const ::testing::TestParamInfo<JobsForm>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loctaly::scan
