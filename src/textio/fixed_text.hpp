#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace loctaly::textio {

/// A fixed-width text field of N single-byte characters, space-filled when created. Bytes are
/// data: NUL, 0x1A and 0x80-0xFF are ordinary characters here.
template <std::size_t N>
struct FixedText {
  std::array<char, N> chars;

  constexpr FixedText() { chars.fill(' '); }
  constexpr explicit FixedText(std::string_view text) {
    chars.fill(' ');
    put(1, text);
  }

  static constexpr std::size_t size() { return N; }

  /// All N bytes.
  [[nodiscard]] constexpr std::string_view view() const { return {chars.data(), N}; }

  /// The text without its trailing spaces.
  [[nodiscard]] constexpr std::string_view trimmedRight() const {
    std::size_t end = N;
    while (end > 0 && chars[end - 1] == ' ') {
      --end;
    }
    return {chars.data(), end};
  }

  /// The text up to its first space or NUL.
  [[nodiscard]] constexpr std::string_view nameView() const {
    std::size_t end = 0;
    while (end < N && chars[end] != ' ' && chars[end] != '\0') {
      ++end;
    }
    return {chars.data(), end};
  }

  /// Writes `text` from 1-based `column` on; whatever would pass column N is dropped.
  constexpr void put(std::size_t column, std::string_view text) {
    if (column == 0 || column > N) {
      return;
    }
    const std::size_t room = N - (column - 1);
    const std::size_t count = std::min(room, text.size());
    std::copy_n(text.data(), count, chars.begin() + static_cast<std::ptrdiff_t>(column - 1));
  }

  constexpr void fill(char c) { chars.fill(c); }

  constexpr char& operator[](std::size_t index) { return chars[index]; }
  constexpr char operator[](std::size_t index) const { return chars[index]; }

  friend constexpr bool operator==(const FixedText&, const FixedText&) = default;
};

inline constexpr std::size_t kRecordLength = 80;

/// One 80-character record of a text record file.
using Record = FixedText<kRecordLength>;

/// The longest line of the variable layout that compilers read: its columns past this are
/// dropped.
inline constexpr std::size_t kWideRecordLength = 250;

/// One line read as a record of the variable layout.
using WideRecord = FixedText<kWideRecordLength>;

}  // namespace loctaly::textio
