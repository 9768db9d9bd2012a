#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Names on disk and COBOL words are bytes: only the 26 ASCII letters fold, and every other byte
// (0x80-0xFF included) is left as it is, whatever the locale, so that a name compares the same
// on every machine. The selection of files folds for every directory entry, hence inline and
// branch-light.

namespace loctaly::scan {

/// `c` in lower case when it is an ASCII capital letter ('A' to 'Z'), otherwise `c` itself.
[[nodiscard]] constexpr char asciiLower(char c) {
  // The unsigned difference is below 26 for 'A' to 'Z' alone: one compare, and a select.
  return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c | 0x20) : c;
}

/// `c` in upper case when it is an ASCII small letter ('a' to 'z'), otherwise `c` itself.
[[nodiscard]] constexpr char asciiUpper(char c) {
  return static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c & ~0x20) : c;
}

/// `text` with each ASCII capital letter in lower case, every other byte as it is.
[[nodiscard]] inline std::string toAsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = asciiLower(c);
  }
  return lower;
}

/// `text` with each ASCII small letter in upper case, every other byte as it is.
[[nodiscard]] inline std::string toAsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = asciiUpper(c);
  }
  return upper;
}

/// Whether `a` and `b` hold the same bytes once their ASCII letters are folded to one case.
[[nodiscard]] constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i];
    const char y = b[i];
    // Equal bytes, the usual case, cost one compare. Two others match only as the two cases of
    // one letter: they differ in bit 0x20 alone, and with it set the byte is 'a' to 'z'.
    if (x != y && ((x ^ y) != 0x20 || static_cast<unsigned char>((x | 0x20) - 'a') >= 26)) {
      return false;
    }
  }
  return true;
}

}  // namespace loctaly::scan
