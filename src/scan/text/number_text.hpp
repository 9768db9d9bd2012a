#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Appends `value` in decimal, no separators.
inline void appendNumber(std::string& out, std::uint64_t value) {
  std::array<char, 20> digits;  // the 20 digits of 2^64 - 1
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), result.ptr);
}

/// Appends `value` in decimal, right-aligned in `width` columns; a wider number takes what it
/// needs.
inline void appendRightAligned(std::string& out, std::uint64_t value, std::size_t width) {
  std::array<char, 20> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  const auto length = static_cast<std::size_t>(result.ptr - digits.data());
  if (length < width) {
    out.append(width - length, ' ');
  }
  out.append(digits.data(), result.ptr);
}

/// Appends `text` right-aligned in `width` bytes; a longer text takes what it needs.
inline void appendRightAlignedText(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) {
    out.append(width - text.size(), ' ');
  }
  out += text;
}

}  // namespace loctaly::scan
