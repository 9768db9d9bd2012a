// loctaly-scan as a process under resource limits: out of memory is one line and status 2, the
// -o file left as it was; a document's whitespace costs no memory.
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using loctaly::testing::ChildOutcome;
using loctaly::testing::readFileBytes;
using loctaly::testing::runChild;
using loctaly::testing::TempDir;

std::set<std::string> entriesOf(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A measurement document of `rows` copybook rows, each of its own path.
std::string documentOf(int rows) {
  std::string document =
      "{\"version\": 3, \"generator\": \"loctaly-scan 1.1.0\", \"roots\": [\"d\"], \"by\": "
      "\"file\", \"files\": [\n";
  for (int i = 0; i < rows; ++i) {
    document += i == 0 ? "" : ",\n";
    document += "{\"path\": \"d/" + std::to_string(1000000 + i) +
                ".cpy\", \"root\": \"d\", \"kind\": \"copybook\", \"format\": \"fixed\", "
                "\"encoding\": \"ascii\", "
                "\"program_id\": \"\", \"files\": 1, \"programs\": 0, \"copybooks\": 1, "
                "\"lines\": 5, \"code\": 4, \"comment\": 1, \"blank\": 0, \"statements\": 0, "
                "\"procedure_code\": 0, \"procedure_comment\": 0, \"bytes\": 221, \"fixed\": 1, "
                "\"free\": 0, \"mixed\": 0, \"duplicates\": 0, \"verbs\": {}, "
                "\"duplicate_of\": null, \"copies\": []}";
  }
  return document + "], \"totals\": {}, \"errors\": []}\n";
}

bool limitsApply() {
#if defined(__SANITIZE_ADDRESS__)
  return false;  // the sanitizer reserves more address space than any limit here allows
#else
  return fs::exists("/usr/bin/prlimit");
#endif
}

// An address space too small for the document's rows: the allocation that fails ends the run in
// one line and status 2, whatever thread it is on, and the -o file is as it was, no temporary
// beside it.
TEST(ScanLimits, OutOfMemoryIsOneLineAndLeavesTheOutputFileAsItWas) {
  if (!limitsApply()) {
    GTEST_SKIP() << "no prlimit, or a sanitizer's address space";
  }
  TempDir work;
  std::ofstream(work.path() / "old.json") << documentOf(40000);
  fs::create_directory(work.path() / "d");
  std::ofstream(work.path() / "d" / "a.cpy") << "      * A\n";
  std::ofstream(work.path() / "out.txt") << "OLD\n";
  const std::set<std::string> before = entriesOf(work.path());
  const ChildOutcome run =
      runChild({"prlimit", "--as=40000000", LOCTALY_SCAN_BINARY, "--compare", "-o", "out.txt",
                "old.json", "d"},
               work.path());
  EXPECT_EQ(run.shellStatus(), 2);
  EXPECT_EQ(run.err, "loctaly-scan: out of memory\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(entriesOf(work.path()), before);
  EXPECT_EQ(readFileBytes(work.path() / "out.txt"), "OLD\n");
}

// 200 MB of whitespace inside a document, from a pipe, read within an address space of 100 MB:
// a run of whitespace is not held.
TEST(ScanLimits, AWhitespaceRunCostsNoMemory) {
  if (!limitsApply()) {
    GTEST_SKIP() << "no prlimit, or a sanitizer's address space";
  }
  TempDir work;
  std::ofstream(work.path() / "old.json") << documentOf(3);
  fs::create_directory(work.path() / "d");
  std::ofstream(work.path() / "d" / "a.cpy") << "      * A\n";
  const ChildOutcome run = runChild(
      {"/bin/sh", "-c",
       "{ printf '{'; head -c 200000000 /dev/zero | tr '\\0' ' '; tail -c +2 old.json; } | "
       "prlimit --as=100000000 \"$0\" --compare -f csv /dev/stdin d",
       LOCTALY_SCAN_BINARY},
      work.path());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.shellStatus(), 0);
  EXPECT_NE(run.out.find("\na.cpy,added,"), std::string::npos) << run.out;
}

// 200 MB of source lines from a pipe named as a PATH, standard input or a FIFO, measured within
// an address space of 100 MB: a stream is read through the same bounded buffer as a file.
TEST(ScanLimits, AStreamIsMeasuredWithinTheMemoryOfAFile) {
  if (!limitsApply()) {
    GTEST_SKIP() << "no prlimit, or a sanitizer's address space";
  }
  for (const char* path : {"-", "/dev/stdin"}) {
    SCOPED_TRACE(path);
    TempDir work;
    const ChildOutcome run = runChild(
        {"/bin/sh", "-c",
         "yes '       MOVE A TO B.' | head -c 200000000 | "
         "prlimit --as=100000000 \"$0\" -j 2 -f csv \"$1\"",
         LOCTALY_SCAN_BINARY, path},
        work.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.shellStatus(), 0);
    EXPECT_NE(run.out.find("\n" + std::string(path) +
                           ",copybook,,1,0,1,10000000,10000000,0,0,0,0,0,200000000,"),
              std::string::npos)
        << run.out;
  }
}

// A closed standard output is not taken by a file the run opens: writing to it fails as it
// would, named, with status 2.
TEST(ScanLimits, AClosedStandardOutputIsAFailedOutput) {
  TempDir work;
  std::ofstream(work.path() / "a.cbl") << "       PROCEDURE DIVISION.\n";
  const ChildOutcome run =
      runChild({"/bin/sh", "-c", "\"$0\" -o - . >&-", LOCTALY_SCAN_BINARY}, work.path());
  EXPECT_EQ(run.err, "loctaly-scan: standard output: Bad file descriptor\n");
  EXPECT_EQ(run.shellStatus(), 2);
}

// Too few descriptors for the run is said at the start in one line naming the limit needed;
// that many are enough for a tree of many directories written to -o.
TEST(ScanLimits, ATightLimitOfOpenFilesIsMetOrRefusedAtTheStart) {
  if (!fs::exists("/usr/bin/prlimit")) {
    GTEST_SKIP() << "no prlimit";
  }
  TempDir work;
  for (int i = 0; i < 60; ++i) {
    const fs::path directory = work.path() / ("d" + std::to_string(100 + i)) / "sub";
    fs::create_directories(directory);
    std::ofstream(directory / "a.cbl") << "       PROCEDURE DIVISION.\n";
  }
  const ChildOutcome refused = runChild(
      {"prlimit", "--nofile=12", LOCTALY_SCAN_BINARY, "-j", "1", "-o", "out.csv", "."},
      work.path());
  EXPECT_EQ(refused.err,
            "loctaly-scan: open files are limited to 12; this run needs 17 (ulimit -n 17, or "
            "fewer --jobs)\n");
  EXPECT_EQ(refused.shellStatus(), 2);
  EXPECT_FALSE(fs::exists(work.path() / "out.csv"));
  const ChildOutcome met = runChild(
      {"prlimit", "--nofile=17", LOCTALY_SCAN_BINARY, "-j", "1", "-f", "csv", "-o", "out.csv", "."},
      work.path());
  EXPECT_EQ(met.err, "");
  EXPECT_EQ(met.shellStatus(), 0);
  EXPECT_NE(readFileBytes(work.path() / "out.csv").find(",total,"), std::string::npos);
}

}  // namespace
