/*
 * Looks up the earlier files that share a file's key, confirms a match by content, and records the
 * verdict in the shared contents before returning it.
 */
#include "scan/measure/duplicate_files.hpp"

#include <utility>

namespace loctaly::scan {

DuplicateFiles::DuplicateFiles(platform::TreeSystem& tree, platform::System& reads)
    : tree_(tree), reads_(reads) {}

std::string DuplicateFiles::firstWithSameBytes(const std::string& path, const ContentKey& key,
                                               std::uint64_t sequence,
                                               const WorkerComparison& compared) {
  contents_.toldWithKey(key, candidates_);
  for (std::string& candidate : candidates_) {
    bool same = key.size == 0;
    // A worker's "different" counts too: the loop moves on without reading this candidate again.
    if (!same && !compared.with.empty() && compared.with == candidate) {
      same = compared.same;
    } else if (!same) {
      if (!comparer_) {
        comparer_.emplace(tree_, reads_);
      }
      same = comparer_->compareAs(key, candidate, path) == ByteComparison::Same;
    }
    if (same) {
      contents_.told(key, sequence, path, false);
      return std::move(candidate);
    }
  }
  // Also reached when every candidate differs, so one key can have several first files.
  contents_.told(key, sequence, path, true);
  return {};
}

}  // namespace loctaly::scan
