#pragma once

#include "textio/fixed_text.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loctaly::report {

/// The three widths a count is printed in: "ddd,ddd", "dd,ddd" and "d,ddd".
enum class CountFormat { Count7, Count6, Count5 };

/// A count edited to its field: exactly the format's width, right-aligned.
struct EditedCount {
  textio::FixedText<7> chars;
  std::size_t width = 0;

  /// The field's text, exactly `width` bytes.
  [[nodiscard]] constexpr std::string_view view() const { return chars.view().substr(0, width); }

  /// Lets an edited count go straight into FixedText::put, as a field of a line.
  constexpr operator std::string_view() const { return view(); }
};

/// The field width of `format`: 7, 6 or 5.
[[nodiscard]] constexpr std::size_t fieldWidth(CountFormat format) {
  switch (format) {
    case CountFormat::Count7:
      return 7;
    case CountFormat::Count6:
      return 6;
    case CountFormat::Count5:
      return 5;
  }
  return 0;
}

/// `value` as the field of `format`: only the low-order digits that fit (6, 5 or 4) are kept,
/// leading zeros and a leading comma become spaces, and "," separates thousands from hundreds.
/// Zero shows as "0" in the last column of Count7 and Count6 and as five spaces in Count5.
[[nodiscard]] constexpr EditedCount editCount(std::uint32_t value, CountFormat format) {
  EditedCount edited;
  edited.width = fieldWidth(format);
  const std::size_t comma = edited.width - 4;  // three digits stand right of the comma

  // Filling the field from its end leaves the high-order digits that do not fit unwritten.
  std::uint32_t rest = value;
  for (std::size_t position = edited.width; position-- > 0;) {
    if (position == comma) {
      edited.chars[position] = ',';
    } else {
      edited.chars[position] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
  }

  const std::size_t blankable = format == CountFormat::Count5 ? edited.width : edited.width - 1;
  for (std::size_t position = 0; position < blankable; ++position) {
    const char c = edited.chars[position];
    if (c != '0' && c != ',') {
      break;
    }
    edited.chars[position] = ' ';
  }
  return edited;
}

}  // namespace loctaly::report
