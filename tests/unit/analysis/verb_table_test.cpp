#include "analysis/verb_table.hpp"

#include "analysis/verb_lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

// The lookup as the table defines it: entry 1 to entry 51, first whole-word match.
const VerbEntry* linearFind(const VerbTable& table, std::string_view word) {
  for (const VerbEntry& entry : table.entries()) {
    if (entry.verb.trimmedRight() == word) {
      return &entry;
    }
  }
  return nullptr;
}

TEST(VerbTable, HoldsTheVerbsInOrderPaddedToTen) {
  const VerbTable table;
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    SCOPED_TRACE(kExpectedOrder[i]);
    EXPECT_EQ(table.entries()[i].verb, VerbText(kExpectedOrder[i]));
    EXPECT_EQ(table.entries()[i].count.value(), 0U);
  }
  EXPECT_EQ(table.entries()[27].verb.view(), "INITIALIZE"sv);
}

TEST(VerbTable, ResetClearsEveryCount) {
  VerbTable table;
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    table.findVerb(kExpectedOrder[i])->count.add(static_cast<std::uint32_t>(i + 1));
  }
  table.reset();
  for (const VerbEntry& entry : table.entries()) {
    EXPECT_EQ(entry.count.value(), 0U) << entry.verb.trimmedRight();
  }
}

TEST(FindVerb, AgreesWithALinearSearch) {
  VerbTable table;
  std::vector<std::string> words;
  for (const std::string_view verb : kExpectedOrder) {
    const std::string text(verb);
    words.push_back(text);
    words.push_back(text + "X");
    words.push_back(text + "-");
    words.push_back(text.substr(0, text.size() - 1));
    words.push_back(text.substr(1));
    words.push_back(" " + text);
    words.push_back(text + " ");
    std::string lower = text;
    for (char& c : lower) {
      c = static_cast<char>(c - 'A' + 'a');
    }
    words.push_back(lower);
    std::string mixed = text;
    mixed.back() = static_cast<char>(mixed.back() - 'A' + 'a');
    words.push_back(mixed);
  }
  for (const char* other : {"",
                            "GOBACKX",
                            "INITIALIZED",
                            "INITIALIZES",
                            "go",
                            "EXI",
                            "G",
                            "A",
                            "ACCEPT",
                            "ELSE",
                            "END-IF",
                            "WHEN",
                            "NOT",
                            "PROCEDURE",
                            "PROGRAM-ID",
                            "SECTION",
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                            "@DD",
                            "[F",
                            "\x80"
                            "DD"}) {
    words.emplace_back(other);
  }
  for (const std::string& word : words) {
    SCOPED_TRACE("word \"" + word + "\"");
    EXPECT_EQ(table.findVerb(word), linearFind(table, word));
  }
}

struct FindRow {
  std::string_view name;
  std::string_view word;
  int entry;  // 1-based table position, 0 for none
};

constexpr std::array kFindRows = {
    FindRow{"first verb", "ADD", 1},
    FindRow{"last verb", "WRITE", 51},
    FindRow{"GOBACK is found as itself, not as GO", "GOBACK", 24},
    FindRow{"GO is found as itself", "GO", 25},
    FindRow{"INITIATE stands before INITIALIZE", "INITIATE", 27},
    FindRow{"the longest verb fills all ten characters", "INITIALIZE", 28},
    FindRow{"a longer word never equals a shorter verb", "GOBACKX", 0},
    FindRow{"a word one longer than the longest verb", "INITIALIZED", 0},
    FindRow{"lower case never equals a verb", "go", 0},
    FindRow{"a prefix of a verb is no verb", "EXI", 0},
    FindRow{"the empty word is no verb", "", 0},
    FindRow{"padding is not part of the word", "GO ", 0},
};

TEST(FindVerb, Table) {
  VerbTable table;
  for (const FindRow& row : kFindRows) {
    SCOPED_TRACE(row.name);
    const VerbEntry* found = table.findVerb(row.word);
    if (row.entry == 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      EXPECT_EQ(found, &table.entries()[static_cast<std::size_t>(row.entry - 1)]);
    }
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

void expectHashedFindAgrees(VerbTable& table, std::string_view word) {
  const VerbEntry* expected = table.findVerb(word);
  const std::uint8_t index = hashedFind(word);
  if (expected == nullptr) {
    EXPECT_EQ(index, verb_lookup::kNone) << word;
  } else {
    ASSERT_NE(index, verb_lookup::kNone) << word;
    EXPECT_EQ(&table.entries()[index], expected) << word;
  }
}

TEST(VerbLookup, NamesAreTheTableInItsOrder) {
  const VerbTable table;
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    EXPECT_EQ(verb_lookup::kNames[i], table.entries()[i].verb.trimmedRight());
  }
}

TEST(VerbLookup, AgreesWithFindVerbOnVerbsAndNearMisses) {
  VerbTable table;
  for (const std::string_view verb : kExpectedOrder) {
    SCOPED_TRACE(verb);
    const std::string text(verb);
    expectHashedFindAgrees(table, text);
    expectHashedFindAgrees(table, text + "X");
    expectHashedFindAgrees(table, text + "S");
    expectHashedFindAgrees(table, text + std::string(1, '\0'));
    expectHashedFindAgrees(table, text.substr(0, text.size() - 1));
    expectHashedFindAgrees(table, text.substr(1));
    expectHashedFindAgrees(table, "X" + text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string changed = text;
      changed[i] = static_cast<char>(changed[i] ^ 0x20);  // lower case, or another letter
      expectHashedFindAgrees(table, changed);
      changed[i] = '\0';
      expectHashedFindAgrees(table, changed);
    }
  }
  for (const std::string_view word : {""sv, "G"sv, "GOB"sv, "INITIALIZED"sv, "TERMINATES"sv,
                                      "UNSTRINGS"sv, "\0\0\0\0"sv, "MOVE\0\0\0\0\0"sv}) {
    expectHashedFindAgrees(table, word);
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

TEST(VerbLookup, AgreesWithFindVerbOnRandomWords) {
  VerbTable table;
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
    expectHashedFindAgrees(table, word);
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace loctaly::analysis
