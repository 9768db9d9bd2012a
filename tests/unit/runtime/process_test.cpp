/*
 * Checks what a program takes from its surroundings at the start and gives back at the end.
 * readCommandLine joins the arguments into a text of exactly 128 characters, after dropping
 * leading spaces and one leading group in parentheses, or gives nothing when that group is not
 * closed. currentDate turns the system's date into six digits. endProcess flushes the console and
 * then exits, which the fake system turns into a ProcessExit exception so that the test can go on.
 */
#include "runtime/process.hpp"

#include "support/bytes.hpp"
#include "support/fake_system.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::runtime {
namespace {

using testing::FakeSystem;
using testing::ProcessExit;
using testing::repeat;

struct Row {
  std::string_view name;
  std::vector<std::string> arguments;
  std::optional<std::string> line;  // empty: unmatched "("
};

// Rows leave out the trailing spaces; this fills the wanted text up to the full 128 characters.
std::string padded(std::string text) {
  text.resize(128, ' ');
  return text;
}

TEST(ReadCommandLine, BuildsTheCommandLineText) {
  const std::vector<Row> rows = {
      {"no arguments give 128 spaces", {}, ""},
      {"spaces only give 128 spaces", {"   "}, ""},
      {"leading spaces go, inner spaces and case stay", {"  aa*.cbl   /d"}, "aa*.cbl   /d"},
      {"arguments are joined with one space", {"AA*.CBL", "/D"}, "AA*.CBL /D"},
      {"an empty argument keeps its place", {"A", "", "B"}, "A  B"},
      {"a tab is not skipped", {"\tA"}, "\tA"},
      {"a settings group is removed with the spaces after it", {"(X=1)", "AA.CBL"}, "AA.CBL"},
      {"a group may hold spaces", {"  ( A B )  T"}, "T"},
      {"a group ends at the first )", {"(A)B)", "C"}, "B) C"},
      {"a group may make up the whole line", {"(SETTINGS)"}, ""},
      {"only a leading ( opens a group", {"A", "(B)"}, "A (B)"},
      {"() is ordinary text", {"()", "X"}, "() X"},
      {"( as the last character is ordinary text", {"  ("}, "("},
      {"( with no ) ends the run", {"(X", "AA.CBL"}, std::nullopt},
      {"( then a space and no )", {"( "}, std::nullopt},
      {"a second group stays", {"(A)", "(B)"}, "(B)"},
      {"text is cut after 128 characters", {repeat('c', 200)}, repeat('c', 128)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    // These views point into the strings of the row, which outlives them.
    const std::vector<std::string_view> arguments(row.arguments.begin(), row.arguments.end());
    const std::optional<CommandLineText> line = readCommandLine(arguments);
    // An assertion and not an expectation, because the comparison below reads both optionals.
    ASSERT_EQ(line.has_value(), row.line.has_value());
    if (line) {
      EXPECT_EQ(std::string(line->view()), padded(*row.line));
    }
  }
}

TEST(ReadCommandLine, HandlesVeryLongCommandLines) {
  const std::string huge = repeat('h', 10000);
  // The spaces before the group, the group, and the spaces after it go, although they exceed 128
  // characters many times over. What stays is T, the joining space and 126 of the h characters.
  const std::string many = repeat(' ', 5000) + "(" + repeat('s', 5000) + ")" + repeat(' ', 3000);
  const std::vector<std::string_view> one = {huge};
  EXPECT_EQ(std::string(readCommandLine(one)->view()), repeat('h', 128));
  const std::vector<std::string_view> grouped = {many, "T", huge};
  EXPECT_EQ(std::string(readCommandLine(grouped)->view()), "T " + repeat('h', 126));
  const std::string open = "(" + repeat('o', 10000);
  const std::vector<std::string_view> unmatched = {open};
  EXPECT_FALSE(readCommandLine(unmatched).has_value());
  // Ten thousand arguments: "w w w ...", cut after 128 characters.
  const std::vector<std::string_view> words(10000, "w");
  std::string expected;
  // Each round adds two characters, so 64 rounds give the full 128, ending in a space.
  for (int i = 0; i < 64; ++i) {
    expected += "w ";
  }
  EXPECT_EQ(std::string(readCommandLine(words)->view()), expected);
}

struct DateRow {
  int year;
  int month;
  int day;
  std::string_view text;
};

// The year keeps its last two digits with leading zeros: 2100 gives 00 and 1905 gives 05.
TEST(CurrentDate, GivesYearModulo100MonthAndDay) {
  const std::vector<DateRow> rows = {
      {1999, 12, 31, "991231"}, {2000, 1, 1, "000101"}, {2001, 3, 9, "010309"},
      {2026, 12, 21, "261221"}, {2100, 7, 4, "000704"}, {1905, 10, 10, "051010"},
  };
  for (const DateRow& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    FakeSystem system;
    system.setDate(row.year, row.month, row.day);
    EXPECT_EQ(currentDate(system).view(), row.text);
  }
}

TEST(EndProcess, FlushesTheConsoleAndLimitsTheStatus) {
  // A status from 0 to 255 passes unchanged; 256, 300 and -1 all become 255, so a value outside
  // the range cannot wrap round to 0 and look like success.
  const std::vector<std::pair<int, int>> rows = {{0, 0},     {32, 32},   {255, 255},
                                                 {256, 255}, {300, 255}, {-1, 255}};
  for (const auto& [given, expected] : rows) {
    SCOPED_TRACE(given);
    FakeSystem system;
    Console console(system);
    console.displayText("LAST WORDS");
    try {
      endProcess(system, console, given);
      // Reached only if endProcess comes back, which it must not do.
      ADD_FAILURE() << "endProcess returned";
    } catch (const ProcessExit& exit) {
      EXPECT_EQ(exit.status, expected);
    }
    EXPECT_EQ(system.exitStatus(), expected);
    EXPECT_EQ(system.standardOutput(), "LAST WORDS");
  }
}

}  // namespace
}  // namespace loctaly::runtime
