#include "analysis/verb_table.hpp"

#include <cstdint>
#include <string_view>

namespace loctaly::analysis {

namespace {

// The statement verbs in their fixed order, which is also the order of the detail lines. GOBACK
// must stay before GO and INITIATE before INITIALIZE.
constexpr std::array<std::string_view, kVerbCount> kVerbs = {
    "ADD",      "ALTER",    "CALL",     "CANCEL",     "CHAIN",   "CLOSE",  "COMMIT",   "COMPUTE",
    "CONTINUE", "COPY",     "DELETE",   "DISABLE",    "DISPLAY", "DIVIDE", "ENABLE",   "ENTER",
    "ENTRY",    "EVALUATE", "EXAMINE",  "EXEC",       "EXECUTE", "EXIT",   "GENERATE", "GOBACK",
    "GO",       "IF",       "INITIATE", "INITIALIZE", "INSPECT", "MERGE",  "MOVE",     "MULTIPLY",
    "OPEN",     "PERFORM",  "READ",     "RECEIVE",    "RELEASE", "RETURN", "REWRITE",  "SEARCH",
    "SEND",     "SET",      "SORT",     "START",      "STOP",    "STRING", "SUBTRACT", "TERMINATE",
    "UNSTRING", "USE",      "WRITE",
};

constexpr std::size_t kMaxVerbLength = VerbText::size();
constexpr std::size_t kLetters = 26;
constexpr std::size_t kSlotsPerBucket = 4;
constexpr std::uint8_t kNoVerb = 0xFF;

// Verbs bucketed by length and first letter, each bucket in table order, so that a lookup
// compares the word with at most a few verbs of exactly its length.
using Bucket = std::array<std::uint8_t, kSlotsPerBucket>;
using Buckets = std::array<Bucket, (kMaxVerbLength + 1) * kLetters>;

constexpr std::size_t bucketIndex(std::size_t length, unsigned char first) {
  return length * kLetters + static_cast<std::size_t>(first - 'A');
}

constexpr bool verbsFitBuckets() {
  for (const std::string_view verb : kVerbs) {
    if (verb.empty() || verb.size() > kMaxVerbLength || verb[0] < 'A' || verb[0] > 'Z') {
      return false;
    }
    std::size_t sameBucket = 0;
    for (const std::string_view other : kVerbs) {
      if (other.size() == verb.size() && other[0] == verb[0]) {
        ++sameBucket;
      }
    }
    if (sameBucket > kSlotsPerBucket) {
      return false;
    }
  }
  return true;
}
static_assert(verbsFitBuckets());

constexpr Buckets makeBuckets() {
  Buckets buckets{};
  for (Bucket& bucket : buckets) {
    bucket.fill(kNoVerb);
  }
  for (std::size_t i = 0; i < kVerbs.size(); ++i) {
    Bucket& bucket =
        buckets[bucketIndex(kVerbs[i].size(), static_cast<unsigned char>(kVerbs[i][0]))];
    std::size_t slot = 0;
    while (bucket[slot] != kNoVerb) {
      ++slot;
    }
    bucket[slot] = static_cast<std::uint8_t>(i);
  }
  return buckets;
}

constexpr Buckets kBuckets = makeBuckets();

}  // namespace

VerbTable::VerbTable() {
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    entries_[i].verb = VerbText(kVerbs[i]);
  }
}

void VerbTable::reset() {
  for (VerbEntry& entry : entries_) {
    entry.count.reset();
  }
}

VerbEntry* VerbTable::findVerb(std::string_view word) {
  if (word.empty() || word.size() > kMaxVerbLength) {
    return nullptr;
  }
  const auto first = static_cast<unsigned char>(word[0]);
  if (first < 'A' || first > 'Z') {
    return nullptr;
  }
  for (const std::uint8_t index : kBuckets[bucketIndex(word.size(), first)]) {
    if (index == kNoVerb) {
      break;
    }
    if (kVerbs[index] == word) {
      return &entries_[index];
    }
  }
  return nullptr;
}

}  // namespace loctaly::analysis
