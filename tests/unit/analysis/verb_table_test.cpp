#include "analysis/verb_table.hpp"

#include "analysis/verb_lookup.hpp"
#include "support/bytes.hpp"
#include "support/recognise_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::analysis {
namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, kVerbCount> kExpectedOrder = {
    "ADD",      "ALTER",    "CALL",     "CANCEL",     "CHAIN",   "CLOSE",  "COMMIT",   "COMPUTE",
    "CONTINUE", "COPY",     "DELETE",   "DISABLE",    "DISPLAY", "DIVIDE", "ENABLE",   "ENTER",
    "ENTRY",    "EVALUATE", "EXAMINE",  "EXEC",       "EXECUTE", "EXIT",   "GENERATE", "GOBACK",
    "GO",       "IF",       "INITIATE", "INITIALIZE", "INSPECT", "MERGE",  "MOVE",     "MULTIPLY",
    "OPEN",     "PERFORM",  "READ",     "RECEIVE",    "RELEASE", "RETURN", "REWRITE",  "SEARCH",
    "SEND",     "SET",      "SORT",     "START",      "STOP",    "STRING", "SUBTRACT", "TERMINATE",
    "UNSTRING", "USE",      "WRITE",
};

TEST(VerbTable, HoldsTheVerbsInTheirFixedOrder) {
  EXPECT_EQ(kVerbNames, kExpectedOrder);
  for (const std::string_view verb : kVerbNames) {
    EXPECT_LE(verb.size(), 10U) << verb;  // the width of a detail line's verb field
  }
}

// The hashed lookup of the line scan answers as findVerb does, on the verbs, on words one byte
// off them (longer, shorter, changed, lower case, holding a NUL) and on random words of every
// length a line can hold.
std::uint8_t hashedFind(std::string_view word) {
  std::array<char, verb_lookup::kLongestWord + verb_lookup::kBytesRead> room{};
  room.fill('X');  // bytes behind the word must not count
  std::copy(word.begin(), word.end(), room.begin());
  return verb_lookup::find(room.data(), word.size());
}

void expectHashedFindAgrees(std::string_view word) {
  const std::optional<std::size_t> expected = testing::findVerb(word);
  const std::uint8_t index = hashedFind(word);
  if (!expected) {
    EXPECT_EQ(index, verb_lookup::kNone) << word;
  } else {
    EXPECT_EQ(index, *expected) << word;
  }
}

TEST(VerbLookup, AgreesWithFindVerbOnVerbsAndNearMisses) {
  for (const std::string_view verb : kExpectedOrder) {
    SCOPED_TRACE(verb);
    const std::string text(verb);
    expectHashedFindAgrees(text);
    expectHashedFindAgrees(text + "X");
    expectHashedFindAgrees(text + "S");
    expectHashedFindAgrees(text + std::string(1, '\0'));
    expectHashedFindAgrees(text.substr(0, text.size() - 1));
    expectHashedFindAgrees(text.substr(1));
    expectHashedFindAgrees("X" + text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string changed = text;
      changed[i] = static_cast<char>(changed[i] ^ 0x20);  // lower case, or another letter
      expectHashedFindAgrees(changed);
      changed[i] = '\0';
      expectHashedFindAgrees(changed);
    }
  }
  for (const std::string_view word : {""sv, "G"sv, "GOB"sv, "INITIALIZED"sv, "TERMINATES"sv,
                                      "UNSTRINGS"sv, "\0\0\0\0"sv, "MOVE\0\0\0\0\0"sv}) {
    expectHashedFindAgrees(word);
  }
}

// The line scan looks PROGRAM-ID up in the same table; no other word may come out as it.
TEST(VerbLookup, KnowsProgramIdAndNothingElseAsIt) {
  const auto lookUp = [](std::string_view word) {
    std::array<char, verb_lookup::kLongestWord + verb_lookup::kBytesRead> room{};
    room.fill('X');
    std::copy(word.begin(), word.end(), room.begin());
    return verb_lookup::findOr(room.data(), word.size(), kVerbCount);
  };
  EXPECT_EQ(lookUp("PROGRAM-ID"), verb_lookup::kProgramIdWord);
  EXPECT_EQ(verb_lookup::find("PROGRAM-IDXXXXXX", 10), verb_lookup::kNone);
  for (const std::string_view word : {"PROGRAM-I"sv, "PROGRAM-IDS"sv, "PROGRAM-"sv, "PROGRAM-Id"sv,
                                      "PROGRAM ID"sv, "XROGRAM-ID"sv}) {
    EXPECT_EQ(lookUp(word), kVerbCount) << word;
  }
  for (const std::string_view verb : kExpectedOrder) {
    EXPECT_LT(lookUp(verb), kVerbCount) << verb;
  }
}

// The other units' headers come out as one word, in either case when asked; a word of another
// length, or that differs within the first ten bytes, never does.
TEST(VerbLookup, KnowsTheOtherUnitsHeaders) {
  const auto lookUp = [](std::string_view word, bool anyCase) {
    std::array<char, verb_lookup::kLongestWord + verb_lookup::kBytesRead> room{};
    room.fill('X');
    std::copy(word.begin(), word.end(), room.begin());
    return anyCase ? verb_lookup::findOr<true>(room.data(), word.size(), kVerbCount)
                   : verb_lookup::findOr(room.data(), word.size(), kVerbCount);
  };
  for (const std::string_view unit : {"FUNCTION-ID"sv, "CLASS-ID"sv, "METHOD-ID"sv}) {
    EXPECT_EQ(lookUp(unit, false), verb_lookup::kOtherUnitWord) << unit;
  }
  EXPECT_EQ(lookUp("function-Id", true), verb_lookup::kOtherUnitWord);
  EXPECT_EQ(lookUp("class-id", true), verb_lookup::kOtherUnitWord);
  EXPECT_EQ(lookUp("class-id", false), kVerbCount);
  for (const std::string_view word : {"CLASS-IDS"sv, "CLASS-I"sv, "METHOD-IX"sv, "FUNCTION-I"sv,
                                      "FUNCTIONS-ID"sv, "XLASS-ID"sv}) {
    EXPECT_EQ(lookUp(word, true), kVerbCount) << word;
  }
}

TEST(VerbLookup, AgreesWithFindVerbOnRandomWords) {
  std::mt19937 random(31337);
  static constexpr std::string_view kLetters = "ABCDEGILMNOPRSTUVWXY-\0"sv;
  for (int sample = 0; sample < 100000; ++sample) {
    const std::size_t length = random() % (verb_lookup::kLongestWord + 1);
    std::string word(length, 'A');
    for (char& c : word) {
      c = sample % 4 == 0 ? static_cast<char>(random() % 256)
                          : kLetters[random() % kLetters.size()];
    }
    if (sample % 3 == 0 && length > 0) {
      // A verb's own head, then anything: catches a lookup that trusts the first bytes.
      const std::string_view verb = kExpectedOrder[random() % kVerbCount];
      word.replace(0, std::min(verb.size(), length), verb.substr(0, std::min(verb.size(), length)));
    }
    expectHashedFindAgrees(word);
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
}

// Ignoring case, the lookup answers as findVerb ignoring case does: on every verb and PROGRAM-ID
// in random case, with bytes that differ from a letter in bit 5 alone ('@', '[', '`', '{', and
// the same bytes with bit 7 set), and on random bytes.
TEST(VerbLookup, IgnoringCaseAgreesWithFindVerbIgnoringCase) {
  const auto lookUp = [](std::string_view word) {
    std::array<char, verb_lookup::kLongestWord + verb_lookup::kBytesRead> room{};
    room.fill('x');
    std::copy(word.begin(), word.end(), room.begin());
    return verb_lookup::findOr<true>(room.data(), word.size(), verb_lookup::kNone);
  };
  const auto expected = [](std::string_view word) {
    const std::optional<std::size_t> verb = testing::findVerb(word, KeywordCase::AnyCase);
    if (verb) {
      return static_cast<std::uint8_t>(*verb);
    }
    return testing::isKeyword(word, verb_lookup::kProgramId, KeywordCase::AnyCase)
               ? verb_lookup::kProgramIdWord
               : verb_lookup::kNone;
  };
  std::mt19937 random(2026);
  std::vector<std::string_view> keys(kExpectedOrder.begin(), kExpectedOrder.end());
  keys.push_back(verb_lookup::kProgramId);
  for (int sample = 0; sample < 100000; ++sample) {
    std::string word(keys[random() % keys.size()]);
    for (char& c : word) {
      switch (random() % 6) {
        case 0:
        case 1:
          c = static_cast<char>(c ^ 0x20);
          break;
        case 2:
          if (sample % 4 == 0) {
            c = static_cast<char>(c ^ (random() % 2 == 0 ? 0x80 : 0xA0));
          }
          break;
        default:
          break;
      }
    }
    if (sample % 5 == 0) {
      word = word.substr(0, random() % (word.size() + 1)) + std::string(random() % 2, 'E');
    }
    if (sample % 7 == 0) {
      word.assign(random() % 12, ' ');
      for (char& c : word) {
        c = static_cast<char>(random() % 256);
      }
    }
    ASSERT_EQ(lookUp(word), expected(word)) << testing::visible(word);
  }
  for (const std::string_view word : {"@DD"sv, "`dd"sv, "INITIALI[E"sv, "initiali{e"sv,
                                      "PROGRAM\x0DID"sv, "PROGRAM\xADID"sv, "program-id"sv}) {
    EXPECT_EQ(lookUp(word), expected(word)) << testing::visible(word);
  }
}

}  // namespace
}  // namespace loctaly::analysis
