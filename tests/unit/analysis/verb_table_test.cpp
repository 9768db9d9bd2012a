#include "analysis/verb_table.hpp"

#include <gtest/gtest.h>

#include <array>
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

}  // namespace
}  // namespace loctaly::analysis
