#pragma once

#include "analysis/verb_table.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace loctaly::analysis {

/// The statement verbs as the line scan finds them: one multiply-and-shift hash of a word's
/// first eight bytes picks the only verb the word can be, and one comparison, without a branch,
/// settles it. The answer is the verb of the table that equals the word exactly (case-sensitive,
/// whole word); the names are the table's, in its order.
namespace verb_lookup {

inline constexpr const std::array<std::string_view, kVerbCount>& kNames = kVerbNames;

inline constexpr std::uint8_t kNone = 0xFF;
inline constexpr std::size_t kHeadBytes = sizeof(std::uint64_t);
inline constexpr std::size_t kSlotBits = 8;

/// How many bytes from a word's start a lookup loads, whatever the word's length.
inline constexpr std::size_t kBytesRead = kHeadBytes + sizeof(std::uint16_t);

// Bytes are taken in memory order through bit_cast, so the keys built here and those loaded
// from a line agree on any byte order.
template <typename Unsigned, std::size_t Bytes>
constexpr Unsigned bytesOf(std::string_view text) {
  std::array<unsigned char, Bytes> bytes{};
  for (std::size_t i = 0; i < Bytes && i < text.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(text[i]);
  }
  return std::bit_cast<Unsigned>(bytes);
}

constexpr std::uint64_t headOf(std::string_view word) {
  return bytesOf<std::uint64_t, kHeadBytes>(word);
}

constexpr std::uint16_t tailOf(std::string_view word) {
  return word.size() > kHeadBytes
             ? bytesOf<std::uint16_t, sizeof(std::uint16_t)>(word.substr(kHeadBytes))
             : std::uint16_t{0};
}

template <typename Unsigned, std::size_t Count>
constexpr std::array<Unsigned, Count> prefixMasks() {
  std::array<Unsigned, Count> masks{};
  for (std::size_t length = 0; length < Count; ++length) {
    std::array<unsigned char, sizeof(Unsigned)> bytes{};
    for (std::size_t i = 0; i < length; ++i) {
      bytes[i] = 0xFF;
    }
    masks[length] = std::bit_cast<Unsigned>(bytes);
  }
  return masks;
}

/// The longest word `find` is asked about: the words of columns 7 to 72, and those of the part
/// of a free line that is recognised.
inline constexpr std::size_t kLongestWord = 256;

/// Keeps the first min(n, 8) bytes of a loaded head, for a word of n bytes, or the first n
/// bytes (0 to 2) of a tail.
inline constexpr auto kHeadMasks = [] {
  constexpr auto kShort = prefixMasks<std::uint64_t, kHeadBytes + 1>();
  std::array<std::uint64_t, kLongestWord + 1> masks{};
  for (std::size_t length = 0; length < masks.size(); ++length) {
    masks[length] = kShort[length < kHeadBytes ? length : kHeadBytes];
  }
  return masks;
}();
inline constexpr auto kTailMasks = prefixMasks<std::uint16_t, 3>();

constexpr std::size_t slotOf(std::uint64_t head, std::uint64_t multiplier) {
  return static_cast<std::size_t>((head * multiplier) >> (64 - kSlotBits));
}

/// The one other word the line scan looks up: after it on word 2, a line names its program.
inline constexpr std::string_view kProgramId = "PROGRAM-ID";

/// The headers of the other compilation units, looked up too, so that a line in the procedure
/// division costs no test of its own for them. Only their first ten bytes are compared, as a
/// verb's are: a word of the same length that differs past them comes out as one of them too,
/// so their lines are read again.
inline constexpr std::array<std::string_view, 3> kOtherUnits = {"FUNCTION-ID", "CLASS-ID",
                                                                "METHOD-ID"};

/// The first multiplier of a fixed sequence that gives every verb, kProgramId and each of
/// kOtherUnits a slot of its own.
constexpr std::uint64_t findMultiplier() {
  // The heads are made once: the search below must stay within what a compiler evaluates.
  std::array<std::uint64_t, kVerbCount + 1 + kOtherUnits.size()> heads{};
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    heads[i] = headOf(kNames[i]);
  }
  heads[kVerbCount] = headOf(kProgramId);
  for (std::size_t i = 0; i < kOtherUnits.size(); ++i) {
    heads[kVerbCount + 1 + i] = headOf(kOtherUnits[i]);
  }
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (int attempt = 0; attempt < 20000; ++attempt) {
    // splitmix64 steps: well-mixed odd candidates.
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t candidate = state;
    candidate = (candidate ^ (candidate >> 30)) * 0xBF58476D1CE4E5B9ULL;
    candidate = (candidate ^ (candidate >> 27)) * 0x94D049BB133111EBULL;
    candidate = (candidate ^ (candidate >> 31)) | 1U;
    std::array<bool, std::size_t{1} << kSlotBits> used{};
    bool distinct = true;
    for (std::size_t i = 0; i < heads.size() && distinct; ++i) {
      const std::size_t slot = slotOf(heads[i], candidate);
      distinct = !used[slot];
      used[slot] = true;
    }
    if (distinct) {
      return candidate;
    }
  }
  return 0;
}

inline constexpr std::uint64_t kMultiplier = findMultiplier();
static_assert(kMultiplier != 0, "no collision-free multiplier for the verbs");

struct Key {
  std::uint64_t head = 0;
  std::uint16_t tail = 0;
  std::uint8_t length = 0;
};

inline constexpr auto kKeys = [] {
  std::array<Key, kVerbCount> keys{};
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    keys[i] =
        Key{headOf(kNames[i]), tailOf(kNames[i]), static_cast<std::uint8_t>(kNames[i].size())};
  }
  return keys;
}();

/// Keeps the bytes 9 and 10 of a loaded tail that a word of n bytes has.
inline constexpr auto kTailMasksByLength = [] {
  std::array<std::uint16_t, kLongestWord + 1> masks{};
  for (std::size_t length = kHeadBytes; length < masks.size(); ++length) {
    masks[length] = kTailMasks[length - kHeadBytes < 2 ? length - kHeadBytes : 2];
  }
  return masks;
}();

/// Each key in its own slot, with a key no word matches in every other slot, so that a lookup
/// is one load and one comparison, with no test of the slot.
struct SlotKey {
  std::uint64_t head = 0;
  std::uint16_t tail = 0;
  std::uint8_t length = 0xFF;  // longer than any word asked about
  std::uint8_t index = kNone;
};

/// What `findOr` answers for kProgramId: one past the verbs and the `none` the line scan gives.
inline constexpr auto kProgramIdWord = static_cast<std::uint8_t>(kVerbCount + 1);
/// What `findOr` answers for each of kOtherUnits, and for a word that may be one (see there).
inline constexpr auto kOtherUnitWord = static_cast<std::uint8_t>(kVerbCount + 2);

inline constexpr auto kSlotKeys = [] {
  std::array<SlotKey, std::size_t{1} << kSlotBits> slots{};
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    slots[slotOf(kKeys[i].head, kMultiplier)] =
        SlotKey{kKeys[i].head, kKeys[i].tail, kKeys[i].length, static_cast<std::uint8_t>(i)};
  }
  slots[slotOf(headOf(kProgramId), kMultiplier)] =
      SlotKey{headOf(kProgramId), tailOf(kProgramId), static_cast<std::uint8_t>(kProgramId.size()),
              kProgramIdWord};
  for (const std::string_view unit : kOtherUnits) {
    slots[slotOf(headOf(unit), kMultiplier)] =
        SlotKey{headOf(unit), tailOf(unit), static_cast<std::uint8_t>(unit.size()), kOtherUnitWord};
  }
  return slots;
}();

/// Whether every byte of `text` is an upper-case ASCII letter or below 0x40: the bytes that
/// `caseFolded` keeps apart from all others but their own lower case.
constexpr bool foldsExactly(std::string_view text) {
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 0 && c < 0x40))) {
      return false;
    }
  }
  return true;
}

/// `bytes` with bit 5 cleared in each byte that has bit 6 set, eight at a time. A byte comes out
/// equal to an upper-case letter exactly when it is that letter in either case, and equal to a
/// byte below 0x40 exactly when it is that byte: for words written in such bytes alone, as the
/// keywords are, comparing folded bytes is comparing ignoring ASCII case, and no byte from 0x80
/// on ever matches. Three operations, where upper-casing 'a' to 'z' alone would take seven.
constexpr std::uint64_t caseFolded(std::uint64_t bytes) {
  constexpr std::uint64_t kBit6 = 0x4040404040404040ULL;
  return bytes & ~((bytes & kBit6) >> 1);
}

static_assert(
    [] {
      bool exact = foldsExactly(kProgramId);
      for (const std::string_view unit : kOtherUnits) {
        exact = exact && foldsExactly(unit);
      }
      for (const std::string_view name : kNames) {
        exact = exact && foldsExactly(name);
      }
      return exact;
    }(),
    "caseFolded compares every key ignoring case");

/// `find` for the line scan: kProgramIdWord for kProgramId, kOtherUnitWord for a word that may
/// be one of kOtherUnits, `none` for any other word that is no verb, and no branch on the word, as
/// whether a word is a verb is what a branch predictor guesses worst. With `AnyCase` the word's
/// ASCII letters match in either case.
template <bool AnyCase = false>
inline std::uint8_t findOr(const char* word, std::size_t length, std::uint8_t none) {
  std::uint64_t head = 0;
  std::memcpy(&head, word, sizeof(head));
  std::uint16_t tail = 0;
  std::memcpy(&tail, word + kHeadBytes, sizeof(tail));
  if constexpr (AnyCase) {
    head = caseFolded(head);
    tail = static_cast<std::uint16_t>(caseFolded(tail));
  }
  head &= kHeadMasks[length];
  tail &= kTailMasksByLength[length];
  const SlotKey& key = kSlotKeys[slotOf(head, kMultiplier)];
  // A word of another length may share a key's first eight bytes, padding included.
  const bool same = (key.head == head) & (key.length == length) & (key.tail == tail);
  const auto keep = static_cast<std::uint8_t>(0U - static_cast<unsigned>(same));
  return static_cast<std::uint8_t>((key.index & keep) | (none & ~keep));
}

/// The index in table order of the verb that the `length` bytes at `word` spell (in either case
/// with `AnyCase`), or kNone; `length` is at most kLongestWord. Reads kBytesRead bytes from
/// `word` whatever `length` is; only the first `length` count.
template <bool AnyCase = false>
inline std::uint8_t find(const char* word, std::size_t length) {
  const std::uint8_t index = findOr<AnyCase>(word, length, kNone);
  return index < kVerbCount ? index : kNone;
}

}  // namespace verb_lookup
}  // namespace loctaly::analysis
