#include "analysis/verb_table.hpp"

#include <string_view>

namespace loctaly::analysis {

VerbTable::VerbTable() {
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    entries_[i].verb = VerbText(kVerbNames[i]);
  }
}

void VerbTable::reset() {
  for (VerbEntry& entry : entries_) {
    entry.count.reset();
  }
}

VerbEntry* VerbTable::findVerb(std::string_view word) {
  // In table order, so that the first verb that equals the word wins.
  for (VerbEntry& entry : entries_) {
    if (entry.verb.trimmedRight() == word) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace loctaly::analysis
