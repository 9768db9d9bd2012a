#include "scan/measure/shared_contents.hpp"

namespace loctaly::scan {

bool SharedContents::seenBefore(const ContentKey& key) {
  // Mixed again, so that the bit and the shard come from different bits of the hash.
  const std::size_t bit = (KeyHash{}(key) * 0x2545F4914F6CDD1DULL) >> 44;
  const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
  return (seen_[bit / 64].fetch_or(mask, std::memory_order_relaxed) & mask) != 0;
}

std::string SharedContents::earlierOf(const ContentKey& key, std::uint64_t sequence,
                                      std::string_view path) {
  // The first file of a key costs no lock and is not kept: a twin measured while it is still
  // in flight leaves the comparison to the telling.
  if (!seenBefore(key)) {
    return {};
  }
  {
    const std::lock_guard lock(indexMutex_);
    index_.candidates(key, candidates_);
    for (const std::uint32_t number : candidates_) {
      const ContentIndex::File file = index_.file(number);
      if (file.size == key.size) {
        return std::string(file.path);  // the first the telling will compare with
      }
    }
  }
  Shard& shard = shardOf(key);
  const std::lock_guard lock(shard.mutex);
  const auto [entry, added] = shard.inFlight.try_emplace(key);
  Measured& earliest = entry->second;
  if (added) {
    shard.kept.fetch_add(1, std::memory_order_relaxed);
  } else if (earliest.sequence < sequence) {
    return earliest.path;
  }
  // A file after this one may have been kept while this one was still being read.
  earliest.sequence = sequence;
  earliest.path.assign(path);
  return {};
}

void SharedContents::toldWithKey(const ContentKey& key, std::vector<std::string>& paths) {
  paths.clear();
  const std::lock_guard lock(indexMutex_);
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
  // Into the index before out of the shard, so that a worker that looks in both seldom misses
  // the file; one that does only leaves its comparison to the telling.
  if (stands) {
    const std::lock_guard lock(indexMutex_);
    (void)index_.add(key, path);  // past ContentIndex::kMaxFiles, later copies go unnoticed
  }
  // A file kept in flight was kept before it was handed to the telling, so an empty shard
  // does not hold it.
  Shard& shard = shardOf(key);
  if (shard.kept.load(std::memory_order_relaxed) == 0) {
    return;
  }
  const std::lock_guard lock(shard.mutex);
  const auto kept = shard.inFlight.find(key);
  if (kept != shard.inFlight.end() && kept->second.sequence == sequence) {
    shard.inFlight.erase(kept);
    shard.kept.fetch_sub(1, std::memory_order_relaxed);
  }
}

std::size_t SharedContents::inFlight() {
  std::size_t count = 0;
  for (Shard& shard : shards_) {
    const std::lock_guard lock(shard.mutex);
    count += shard.inFlight.size();
  }
  return count;
}

}  // namespace loctaly::scan
