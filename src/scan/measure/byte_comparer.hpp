#pragma once

#include "platform/system.hpp"
#include "platform/tree_system.hpp"
#include "scan/measure/content_index.hpp"
#include "scan/measure/text_normaliser.hpp"
#include "textio/read_buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace loctaly::scan {

/// Opens the file at `path` (relative to the working directory, or absolute) for reading, as
/// TreeSystem::openFileAt does. A path the system finds too long is followed one directory at
/// a time, so that a file of any depth the walk reaches can be opened again. value: the
/// descriptor.
[[nodiscard]] platform::Result openFileByPath(platform::TreeSystem& tree, const std::string& path);

/// How the bytes of two files compare.
enum class ByteComparison {
  Same,
  Different,
  /// One of them could not be opened or read to its end.
  Unreadable,
};

/// Compares two files byte for byte through two read buffers of its own, allocated once: no
/// file is ever held whole. Opens through `tree` and reads through `reads`. One thread.
class ByteComparer {
 public:
  ByteComparer(platform::TreeSystem& tree, platform::System& reads,
               std::size_t bufferSize = std::size_t{64} << 10);

  /// Whether the files at `first` and `second` hold the same bytes, `size` of them: Same when
  /// both do (at once when they are one file); Different when their bytes differ or either is
  /// no regular file of that size now.
  [[nodiscard]] ByteComparison compare(const std::string& first, const std::string& second,
                                       std::uint64_t size);

  /// Whether the files at `first` and `second` hold the same text in `form` (see
  /// TextNormaliser), each read once to its end: Same also when they are one file; Different
  /// when their texts differ or either is no regular file now.
  [[nodiscard]] ByteComparison compareText(const std::string& first, const std::string& second,
                                           TextForm form);

  /// The key of the text in `form` of the file at `path`, read again to its end; empty when it
  /// cannot be opened or read, or is no regular file now.
  [[nodiscard]] std::optional<ContentKey> textKeyOf(const std::string& path, TextForm form);

  /// Compares the files as `key` was made: by their bytes, `key.size` of them, or by their
  /// text in the form of the key.
  [[nodiscard]] ByteComparison compareAs(const ContentKey& key, const std::string& first,
                                         const std::string& second);

 private:
  platform::TreeSystem& tree_;
  platform::System& reads_;
  textio::ReadBuffer firstBuffer_;
  textio::ReadBuffer secondBuffer_;
  // Made at the first comparison of texts, and kept for the next.
  std::optional<TextNormaliser> firstText_;
  std::optional<TextNormaliser> secondText_;
};

}  // namespace loctaly::scan
