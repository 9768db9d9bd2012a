/*
 * Checks how splitWords cuts columns 7 to 72 of a source line into seven words. Word 1 is kept as
 * a single character, a space if empty; words 2 to 7 are cut to 32 characters for comparison, with
 * the whole text kept beside them. The table covers where words begin and end, and the later tests
 * cover whole words and the columns outside the range. Lines are mostly built with
 * lineFromColumn7, so the first character of a row's text is column 7.
 */
#include "support/line_words.hpp"

#include "support/bytes.hpp"
#include "support/source_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace loctaly::testing {
namespace {

using namespace std::string_view_literals;

struct SplitRow {
  std::string_view name;
  std::string_view fromColumn7;  // the text of columns 7 onward
  char word1;
  // Entries a row leaves out are empty views, so {"MOVE"} also demands that words 3 to 7 be empty.
  std::array<std::string_view, 6> words;  // words 2 to 7, without padding
};

// 32 A's, then the characters a 40-character word loses.
constexpr std::string_view kLong32 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

// A space or a period ends a word, and a space right after a period ends another, empty one. In "
// PROGRAM-ID. SAMPLE01." the first space closes an empty word 1, the period closes word 2, the
// next space closes an empty word 3, and the name becomes word 4. In the control byte row the sv
// suffix keeps the text from stopping at \x00, and the literals are split because B and C would
// otherwise be read as further hex digits.
constexpr std::array kSplitRows = {
    SplitRow{"header: word 4 is the empty word after the period",
             " PROCEDURE DIVISION.",
             ' ',
             {"PROCEDURE", "DIVISION"}},
    SplitRow{"PROGRAM-ID, period, space: the name is word 4",
             " PROGRAM-ID. SAMPLE01.",
             ' ',
             {"PROGRAM-ID", "", "SAMPLE01"}},
    SplitRow{"PROGRAM-ID without period: the name is word 3",
             " PROGRAM-ID SAMPLE01.",
             ' ',
             {"PROGRAM-ID", "SAMPLE01"}},
    SplitRow{"section header", " MAIN-PROC SECTION.", ' ', {"MAIN-PROC", "SECTION"}},
    SplitRow{"the spaces before word 2 go with the empty word 1",
             "     MOVE A TO B.",
             ' ',
             {"MOVE", "A", "TO", "B"}},
    SplitRow{"indicator D is word 1", "D   DISPLAY X.", 'D', {"DISPLAY", "X"}},
    SplitRow{"word 1 runs on from column 7 and is stored as its first character",
             "DX MOVE",
             'D',
             {"MOVE"}},
    SplitRow{"a period ends a word without a space", " MOVE.A B", ' ', {"MOVE", "A", "B"}},
    SplitRow{"two periods give one empty word", " MOVE A..B C", ' ', {"MOVE", "A", "", "B", "C"}},
    SplitRow{"a lone period gives two empty words", "          .", ' ', {"", ""}},
    SplitRow{"two periods and a space give two empty words", " A.. B", ' ', {"A", "", "", "B"}},
    SplitRow{"a period in column 7 is consumed as an empty word 1", ".MOVE A", ' ', {"MOVE", "A"}},
    SplitRow{
        "a period and a space in column 7 leave word 2 empty", ". MOVE A", ' ', {"", "MOVE", "A"}},
    SplitRow{"seven words fill every position and the rest is not stored",
             "D A B C D E F G H",
             'D',
             {"A", "B", "C", "D", "E", "F"}},
    SplitRow{"with column 7 a space the seventh word is F",
             " A B C D E F G",
             ' ',
             {"A", "B", "C", "D", "E", "F"}},
    SplitRow{"a 40-character word keeps 32 and the next word lands next",
             " AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABBBBBBBB NEXT",
             ' ',
             {kLong32, "NEXT"}},
    SplitRow{"commas and semicolons are parts of words", " A ,B ; Z", ' ', {"A", ",B", ";", "Z"}},
    SplitRow{"quotes and parentheses are parts of words",
             " DISPLAY 'A B'(1:2)",
             ' ',
             {"DISPLAY", "'A", "B'(1:2)"}},
    SplitRow{"lower case stays lower case", " move a to b.", ' ', {"move", "a", "to", "b"}},
    SplitRow{"control bytes are parts of words",
             " A\x00"
             "B\x0C"
             "C D"sv,
             ' ',
             {"A\x00"
              "B\x0C"
              "C"sv,
              "D"}},
    SplitRow{"a line of spaces gives only the empty word 1", "", ' ', {}},
    SplitRow{"a word that runs into column 73 is cut at column 72",
             "                                                           PERFORMXYZ",
             ' ',
             {"PERFORM"}},
    SplitRow{"a single character in column 72 is a word",
             "                                                                 X",
             ' ',
             {"X"}},
    SplitRow{"text only in columns 73-80 is never seen",
             "                                                                  OUTSIDE",
             ' ',
             {}},
    SplitRow{"word 1 filling columns 7 to 72 leaves no further word",
             "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXYYYY",
             'X',
             {}},
    SplitRow{"a word may end in a period in column 72",
             "                                                                A.",
             ' ',
             {"A"}},
    SplitRow{"a period in column 72 after word 1 gives an empty word 2",
             "X                                                                .",
             'X',
             {""}},
};

TEST(SplitWords, Table) {
  for (const SplitRow& row : kSplitRows) {
    SCOPED_TRACE(row.name);
    const LineWords words = splitWords(lineFromColumn7(row.fromColumn7));
    EXPECT_EQ(words.word1, row.word1);
    for (std::size_t position = 2; position <= 7; ++position) {
      SCOPED_TRACE("word " + std::to_string(position));
      // The expected text is wrapped in a Word as well, so both sides carry the same padding. Word
      // 2 sits at index 0, hence position - 2.
      EXPECT_EQ(visible(words.word(position).view()),
                visible(Word(row.words[position - 2]).view()));
    }
  }
}

// A word is cut to 32 for the comparisons, but is kept whole too, as far as column 72.
TEST(SplitWords, KeepsEveryWordWhole) {
  const std::string forty(40, 'W');
  // The name is word 4 because the period and the space after it leave word 3 empty. The eight
  // characters cut from it do not spill over: NEXT is word 5.
  const LineWords words = splitWords(lineFromColumn7(" PROGRAM-ID. " + forty + " NEXT"));
  EXPECT_EQ(words.word(4).view(), std::string_view(forty).substr(0, kWordLength));
  EXPECT_EQ(words.wholeWord(4), forty);
  EXPECT_EQ(words.wholeWord(5), "NEXT");
  // Sixty spaces fill columns 7 to 66, so only six of the ten letters fit before column 73, in the
  // whole word too.
  const LineWords cut = splitWords(lineFromColumn7(std::string(60, ' ') + "ABCDEFGHIJ"));
  EXPECT_EQ(cut.wholeWord(2), "ABCDEF");  // columns 67 to 72
}

TEST(SplitWords, IgnoresSequenceAndIdentificationAreas) {
  SourceLine line;
  // Six characters fill columns 1 to 6 exactly, and the eight put at 73 fill columns 73 to 80.
  // Columns 7 to 72 stay blank, so a non-empty word here would mean that text from outside them
  // was read.
  line.put(1, "MOVE A");
  line.put(73, "MOVE A B");
  const LineWords words = splitWords(line);
  EXPECT_EQ(words.word1, ' ');
  for (std::size_t position = 2; position <= 7; ++position) {
    EXPECT_EQ(words.word(position), Word()) << "word " << position;
  }
}

}  // namespace
}  // namespace loctaly::testing
