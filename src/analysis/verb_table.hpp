#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "analysis/file_counters.hpp"
#include "textio/fixed_text.hpp"

namespace loctaly::analysis {

inline constexpr std::size_t kVerbCount = 51;
using VerbText = textio::FixedText<10>;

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

  /// The first entry whose verb equals `word` exactly (case-sensitive, whole word; `word` holds
  /// no padding), or nullptr.
  [[nodiscard]] VerbEntry* findVerb(std::string_view word);

 private:
  std::array<VerbEntry, kVerbCount> entries_;
};

}  // namespace loctaly::analysis
