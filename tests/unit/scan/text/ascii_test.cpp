/*
 * Checks the case functions on single bytes, on whole strings and in comparisons. Folding must
 * touch A to Z and a to z alone and must not depend on a locale, so the tables pair the edges of
 * both letter ranges with their neighbours.
 */
#include "scan/text/ascii.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace loctaly::scan {
namespace {

using namespace std::string_view_literals;

// The bytes beside the letters differ from them by 0x20 too ('@' and '`', '[' and '{'), and
// Latin-1's letters (0xC9 'É', 0xE9 'é') are letters only in a locale: none of them folds.
TEST(AsciiCase, FoldsTheTwentySixLettersAlone) {
  struct Row {
    const char* name;
    char byte;
    char lower;
    char upper;
  };
  constexpr auto kRows = std::to_array<Row>({
      {"first capital", 'A', 'a', 'A'},
      {"last capital", 'Z', 'z', 'Z'},
      {"first small", 'a', 'a', 'A'},
      {"last small", 'z', 'z', 'Z'},
      {"before A", '@', '@', '@'},
      {"after Z", '[', '[', '['},
      {"before a", '`', '`', '`'},
      {"after z", '{', '{', '{'},
      {"a digit", '7', '7', '7'},
      {"NUL", '\0', '\0', '\0'},
      {"Latin-1 capital", '\xC9', '\xC9', '\xC9'},
      {"Latin-1 small", '\xE9', '\xE9', '\xE9'},
      {"the last byte", '\xFF', '\xFF', '\xFF'},
  });
  // Both functions run on each byte, so a letter already in the wanted case must come back
  // unchanged.
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(asciiLower(row.byte), row.lower);
    EXPECT_EQ(asciiUpper(row.byte), row.upper);
  }
  // The last two bytes are É in UTF-8. Its second byte, 0x89, is 0x20 away from the 0xA9 of é, yet
  // must stay.
  EXPECT_EQ(toAsciiLower("Prog-01.CBL \xC3\x89"sv), "prog-01.cbl \xC3\x89"sv);
  EXPECT_EQ(toAsciiUpper("Prog-01.cbl \xC3\xA9"sv), "PROG-01.CBL \xC3\xA9"sv);
}

// The row with a NUL needs the `sv` suffix: a view made from a plain literal would end at the NUL
// and compare just the first letter.
TEST(EqualsIgnoringAsciiCase, ComparesBytesWithLettersFolded) {
  struct Row {
    const char* name;
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  constexpr auto kRows = std::to_array<Row>({
      {"same bytes", "cbl", "cbl", true},
      {"other case", "cbl", "CBL", true},
      {"mixed on both sides", "CoPy", "cOpY", true},
      {"both empty", "", "", true},
      {"a NUL is a byte", "a\0b"sv, "A\0B"sv, true},
      {"shorter", "cbl", "cb", false},
      {"another letter", "cbl", "cbx", false},
      {"0x20 apart, not letters", "@[", "`{", false},
      {"UTF-8 letters are not folded", "\xC3\x89", "\xC3\xA9", false},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(equalsIgnoringAsciiCase(row.a, row.b), row.equal);
    // Swapping the arguments must not change the answer, which also tries the shorter string on
    // either side.
    EXPECT_EQ(equalsIgnoringAsciiCase(row.b, row.a), row.equal);
  }
}

}  // namespace
}  // namespace loctaly::scan
