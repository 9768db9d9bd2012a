#include "scan/duplicate_files.hpp"

namespace loctaly::scan {

DuplicateFiles::DuplicateFiles(platform::TreeSystem& tree, platform::System& reads)
    : tree_(tree), reads_(reads) {}

std::string DuplicateFiles::firstWithSameBytes(const std::string& path, const ContentKey& key) {
  index_.candidates(key, candidates_);
  for (const std::uint32_t number : candidates_) {
    const ContentIndex::File file = index_.file(number);
    if (file.size != key.size) {
      continue;  // another key that shares the few bits the index keeps
    }
    if (key.size == 0) {
      return std::string(file.path);
    }
    candidate_.assign(file.path);
    if (!comparer_) {
      comparer_.emplace(tree_, reads_);
    }
    if (comparer_->compare(candidate_, path, key.size) == Comparison::Same) {
      return candidate_;
    }
  }
  (void)index_.add(key, path);  // past ContentIndex::kMaxFiles, later copies go unnoticed
  return {};
}

}  // namespace loctaly::scan
