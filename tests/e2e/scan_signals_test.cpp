// loctaly-scan as a process meets signals and readers that go away: an interrupted run leaves
// its -o file as it was and ends by the signal; a reader that stops after the first line ends
// the run quietly.
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using loctaly::testing::ChildOutcome;
using loctaly::testing::ChildProcess;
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

// Whether a temporary beside `output` ("." + its name + "." + six characters) exists.
bool temporaryExists(const fs::path& directory, const std::string& output) {
  for (const std::string& name : entriesOf(directory)) {
    if (name.starts_with("." + output + ".")) {
      return true;
    }
  }
  return false;
}

TEST(ScanSignals, AnInterruptedRunLeavesTheOutputFileAsItWasAndEndsByTheSignal) {
  struct Row {
    const char* name;
    int signal;
    bool existing;
  };
  // SIGQUIT's default dumps core: none may appear among the files compared.
  const rlimit noCore{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
  for (const Row& row : {Row{"SIGINT over an existing file", SIGINT, true},
                         Row{"SIGTERM where no file was", SIGTERM, false},
                         Row{"SIGHUP over an existing file", SIGHUP, true},
                         Row{"SIGQUIT over an existing file", SIGQUIT, true},
                         Row{"SIGUSR1 where no file was", SIGUSR1, false},
                         Row{"SIGUSR2 over an existing file", SIGUSR2, true},
                         Row{"SIGALRM where no file was", SIGALRM, false}}) {
    SCOPED_TRACE(row.name);
    TempDir work;
    // Holes read as zeros, fast but not so fast that the run ends before the signal comes: a
    // long run that takes no disk space.
    std::ofstream(work.path() / "big.cbl").close();
    fs::resize_file(work.path() / "big.cbl", std::uintmax_t{16} << 30);
    if (row.existing) {
      std::ofstream(work.path() / "out.json") << "OLD\n";
    }
    const std::set<std::string> before = entriesOf(work.path());

    ChildProcess child({LOCTALY_SCAN_BINARY, "-f", "json", "-o", "out.json", "-j", "2", "."},
                       work.path());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!temporaryExists(work.path(), "out.json") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(temporaryExists(work.path(), "out.json")) << "no temporary output file appeared";
    // Well into the reading of the big file.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::kill(child.pid(), row.signal), 0);
    const ChildOutcome outcome = child.finish(std::chrono::seconds(20));

    ASSERT_FALSE(outcome.timedOut) << "the run went on after the signal";
    EXPECT_EQ(outcome.signal, row.signal) << "exit status " << outcome.exitStatus;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(entriesOf(work.path()), before);
    if (row.existing) {
      EXPECT_EQ(readFileBytes(work.path() / "out.json"), "OLD\n");
    }
  }
}

// A signal that comes as the temporary is renamed over the file (injected at the rename, where
// the output is already complete): the file holds the new output and the run ends with its own
// status, not the signal's.
TEST(ScanSignals, ASignalAtTheRenameLeavesTheRunsOwnStatus) {
  if (!fs::exists("/usr/bin/strace")) {
    GTEST_SKIP() << "no strace to inject a signal at the rename";
  }
  for (const char* signal : {"SIGTERM", "SIGINT", "SIGHUP", "SIGUSR1"}) {
    SCOPED_TRACE(signal);
    TempDir work;
    std::ofstream(work.path() / "a.cbl") << "       PROCEDURE DIVISION.\n           MOVE A TO B.\n";
    std::ofstream(work.path() / "out.csv") << "OLD\n";
    // LeakSanitizer cannot run under strace's ptrace: a sanitized build checks leaks elsewhere.
    const ChildOutcome outcome = runChild(
        {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename",
         "-e", std::string("inject=rename:signal=") + signal, LOCTALY_SCAN_BINARY, "-f", "csv",
         "-o", "out.csv", "a.cbl"},
        work.path());
    EXPECT_EQ(outcome.shellStatus(), 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(readFileBytes(work.path() / "out.csv").starts_with("path,kind,"));
    EXPECT_EQ(entriesOf(work.path()), (std::set<std::string>{"a.cbl", "out.csv"}));
  }
}

class ScanClosedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Far more output than a pipe holds, so the run is still writing when the reader goes.
    for (int i = 0; i < 400; ++i) {
      std::ofstream(work.path() / ("p" + std::to_string(1000 + i) + ".cbl"))
          << "       PROCEDURE DIVISION.\n           MOVE A TO B.\n";
    }
  }

  TempDir work;
};

TEST_F(ScanClosedOutput, AReaderThatStopsAfterOneLineEndsTheRunQuietlyBySigpipe) {
  ChildProcess child({LOCTALY_SCAN_BINARY, "--verbs", "-j", "4"}, work.path());
  const std::string header = child.readLine();
  EXPECT_TRUE(header.starts_with("files ")) << header;
  child.closeOutput();
  const ChildOutcome outcome = child.finish();
  ASSERT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.signal, SIGPIPE) << "exit status " << outcome.exitStatus;
  EXPECT_EQ(outcome.err, "");
}

TEST_F(ScanClosedOutput, PipedIntoHeadTheShellSeesOnlyTheFirstLine) {
  const ChildOutcome outcome =
      runChild({"/bin/sh", "-c", "\"$0\" --verbs | head -1", LOCTALY_SCAN_BINARY}, work.path());
  ASSERT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.shellStatus(), 0);
  EXPECT_TRUE(outcome.out.starts_with("files ")) << outcome.out;
  EXPECT_EQ(outcome.out.find('\n'), outcome.out.size() - 1);
  EXPECT_EQ(outcome.err, "");
}

}  // namespace
