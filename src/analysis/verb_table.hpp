#pragma once

#include "analysis/file_counters.hpp"
#include "textio/fixed_text.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace loctaly::analysis {

inline constexpr std::size_t kVerbCount = 51;
using VerbText = textio::FixedText<10>;

// The statement verbs in their fixed order, which is also the order of the detail lines. GOBACK
// must stay before GO and INITIATE before INITIALIZE.
inline constexpr std::array<std::string_view, kVerbCount> kVerbNames = {
    "ADD",      "ALTER",    "CALL",     "CANCEL",     "CHAIN",   "CLOSE",  "COMMIT",   "COMPUTE",
    "CONTINUE", "COPY",     "DELETE",   "DISABLE",    "DISPLAY", "DIVIDE", "ENABLE",   "ENTER",
    "ENTRY",    "EVALUATE", "EXAMINE",  "EXEC",       "EXECUTE", "EXIT",   "GENERATE", "GOBACK",
    "GO",       "IF",       "INITIATE", "INITIALIZE", "INSPECT", "MERGE",  "MOVE",     "MULTIPLY",
    "OPEN",     "PERFORM",  "READ",     "RECEIVE",    "RELEASE", "RETURN", "REWRITE",  "SEARCH",
    "SEND",     "SET",      "SORT",     "START",      "STOP",    "STRING", "SUBTRACT", "TERMINATE",
    "UNSTRING", "USE",      "WRITE",
};

/// One statement verb (upper case, space-padded to 10) and its count in the current file.
struct VerbEntry {
  VerbText verb;
  Count24 count;
};

/// The 51 statement verbs in their fixed order, which is also the order of the detail lines.
class VerbTable {
 public:
  VerbTable();

  /// Sets every count to 0.
  void reset();

  [[nodiscard]] const std::array<VerbEntry, kVerbCount>& entries() const { return entries_; }
  /// The entry at `index` in table order (0 to kVerbCount - 1).
  [[nodiscard]] VerbEntry& entry(std::size_t index) { return entries_[index]; }

  /// The first entry whose verb equals `word` exactly (case-sensitive, whole word; `word` holds
  /// no padding), or nullptr.
  [[nodiscard]] VerbEntry* findVerb(std::string_view word);

 private:
  std::array<VerbEntry, kVerbCount> entries_;
};

}  // namespace loctaly::analysis
