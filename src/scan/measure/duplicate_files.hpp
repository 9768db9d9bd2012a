#pragma once

#include "platform/system.hpp"
#include "platform/tree_system.hpp"
#include "scan/measure/byte_comparer.hpp"
#include "scan/measure/content_index.hpp"
#include "scan/measure/shared_contents.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loctaly::scan {

/// Tells, for each file measured, taken in path order, the first file before it with the same
/// bytes, or the same text where its key is made of its text. A file whose key matches one
/// before it is compared with that one byte for byte (text for text), so that two files whose
/// digests collide are never taken for one; memory grows by one small
/// record per distinct content (see SharedContents), never by file contents. A worker may have
/// made the comparison already, as it measured the file (see `contents`); this verdict stands
/// all the same, as the walk's order alone decides which file is the first. Runs in one thread.
class DuplicateFiles {
 public:
  /// Files are opened again through `tree` and read through `reads`.
  DuplicateFiles(platform::TreeSystem& tree, platform::System& reads);

  /// The path of the first file taken before with the same bytes as the file at `path`, whose
  /// content was measured as `key`; empty when there is none, and `path` then stands for its
  /// content from here on. Two files are the same only when both can be read whole and agree
  /// byte for byte (or text for text, as `key.form` says), and two empty ones always are; one that
  /// cannot be read is taken as different (it was measured, so its row stands, as the first of its
  /// content). With `sequence`, the file's number in walk order, as the workers were told it, and
  /// with `compared`, the comparison a worker made for the file: it is taken instead of comparing
  /// again where it is about the very file to compare with, and that file alone.
  [[nodiscard]] std::string firstWithSameBytes(const std::string& path, const ContentKey& key,
                                               std::uint64_t sequence = kUnnumbered,
                                               const WorkerComparison& compared = {});

  /// What the workers share with this object: it must outlive them.
  [[nodiscard]] SharedContents& contents() { return contents_; }

  /// The sequence of a file no worker was told of.
  static constexpr std::uint64_t kUnnumbered = UINT64_MAX;

 private:
  platform::TreeSystem& tree_;
  platform::System& reads_;
  SharedContents contents_;
  // Made at the first comparison, so that a scan without one never holds its buffers.
  std::optional<ByteComparer> comparer_;
  std::vector<std::string> candidates_;
};

}  // namespace loctaly::scan
