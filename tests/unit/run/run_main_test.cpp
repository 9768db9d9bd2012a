/*
 * Runs the program in cases that need no source file and checks its status, console text and
 * standard error. Banner and help are compared with text written out by hand, so a change to
 * either layout must be made here too. The runs cover the help screen, a bad parenthesis group
 * that stops the run before the banner, and an overlong command line.
 */
#include "run/run_main.hpp"

#include "support/fake_system.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace loctaly::run {
namespace {

using namespace std::string_view_literals;

// Hand-written from the banner and help layouts; every line ends with LF on the console.
const std::string kBanner =
    " LOCTALY (ver1.01a)                          Copyright (C) 2026 loctaly authors\n"
    "                                            Mail to : loctaly-dev@example.org\n"
    "                                 Web page: https://www.example.org/loctaly.html\n";
const std::string kHelp =
    "Command format : LOCTALY Target-file-name-group [/D]\n"
    "------------------------------------------------------------------------------\n"
    "          Target-file-name-group : COBOL Program Source File(s)\n"
    "          /D                     : add Detail information\n"
    "          Output file name is  Target-file-name-group + '.LTY'\n"
    "            Example.1  C:\\SRC\\AA*.*   ==>   C:\\SRC\\AA.LTY\n"
    "                   .2  C:\\SRC\\*.*     ==>   C:\\SRC\\yymmdd.LTY\n";

struct RunResult {
  runtime::ExitStatus status;
  std::string out;
  std::string err;
};

RunResult runWith(testing::FakeSystem& system, std::vector<std::string_view> arguments) {
  runtime::Console console(system);
  const runtime::ExitStatus status = runProgram(system, console, arguments);
  return {status, system.standardOutput(), system.standardError()};
}

TEST(RunProgram, BannerLinesHaveTheirColumns) {
  // Guards the hand-written text itself, since a lost space would be hard to see. Columns count
  // from 0: with the first LF at 79 and "Mail" at 124, the second line gives 124 - 79 - 1 = 44.
  EXPECT_EQ(kBanner.find("Copyright"), 45U);
  EXPECT_EQ(kBanner.find("Mail") - kBanner.find('\n') - 1, 44U);
}

struct HelpRow {
  const char* name;
  std::vector<std::string_view> arguments;
};

TEST(RunProgram, HelpEndsTheRunWithoutAnyFile) {
  // In the last row the leading group in parentheses is taken off before the words are read, which
  // leaves an empty line and so asks for help.
  const HelpRow rows[] = {
      {"no arguments", {}},
      {"only spaces", {"", "  "}},
      {"/? alone", {"/?"}},
      {"/? with more words", {"/?", "*.CBL", "/D"}},
      {"settings group then nothing", {"(x)"}},
  };
  for (const HelpRow& row : rows) {
    SCOPED_TRACE(row.name);
    testing::FakeSystem system;
    const RunResult run = runWith(system, row.arguments);
    EXPECT_EQ(run.status, runtime::ExitStatus::Success);
    EXPECT_EQ(run.out, kBanner + kHelp);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(system.openLog().empty());
    // Signals must be ignored even in a run that ends with the help screen.
    EXPECT_TRUE(system.signalsIgnored());
  }
}

TEST(RunProgram, UnmatchedParenthesisEndsBeforeTheBanner) {
  testing::FakeSystem system;
  const RunResult run = runWith(system, {"(abc", "*.CBL"});
  EXPECT_EQ(run.status, runtime::ExitStatus::FatalError);
  // An empty console shows that the group is examined before the banner is written.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "\nRun time error number: 155 \n");
  EXPECT_TRUE(system.openLog().empty());
}

TEST(RunProgram, VeryLongCommandLineGivesAResultNotACrash) {
  testing::FakeSystem system;
  const std::string huge(100000, 'Q');
  const RunResult run = runWith(system, {huge, "/D"});
  // Finding no target file is not an error for the exit status; only the console message tells of
  // it.
  EXPECT_EQ(run.status, runtime::ExitStatus::Success);
  EXPECT_NE(run.out.find(">>>>> Tirget File not Found\n"), std::string::npos);
}

}  // namespace
}  // namespace loctaly::run
