#pragma once

#include "platform/system.hpp"
#include "platform/tree_system.hpp"
#include "scan/content_index.hpp"
#include "scan/file_comparison.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loctaly::scan {

/// Tells, for each file measured, taken in path order, the first file before it with the same
/// bytes. A file whose key matches one before it is compared with that one byte for byte, so
/// that two files whose digests collide are never taken for one; memory grows by one small
/// record per distinct content (see ContentIndex), never by file contents. Runs in one thread.
class DuplicateFiles {
 public:
  /// Files are opened again through `tree` and read through `reads`.
  DuplicateFiles(platform::TreeSystem& tree, platform::System& reads);

  /// The path of the first file taken before with the same bytes as the file at `path`, whose
  /// content was measured as `key`; empty when there is none, and `path` then stands for its
  /// content from here on. Two files are the same only when both can be read whole and agree
  /// byte for byte, and two empty files always are; one that cannot be read is taken as
  /// different (it was measured, so its row stands, as the first of its content).
  [[nodiscard]] std::string firstWithSameBytes(const std::string& path, const ContentKey& key);

 private:
  platform::TreeSystem& tree_;
  platform::System& reads_;
  ContentIndex index_;
  // Made at the first comparison, so that a scan without one never holds its buffers.
  std::optional<FileComparer> comparer_;
  std::vector<std::uint32_t> candidates_;
  std::string candidate_;
};

}  // namespace loctaly::scan
