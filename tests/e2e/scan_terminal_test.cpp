// loctaly-scan on a real pseudo-terminal: what a user's screen is sent when standard error is
// a terminal, with the rows on it or elsewhere, and when the terminal is narrowed mid-run.
#include "support/child_process.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using loctaly::testing::applyToScreen;
using loctaly::testing::readFileBytes;
using loctaly::testing::runChild;
using loctaly::testing::TempDir;
using loctaly::testing::TerminalRun;
using loctaly::testing::TerminalScreen;
using namespace std::chrono_literals;

constexpr std::string_view kProgram =
    "       IDENTIFICATION DIVISION.\n"
    "       PROGRAM-ID. P.\n"
    "       PROCEDURE DIVISION.\n"
    "           STOP RUN.\n";

void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the FIFO's reader what a process substitution would, and the end.
void feed(const fs::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, kProgram.data(), kProgram.size()), static_cast<ssize_t>(kProgram.size()));
  ::close(fd);
}

TEST(ScanTerminal, RowsOnTheTerminalOfStandardErrorGetNoProgressBetweenThem) {
  TempDir dir;
  for (int i = 0; i < 40; ++i) {
    writeFile(dir.path() / "src" / ("P" + std::to_string(i) + ".cbl"), kProgram);
  }
  const std::vector<std::string> command = {LOCTALY_SCAN_BINARY, "--progress=always", "-j", "4",
                                            "src"};
  const std::string rows = runChild(command, dir.path()).out;
  for (const char* mode : {"--progress=always", "--progress=auto"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> onTerminal = command;
    onTerminal[1] = mode;
    TerminalRun run(onTerminal, dir.path(), 200);
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.received(), rows) << "the terminal got the rows and nothing else";
  }
}

TEST(ScanTerminal, ProgressFitsTheTerminalAsItIsResizedAndLeavesNoLineBehind) {
  TempDir dir;
  for (const char* name : {"d1/A.cbl", "d1/B.cbl", "d2/C.cbl", "d2/D.cbl", "d2/E.cbl"}) {
    writeFile(dir.path() / name, kProgram);
  }
  for (const char* fifo : {"f1.fifo", "f2.fifo"}) {
    ASSERT_EQ(::mkfifo((dir.path() / fifo).c_str(), 0600), 0);
  }
  // Each FIFO holds the run back until it is fed, as a slow process substitution would; the
  // rows go to a file, so the terminal is standard error's alone.
  TerminalRun run(
      {LOCTALY_SCAN_BINARY, "--progress=auto", "-j", "2", "d1", "f1.fifo", "m", "d2", "f2.fifo"},
      dir.path(), 60, dir.path() / "rows.txt");
  run.readFor(1200ms);
  EXPECT_EQ(run.received(), "") << "nothing in the first half second";
  feed(dir.path() / "f1.fifo");
  ASSERT_TRUE(run.waitFor("files,", 10s)) << run.received();
  run.readFor(300ms);  // held back by f2.fifo now
  TerminalScreen screen;
  const std::string wide = run.received();
  applyToScreen(screen, wide, 60);
  EXPECT_FALSE(screen.overflowed) << wide;

  run.resize(20);
  run.readFor(200ms);
  feed(dir.path() / "f2.fifo");
  EXPECT_EQ(run.finish(), 1);  // m does not exist
  const std::string narrow = run.received().substr(wide.size());
  applyToScreen(screen, narrow, 20);
  EXPECT_FALSE(screen.overflowed) << "drawn past the narrowed width: " << narrow;
  EXPECT_NE(narrow.find(" files"), std::string::npos) << "drawn again after the resize";
  EXPECT_EQ(screen.lines,
            (std::vector<std::string>{"loctaly-scan: m: No such file or directory", ""}))
      << "the error on a line of its own, and nothing of the display left";
  const std::string rows = readFileBytes(dir.path() / "rows.txt");
  EXPECT_EQ(rows.find('\r'), std::string::npos);
  EXPECT_NE(rows.find("f2.fifo\n"), std::string::npos) << rows;
}

}  // namespace
