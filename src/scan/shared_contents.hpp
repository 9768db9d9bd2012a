#pragma once

#include "scan/content_index.hpp"

#include <cstdint>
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
/// earliest in walk order. So a worker can compare its file, ahead of the telling, with the file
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

  std::mutex mutex_;
  ContentIndex index_;
  std::vector<std::uint32_t> candidates_;
  std::unordered_map<ContentKey, Measured, KeyHash> inFlight_;
};

}  // namespace loctaly::scan
