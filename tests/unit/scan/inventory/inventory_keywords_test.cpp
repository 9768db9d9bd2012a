// The keyword table: every spelling found in any case, and words that only resemble one not.
#include "scan/inventory/inventory_keywords.hpp"

#include "scan/text/ascii.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan::inventory_keywords {
namespace {

TEST(KeywordOf, FindsEverySpellingInAnyCase) {
  for (const detail::Spelling& spelling : detail::kSpellings) {
    SCOPED_TRACE(spelling.word);
    EXPECT_EQ(keywordOf(spelling.word), spelling.keyword);
    EXPECT_EQ(keywordOf(toAsciiUpper(spelling.word)), spelling.keyword);
    std::string mixed = toAsciiUpper(spelling.word);
    mixed[0] = asciiLower(mixed[0]);
    EXPECT_EQ(keywordOf(mixed), spelling.keyword);
  }
}

TEST(KeywordOf, TellsWordsThatOnlyResembleOne) {
  constexpr auto kWords = std::to_array<std::string_view>({
      "",
      "I",
      "IFF",
      "CAL",
      "CALLS",
      "END-IFS",
      "PERFORM1",
      "WHEN-OTHER",
      "CORRESPONDINGX",
      "identification-x",
      "VA_UE",  // '_' folds to 0x7F, never to a letter
      "M\xCF"
      "VE",  // a byte from 0x80 on is no letter
      "ENDIF",
  });
  for (const std::string_view word : kWords) {
    SCOPED_TRACE(word);
    EXPECT_EQ(keywordOf(word), Keyword::None);
  }
}

// The form that loads 16 bytes at once reads nothing of what follows the word.
TEST(KeywordOf, LoadingSixteenBytesAgreesWithTheWordAlone) {
  std::vector<std::string> words{"", "I", "IFF", "CALLS", "END-IFS", "PERFORM1", "VA_UE"};
  for (const detail::Spelling& spelling : detail::kSpellings) {
    words.emplace_back(spelling.word);
    words.push_back(toAsciiUpper(spelling.word));
  }
  for (const std::string& word : words) {
    for (const std::string_view after :
         {"                ", "-IF.CALL ABCDEFG", "\xFF\x00XXXXXXXXXXXXXX"}) {
      SCOPED_TRACE(word + " followed by " + std::string(after));
      const std::string padded = word + std::string(after);
      const std::string_view view(padded.data(), word.size());
      EXPECT_EQ(keywordOfPadded(view), keywordOf(view));
    }
  }
}

}  // namespace
}  // namespace loctaly::scan::inventory_keywords
