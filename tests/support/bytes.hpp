#pragma once

#include <string>
#include <string_view>

namespace loctaly::testing {

/// `text` with every byte below 0x20 or above 0x7E shown as \xHH, for readable failures.
inline std::string visible(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '\\') {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

/// `count` copies of `c`.
inline std::string repeat(char c, std::size_t count) {
  return std::string(count, c);
}

}  // namespace loctaly::testing
