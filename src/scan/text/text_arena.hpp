#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Lasting copies of many short texts, one after another in blocks that never move: a view
/// that `keep` returns stays valid for the arena's life, and growing never copies what is held.
class TextArena {
 public:
  /// A copy of `text` held by the arena.
  std::string_view keep(std::string_view text) {
    if (text.empty()) {
      return {};
    }
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(text.size(), kBlockBytes));
    }
    std::string& block = blocks_.back();
    const std::size_t start = block.size();
    block += text;  // within the capacity reserved, so the block does not move
    return std::string_view(block).substr(start, text.size());
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  std::deque<std::string> blocks_;
};

}  // namespace loctaly::scan
