#pragma once

#include "scan/measure/content_index.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace loctaly::scan {

/// What a worker found when it compared the file it measured with the file before it that its
/// content's key named: the path of that file (empty when it compared with none) and whether
/// both held the same bytes (false also when either could not be read).
struct WorkerComparison {
  std::string with;
  bool same = false;
};

/// The files that stand for each content so far, shared by the workers, which measure files in
/// any order, and the one thread that tells duplicates in walk order. It is that thread's index
/// (see ContentIndex), plus the files measured and not yet told, at most one per key: the
/// earliest in walk order after the first of its key, which is not kept, so that the files
/// with no twin, almost all, cost no lock. So a worker can compare its file, ahead of the telling, with the file
/// its key will most likely be told a copy of, and memory grows by one small record per content
/// and by what is in flight, never by a whole path per file. Every call may come from any thread.
class SharedContents {
 public:
  /// For a worker that has measured the file at `path`, number `sequence` in walk order, as
  /// `key`: the path of a file before it with a key that may be `key` and its size, to compare
  /// with, empty when none is known yet; the file is then kept, in flight, as the earliest
  /// measured of its key (unless one before it is kept already).
  [[nodiscard]] std::string earlierOf(const ContentKey& key, std::uint64_t sequence,
                                      std::string_view path);

  /// Fills `paths` (emptied first) with the paths of the files told so far that stand for a
  /// content whose key may be `key`, of its size, in the order they were told.
  void toldWithKey(const ContentKey& key, std::vector<std::string>& paths);

  /// The file `sequence`, at `path`, measured as `key`, has been told: it is no longer in flight,
  /// and with `stands` it stands for its content from now on.
  void told(const ContentKey& key, std::uint64_t sequence, std::string_view path, bool stands);

  /// How many files are kept in flight now.
  [[nodiscard]] std::size_t inFlight();

 private:
  struct KeyHash {
    std::size_t operator()(const ContentKey& key) const {
      return static_cast<std::size_t>(key.digest.low ^ (key.size * 0x9E3779B97F4A7C15ULL));
    }
  };
  struct Measured {
    std::uint64_t sequence = 0;
    std::string path;
  };

  // The files in flight, spread over shards by key so that workers, each of which keeps every
  // file it measures here, seldom wait for one another.
  struct alignas(64) Shard {
    std::mutex mutex;
    std::unordered_map<ContentKey, Measured, KeyHash> inFlight;
    // inFlight's size, read without the lock by the telling.
    std::atomic<std::size_t> kept{0};
  };
  static constexpr std::size_t kShards = 64;
  // One bit per hash of a key, set by the first file of any key with that hash: a file whose
  // bit was clear has no file before it to look for, the case of almost every file.
  static constexpr std::size_t kSeenBits = std::size_t{1} << 20;

  Shard& shardOf(const ContentKey& key) { return shards_[KeyHash{}(key) % kShards]; }
  // Sets the key's bit; whether it was set already.
  bool seenBefore(const ContentKey& key);

  std::mutex indexMutex_;
  ContentIndex index_;
  std::vector<std::uint32_t> candidates_;
  std::array<Shard, kShards> shards_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> seen_ =  // NOLINT(modernize-avoid-c-arrays)
      std::make_unique<std::atomic<std::uint64_t>[]>(kSeenBits / 64);
};

}  // namespace loctaly::scan
