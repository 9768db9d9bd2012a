/*
 * Checks how the raw command line becomes words and then run options. Splitting cuts the line at
 * runs of spaces into three words of at most 50 characters; parsing takes the first word as help
 * request or target and the second as the detail switch. Both are driven by tables, with separate
 * tests for the length limits.
 */
#include "run/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace loctaly::run {
namespace {

using namespace std::string_view_literals;

runtime::CommandLineText lineOf(std::string_view text) {
  return runtime::CommandLineText(text);
}

struct SplitRow {
  const char* name;
  std::string_view line;
  std::string_view first;
  std::string_view second;
  std::string_view third;
};

// Space is the only separator, so a tab stays inside its word. A line with fewer than three words
// still gives three, the missing ones empty.
constexpr SplitRow kSplitRows[] = {
    {"empty line gives three empty words", "", "", "", ""},
    {"one word", "*.CBL", "*.CBL", "", ""},
    {"a run of spaces is one separator", "*.CBL   /D", "*.CBL", "/D", ""},
    {"a tab belongs to the word", "*.CBL\t/D", "*.CBL\t/D", "", ""},
    {"words after the third are ignored", "A B C D E", "A", "B", "C"},
    {"trailing spaces end the words", "A   ", "A", "", ""},
};

TEST(SplitCommandLine, SplitsAtRunsOfSpaces) {
  for (const SplitRow& row : kSplitRows) {
    SCOPED_TRACE(row.name);
    const auto words = splitCommandLine(lineOf(row.line));
    // Words are compared without their trailing spaces, so a row can give just the characters that
    // matter.
    EXPECT_EQ(words[0].trimmedRight(), row.first);
    EXPECT_EQ(words[1].trimmedRight(), row.second);
    EXPECT_EQ(words[2].trimmedRight(), row.third);
  }
}

TEST(SplitCommandLine, LongWordKeepsItsHeadAndTheNextWordFollows) {
  const std::string longWord(60, 'X');
  const auto words = splitCommandLine(lineOf(longWord + " /D"));
  // The ten characters beyond the 50th are dropped, not moved into the second word; otherwise "/D"
  // would slip to third place and be ignored.
  EXPECT_EQ(words[0].view(), std::string(50, 'X'));
  EXPECT_EQ(words[1].trimmedRight(), "/D");
}

TEST(SplitCommandLine, WordReachingColumn128IsTheLastWord) {
  // The A's and the space fill columns 1 to 121, which leaves columns 122 to 128 for seven of the
  // twelve B's.
  const std::string line = std::string(120, 'A') + " BBBBBBBBBBBB";  // the second word is cut
  const auto words = splitCommandLine(lineOf(line));
  EXPECT_EQ(words[1].trimmedRight(), "BBBBBBB");
  EXPECT_EQ(words[2].trimmedRight(), "");
}

struct ParseRow {
  const char* name;
  std::string_view line;
  bool help;
  std::string_view target;
  bool detail;
};

// Position decides as much as spelling: "/?" asks for help only as the whole first word, and "/D"
// or "/d" counts only as the whole second word. Anything else in first place is a target, even
// "/D".
constexpr ParseRow kParseRows[] = {
    {"empty line shows help", "", true, "", false},
    {"/? shows help", "/?", true, "", false},
    {"/? with more words shows help", "/? *.CBL", true, "", false},
    {"/?x is a target", "/?x", false, "/?x", false},
    {"/?? is a target", "/??", false, "/??", false},
    {"target alone", "*.CBL", false, "*.CBL", false},
    {"/D sets detail", "*.CBL /D", false, "*.CBL", true},
    {"/d sets detail", "*.CBL /d", false, "*.CBL", true},
    {"several spaces before /D", "*.CBL   /D", false, "*.CBL", true},
    {"third word ignored", "*.CBL /D /X", false, "*.CBL", true},
    {"/DETAIL is no detail", "*.CBL /DETAIL", false, "*.CBL", false},
    {"-D is no detail", "*.CBL -D", false, "*.CBL", false},
    {"D is no detail", "*.CBL D", false, "*.CBL", false},
    {"/D first is the target", "/D *.CBL", false, "/D", false},
    {"/? second is no help", "*.CBL /?", false, "*.CBL", false},
    {"tab joins target and /D", "*.CBL\t/D", false, "*.CBL\t/D", false},
};

TEST(ParseCommandLine, DecidesHelpTargetAndDetail) {
  for (const ParseRow& row : kParseRows) {
    SCOPED_TRACE(row.name);
    const RunOptions options = parseCommandLine(lineOf(row.line));
    EXPECT_EQ(options.help, row.help);
    // Target and detail are left unchecked when help is asked for, so the values in those rows say
    // nothing about what parsing stores there.
    if (!row.help) {
      EXPECT_EQ(options.target.trimmedRight(), row.target);
      EXPECT_EQ(options.detail, row.detail);
    }
  }
}

TEST(ParseCommandLine, SixtyCharacterTargetKeepsFiftyAndDetailStillCounts) {
  const RunOptions options = parseCommandLine(lineOf(std::string(60, 'T') + " /D"));
  // Cutting the target must not disturb the word after it, so "/D" is still found although the
  // target was too long.
  EXPECT_EQ(options.target.view(), std::string(50, 'T'));
  EXPECT_TRUE(options.detail);
}

}  // namespace
}  // namespace loctaly::run
