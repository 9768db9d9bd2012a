#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace loctaly::scan {

/// Appends `value` in decimal, no separators.
inline void appendNumber(std::string& out, std::uint64_t value) {
  char digits[20];  // NOLINT(modernize-avoid-c-arrays): to_chars writes into a plain buffer
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

/// Appends `value` in decimal, right-aligned in `width` columns; a wider number takes what it
/// needs.
inline void appendRightAligned(std::string& out, std::uint64_t value, std::size_t width) {
  char digits[20];  // NOLINT(modernize-avoid-c-arrays): to_chars writes into a plain buffer
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<std::size_t>(result.ptr - digits);
  if (length < width) {
    out.append(width - length, ' ');
  }
  out.append(digits, result.ptr);
}

}  // namespace loctaly::scan
