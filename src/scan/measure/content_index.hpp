#pragma once

#include "platform/content_hash.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// What two files are compared by: their bytes, or their text (see TextNormaliser) in the
/// fixed layout's columns or in whole lines.
enum class ContentForm : std::uint8_t { Bytes, FixedText, WholeText };

/// What a file's whole content is known by: its size and the digest of its bytes, or of its
/// text and the text's size, as `form` says.
struct ContentKey {
  std::uint64_t size = 0;
  platform::Digest digest;
  ContentForm form = ContentForm::Bytes;

  friend bool operator==(const ContentKey&, const ContentKey&) = default;
};

/// The files of a scan that each stand for a content, in the order they were added, found again
/// by their content's key. A file costs what its path adds to the path added before it (in walk
/// order most of a path is the one before's), its size, and a slot of 8 bytes that keeps 32 bits
/// of its key, enough to find the files that may have it. Runs in one thread.
class ContentIndex {
 public:
  /// A file added: its path and its size.
  struct File {
    std::string_view path;
    std::uint64_t size = 0;
  };

  /// Adds `path` as the file of `key` added last. False, and nothing added, once kMaxFiles are.
  bool add(const ContentKey& key, std::string_view path);

  /// Fills `files` (emptied first) with the numbers of the files added with a key that may be
  /// `key`, in the order they were added: every file of that key, and now and then one of
  /// another key (tell them apart by size, then by their bytes).
  void candidates(const ContentKey& key, std::vector<std::uint32_t>& files) const;

  /// The file numbered `file` (from `candidates`); its path lasts until the next call.
  [[nodiscard]] File file(std::uint32_t file);

  [[nodiscard]] std::size_t size() const { return files_; }

  /// The most files kept: 80% of the 2^32 slots that a tag can address.
  static constexpr std::uint32_t kMaxFiles = 3'400'000'000U;

 private:
  // A path is decoded forward from the last restart before it, a record that holds its path
  // whole. The next restart comes once the records after one are kRestartFiles at least and hold
  // at least as many bytes as it does: restarts take at most half of what is stored, and
  // decoding reads at most twice a restart's bytes or kRestartFiles records. So a tree 10,000
  // levels deep, whose paths run to 20,000 bytes, stores a path whole only now and then.
  struct Restart {
    std::uint32_t firstFile = 0;
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
  };
  static constexpr std::size_t kRestartFiles = 16;
  // Records go in blocks of this size (a larger record in one of its own), so that growing
  // never copies what is stored.
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

  void insertSlot(std::uint64_t slot);
  void grow();
  [[nodiscard]] std::size_t homeOf(std::uint32_t tag) const;

  // Open addressing: each slot is 0 or a file's key tag (high half) and its number plus 1.
  std::vector<std::uint64_t> slots_;
  unsigned slotBits_ = 0;
  std::uint32_t files_ = 0;
  std::vector<std::string> blocks_;
  std::vector<Restart> restarts_;
  std::string last_;  // the path added last, which the next one is stored against
  std::size_t restartLength_ = 0;
  std::size_t sinceRestartBytes_ = 0;
  std::size_t sinceRestartFiles_ = 0;
  std::string decoded_;
};

}  // namespace loctaly::scan
