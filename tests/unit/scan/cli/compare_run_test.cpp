// Whole runs of --compare in-process, on real trees, with faults put in through the platform
// seam: what reaches the output and standard error, the exit status, and what is left of -o.
#include "platform/posix_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "scan/cli/scan_run.hpp"
#include "support/faulty_output_system.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"
#include "unit/scan/scan_runs.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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
    "path,status,files_before,files_after,files_change,lines_before,lines_after,lines_change,"
    "code_before,code_after,code_change,comment_before,comment_after,comment_change,"
    "statements_before,statements_after,statements_change,bytes_before,bytes_after,bytes_change,"
    "verbs\n";

constexpr std::string_view kAddLine = "           ADD 1 TO N.\n";
constexpr std::string_view kCopybook = "       01  REC PIC X.\n";



std::set<std::string> entriesOf(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    names.insert(entry.path().lexically_relative(directory).string());
  }
  return names;
}

// Two releases of a tree: one program the same, one changed (a statement added), one added, a
// copybook removed, and a text file, not selected, changed too.
class CompareRun : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir.path() / "old/a.cbl", program("A"));
    writeFile(dir.path() / "old/gone.cpy", kCopybook);
    writeFile(dir.path() / "old/sub/c.cbl", program("C"));
    writeFile(dir.path() / "old/notes.txt", "one\n");
    writeFile(dir.path() / "new/a.cbl", program("A"));
    writeFile(dir.path() / "new/added.cbl", program("D"));
    writeFile(dir.path() / "new/sub/c.cbl", program("C") + std::string(kAddLine));
    writeFile(dir.path() / "new/notes.txt", "one\ntwo\n");
  }

  TempDir dir;
  WorkingDirectory inside{dir.path()};
};

TEST_F(CompareRun, DirectoriesAreMeasuredAsARunWouldMeasureThem) {
  const std::string rows =
      "added.cbl,added,0,1,+1,0,5,+5,0,4,+4,0,1,+1,0,2,+2,0,107,+107,MOVE:0:1;STOP:0:1\n"
      "gone.cpy,removed,1,0,-1,1,0,-1,1,0,-1,0,0,0,0,0,0,22,0,-22,\n"
      "sub/c.cbl,changed,1,1,0,5,6,+1,4,5,+1,1,1,0,2,3,+1,107,130,+23,ADD:0:1\n";
  // The same bytes for every -j, however the files come back from the workers.
  for (const char* jobs : {"1", "4", "15"}) {
    SCOPED_TRACE(jobs);
    Scan scan;
    std::mt19937 random(static_cast<std::mt19937::result_type>(jobs[0]));
    std::mutex randomMutex;
    scan.tree.delay(TreeCall::OpenFile, [&](std::string_view) {
      const std::lock_guard lock(randomMutex);
      return std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random));
    });
    const RunResult run = scan.run({"--compare", "old", "new/", "-f", "csv", "-j", jobs});
    EXPECT_EQ(run.end.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(kCsvHeader) + rows +
                           ",total,3,3,0,11,16,+5,9,13,+4,2,3,+1,4,7,+3,236,344,+108,"
                           "ADD:0:1;MOVE:2:3;STOP:2:3\n");
  }
  // The run's selection holds on both sides, each file measured as a run measures it; and
  // --all-rows shows the file that did not change.
  Scan scan;
  const RunResult all = scan.run({"--compare", "--all", "--all-rows", "old", "new", "-f", "csv"});
  EXPECT_EQ(all.end.status, 0);
  EXPECT_EQ(all.out, std::string(kCsvHeader) +
                         "a.cbl,unchanged,1,1,0,5,5,0,4,4,0,1,1,0,2,2,0,107,107,0,\n"
                         "added.cbl,added,0,1,+1,0,5,+5,0,4,+4,0,1,+1,0,2,+2,0,107,+107,"
                         "MOVE:0:1;STOP:0:1\n"
                         "gone.cpy,removed,1,0,-1,1,0,-1,1,0,-1,0,0,0,0,0,0,22,0,-22,\n"
                         "notes.txt,changed,1,1,0,1,2,+1,0,0,0,1,2,+1,0,0,0,4,8,+4,\n"
                         "sub/c.cbl,changed,1,1,0,5,6,+1,4,5,+1,1,1,0,2,3,+1,107,130,+23,ADD:0:1\n"
                         ",total,4,4,0,12,18,+6,9,13,+4,3,5,+2,4,7,+3,240,352,+112,"
                         "ADD:0:1;MOVE:2:3;STOP:2:3\n");
}

// An input inside a side that cannot be read is said on standard error, left out of its side,
// and listed in JSON's errors; the comparison of the rest is written whole, with status 1.
TEST_F(CompareRun, AnInputThatCannotBeReadIsAnErrorAndStatusOne) {
  writeFile(dir.path() / "out.csv", "OLD\n");
  Scan csv;
  csv.tree.fail(TreeCall::OpenFile, "added.cbl", EACCES);
  const RunResult run = csv.run({"--compare", "old", "new", "-f", "csv", "-o", "out.csv"});
  EXPECT_EQ(run.end.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "loctaly-scan: new/added.cbl: Permission denied\n");
  EXPECT_EQ(testing::readFileBytes(dir.path() / "out.csv"),
            std::string(kCsvHeader) +
                "gone.cpy,removed,1,0,-1,1,0,-1,1,0,-1,0,0,0,0,0,0,22,0,-22,\n"
                "sub/c.cbl,changed,1,1,0,5,6,+1,4,5,+1,1,1,0,2,3,+1,107,130,+23,ADD:0:1\n"
                ",total,3,2,-1,11,11,0,9,9,0,2,2,0,4,5,+1,236,237,+1,ADD:0:1\n");

  Scan json;
  json.tree.fail(TreeCall::OpenFile, "c.cbl", EACCES);
  json.reads.failAfter("a.cbl", 10, EIO);
  const RunResult document = json.run({"--compare", "old", "new", "-f", "json", "-j", "3"});
  EXPECT_EQ(document.end.status, 1);
  // Both sides in turn, each in walk order.
  EXPECT_EQ(document.err,
            "loctaly-scan: old/a.cbl: Input/output error\n"
            "loctaly-scan: old/sub/c.cbl: Permission denied\n"
            "loctaly-scan: new/a.cbl: Input/output error\n"
            "loctaly-scan: new/sub/c.cbl: Permission denied\n");
  const nlohmann::json parsed = nlohmann::json::parse(document.out);
  EXPECT_EQ(parsed["old"]["errors"], 2);
  EXPECT_EQ(parsed["new"]["errors"], 2);
  ASSERT_EQ(parsed["errors"].size(), 4U);
  EXPECT_EQ(parsed["errors"][2]["path"], "new/a.cbl");
  EXPECT_EQ(parsed["errors"][2]["reason"], "Input/output error");
  ASSERT_EQ(parsed["files"].size(), 2U);
  EXPECT_EQ(parsed["files"][0]["path"], "added.cbl");
  EXPECT_EQ(parsed["files"][1]["path"], "gone.cpy");
}

// A JSON output of an earlier run, read back, compares as the tree it measured does; its own
// errors are counted in its side, not listed again.
TEST_F(CompareRun, AJsonOutputReadBackComparesAsItsTreeDoes) {
  Scan earlier;
  earlier.tree.fail(TreeCall::OpenFile, "gone.cpy", EACCES);
  EXPECT_EQ(earlier.run({"-f", "json", "-o", "old.json", "old"}).end.status, 1);
  EXPECT_EQ(Scan().run({"-f", "json", "-o", "new.json", "new"}).end.status, 0);

  Scan directories;
  directories.tree.fail(TreeCall::OpenFile, "gone.cpy", EACCES);
  const RunResult measured = directories.run({"--compare", "old", "new", "-f", "csv"});
  EXPECT_EQ(measured.end.status, 1);
  for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
           {"old.json", "new"}, {"old", "new.json"}, {"old.json", "new.json"}}) {
    SCOPED_TRACE(before + " " + after);
    Scan scan;
    scan.tree.fail(TreeCall::OpenFile, "gone.cpy", EACCES);
    const RunResult read = scan.run({"--compare", before, after, "-f", "csv"});
    EXPECT_EQ(read.out, measured.out);
    // The error of a side measured now is said again; that of a document was said then.
    EXPECT_EQ(read.end.status, before == "old" ? 1 : 0);
    EXPECT_EQ(read.err, before == "old" ? measured.err : "");
  }
  const RunResult document = Scan().run({"--compare", "old.json", "new", "-f", "json"});
  EXPECT_EQ(document.end.status, 0);
  const nlohmann::json parsed = nlohmann::json::parse(document.out);
  EXPECT_EQ(parsed["old"]["source"], "old.json");
  EXPECT_EQ(parsed["old"]["roots"], nlohmann::json::array({"old"}));
  EXPECT_EQ(parsed["old"]["errors"], 1);
  EXPECT_EQ(parsed["new"]["errors"], 0);
  EXPECT_TRUE(parsed["errors"].empty());
  // The page says which side was read back and which measured now.
  const RunResult page = Scan().run({"--compare", "old.json", "new", "-f", "html"});
  EXPECT_EQ(page.end.status, 0);
  EXPECT_NE(page.out.find("<dd>a JSON output (version 3) of loctaly-scan " LOCTALY_PROJECT_VERSION
                          ", measured from <code class=\"root\">old</code>; <span class=\"num\" "
                          "data-value=\"1\">1</span> input not read</dd>"),
            std::string::npos);
  EXPECT_NE(page.out.find("<dd>measured now by loctaly-scan " LOCTALY_PROJECT_VERSION "</dd>"),
            std::string::npos);
}

// A side that cannot be used is said, one line each, before anything is measured; nothing is
// written, and an -o file stays as it was, with no temporary left beside it.
TEST_F(CompareRun, ASideThatCannotBeUsedWritesNothing) {
  writeFile(dir.path() / "junk.json", "not a measurement\n");
  // A document edited by hand to list its first file twice.
  std::string edited = Scan().run({"-f", "json", "old"}).out;
  const std::size_t first = edited.find("\n    {") + 1;
  edited.insert(first, edited.substr(first, edited.find('\n', first) + 1 - first));
  writeFile(dir.path() / "edited.json", edited);
  writeFile(dir.path() / "out.csv", "OLD\n");
  const std::set<std::string> before = entriesOf(dir.path());
  struct Row {
    std::string_view name;
    std::vector<std::string> arguments;
    std::function<void(Scan&)> plan;
    // The whole of standard error, or, for a refused JSON, how its one line begins.
    std::string err;
    bool errIsPrefix = false;
  };
  const auto none = [](Scan&) {};
  const std::vector<Row> rows = {
      {"OLD does not exist",
       {"nosuch", "new"},
       none,
       "loctaly-scan: nosuch: No such file or directory\n"},
      {"neither exists, both said",
       {"nosuch", "gone/x.json"},
       none,
       "loctaly-scan: nosuch: No such file or directory\n"
       "loctaly-scan: gone/x.json: No such file or directory\n"},
      {"NEW is a directory that cannot be opened",
       {"old", "new"},
       [](Scan& scan) { scan.tree.fail(TreeCall::OpenDirectory, "new", EACCES); },
       "loctaly-scan: new: Permission denied\n"},
      {"OLD is a directory that cannot be listed",
       {"old", "new"},
       [](Scan& scan) { scan.tree.fail(TreeCall::ListDirectory, "old", EIO); },
       "loctaly-scan: old: Input/output error\n"},
      {"OLD is a document that lists a file twice",
       {"edited.json", "new"},
       none,
       "loctaly-scan: edited.json: the file a.cbl is listed twice\n"},
      {"NEW is a file that is no measurement",
       {"old", "junk.json"},
       none,
       "loctaly-scan: junk.json: ",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool toFile : {false, true}) {
      SCOPED_TRACE(toFile ? "-o" : "standard output");
      Scan scan;
      row.plan(scan);
      std::vector<std::string> arguments = {"--compare", "-f", "csv"};
      arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
      if (toFile) {
        arguments.insert(arguments.end(), {"-o", "out.csv"});
      }
      const RunResult run = scan.run(arguments);
      EXPECT_EQ(run.end.status, 2);
      EXPECT_FALSE(run.end.brokenPipe);
      EXPECT_EQ(run.out, "");
      if (row.errIsPrefix) {
        EXPECT_TRUE(run.err.starts_with(row.err)) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      } else {
        EXPECT_EQ(run.err, row.err);
      }
      EXPECT_TRUE(scan.tree.namesGiven(TreeCall::OpenFile).empty());
      EXPECT_EQ(testing::readFileBytes(dir.path() / "out.csv"), "OLD\n");
      EXPECT_EQ(entriesOf(dir.path()), before);
    }
  }
}

// The output goes through what a run's goes through: a reader that went away ends the run
// quietly, a full device fails it and leaves -o as it was.
TEST_F(CompareRun, OutputThatCannotBeWritten) {
  writeFile(dir.path() / "out.csv", "OLD\n");
  const std::set<std::string> before = entriesOf(dir.path());
  struct Row {
    std::string_view name;
    std::vector<std::string> arguments;
    OutputFault fault;
    ScanEnd end;
    std::string_view err;
  };
  const std::vector<Row> rows = {
      {"standard output closed", {}, {OutputCall::Write, EPIPE}, {2, true}, ""},
      {"standard output on a full device",
       {},
       {OutputCall::Write, ENOSPC},
       {2, false},
       "loctaly-scan: standard output: No space left on device\n"},
      {"-o on a full device",
       {"-o", "out.csv"},
       {OutputCall::Write, ENOSPC, 1, 0, std::size_t{100}},
       {2, false},
       "loctaly-scan: out.csv: No space left on device\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scan scan;
    scan.output.plan(row.fault);
    std::vector<std::string> arguments = {"--compare", "old", "new", "-f", "json"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const RunResult run = scan.run(arguments);
    EXPECT_EQ(run.end.status, row.end.status);
    EXPECT_EQ(run.end.brokenPipe, row.end.brokenPipe);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(testing::readFileBytes(dir.path() / "out.csv"), "OLD\n");
    EXPECT_EQ(entriesOf(dir.path()), before);
  }
}

}  // namespace
}  // namespace loctaly::scan
