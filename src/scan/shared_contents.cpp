#include "scan/shared_contents.hpp"

namespace loctaly::scan {

std::string SharedContents::earlierOf(const ContentKey& key, std::uint64_t sequence,
                                      std::string_view path) {
  const std::lock_guard lock(mutex_);
  index_.candidates(key, candidates_);
  for (const std::uint32_t number : candidates_) {
    const ContentIndex::File file = index_.file(number);
    if (file.size == key.size) {
      return std::string(file.path);  // the first the telling will compare with
    }
  }
  const auto [entry, added] = inFlight_.try_emplace(key);
  Measured& earliest = entry->second;
  if (!added && earliest.sequence < sequence) {
    return earliest.path;
  }
  // A file after this one may have been kept while this one was still being read.
  earliest.sequence = sequence;
  earliest.path.assign(path);
  return {};
}

void SharedContents::toldWithKey(const ContentKey& key, std::vector<std::string>& paths) {
  paths.clear();
  const std::lock_guard lock(mutex_);
  index_.candidates(key, candidates_);
  for (const std::uint32_t number : candidates_) {
    const ContentIndex::File file = index_.file(number);
    if (file.size == key.size) {
      paths.emplace_back(file.path);
    }
  }
}

void SharedContents::told(const ContentKey& key, std::uint64_t sequence, std::string_view path,
                          bool stands) {
  const std::lock_guard lock(mutex_);
  // In one step with the adding, so that a worker finds the file in one place or the other.
  const auto kept = inFlight_.find(key);
  if (kept != inFlight_.end() && kept->second.sequence == sequence) {
    inFlight_.erase(kept);
  }
  if (stands) {
    (void)index_.add(key, path);  // past ContentIndex::kMaxFiles, later copies go unnoticed
  }
}

std::size_t SharedContents::inFlight() {
  const std::lock_guard lock(mutex_);
  return inFlight_.size();
}

}  // namespace loctaly::scan
