/*
 * Checks UTF-8 sequence recognition against a table of chosen byte strings and against a second
 * decoder built from bit arithmetic, then checks the conversion from ISO-8859-1. A length of 0
 * means that no well-formed sequence starts at the first byte, and the table and the second
 * decoder both keep to that. The two comparison tests stop at the first disagreement and print its
 * bytes.
 */
#include "scan/text/utf8.hpp"

#include "support/bytes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

using namespace std::string_view_literals;

// The sequence lengths met walking `text`, 0 standing for one bad byte.
std::vector<std::size_t> pieces(std::string_view text) {
  std::vector<std::size_t> lengths;
  while (!text.empty()) {
    const std::size_t length = utf8SequenceLength(text);
    lengths.push_back(length);
    // A length of 0 would leave the view as it is and the loop would not end, so a bad byte is
    // dropped by itself. E2 C3 A9 gives 0, loses E2, then gives 2 for C3 A9: {0, 2}.
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return lengths;
}

struct Utf8Case {
  std::string_view name;
  std::string_view bytes;
  std::vector<std::size_t> pieces;
};

TEST(Utf8, EachByteOutsideAWellFormedSequenceIsOneBadByte) {
  // A hex escape takes all the hex digits that follow it, so \x82 and A stand in separate
  // literals; together they would read as one escape, \x82A. The sv suffix keeps the NUL in the
  // first row, where a plain C string would end.
  const std::vector<Utf8Case> cases = {
      {"ASCII, NUL included", "A\0"sv, {1, 1}},
      {"two bytes", "\xC3\xA9"sv, {2}},
      {"three bytes", "\xE2\x82\xAC"sv, {3}},
      {"U+10000, the first of four bytes", "\xF0\x90\x80\x80"sv, {4}},
      {"U+10FFFF, the last scalar value", "\xF4\x8F\xBF\xBF"sv, {4}},
      {"U+D7FF, just below the surrogates", "\xED\x9F\xBF"sv, {3}},
      {"U+FFFF, a noncharacter, is still well formed", "\xEF\xBF\xBF"sv, {3}},
      {"overlong '/' in two bytes", "\xC0\xAF"sv, {0, 0}},
      {"overlong U+007F in two bytes", "\xC1\xBF"sv, {0, 0}},
      {"overlong in three bytes", "\xE0\x80\xAF"sv, {0, 0, 0}},
      {"overlong in four bytes", "\xF0\x8F\xBF\xBF"sv, {0, 0, 0, 0}},
      {"surrogate U+D800", "\xED\xA0\x80"sv, {0, 0, 0}},
      {"surrogate U+DFFF", "\xED\xBF\xBF"sv, {0, 0, 0}},
      {"U+110000, beyond the last", "\xF4\x90\x80\x80"sv, {0, 0, 0, 0}},
      {"F5 to FF never lead", "\xF5\x80\xFE\xFF"sv, {0, 0, 0, 0}},
      {"a continuation byte alone", "\x80\xBF"sv, {0, 0}},
      {"a sequence cut by the end", "\xE2\x82"sv, {0, 0}},
      {"a sequence cut by ASCII",
       "\xE2\x82"
       "A"sv,
       {0, 0, 1}},
      {"a sequence cut by another lead, which starts afresh", "\xE2\xC3\xA9"sv, {0, 2}},
      {"four bytes cut after three",
       "\xF0\x9F\x98"
       "x"sv,
       {0, 0, 0, 1}},
  };
  for (const Utf8Case& utf8Case : cases) {
    SCOPED_TRACE(std::string(utf8Case.name) + ": " + testing::visible(utf8Case.bytes));
    EXPECT_EQ(pieces(utf8Case.bytes), utf8Case.pieces);
    // Valid means that no expected piece is 0, so {0, 2} expects false although a good sequence
    // follows the bad byte.
    bool allValid = true;
    for (const std::size_t length : utf8Case.pieces) {
      allValid = allValid && length != 0;
    }
    EXPECT_EQ(isValidUtf8(utf8Case.bytes), allValid);
  }
}

// The definition read another way: decode the bits the lead byte announces, then keep only the
// shortest form of a scalar value.
std::size_t decodedLength(std::string_view text) {
  // `text` must not be empty. Without the cast, where plain char is signed, C3 would be negative,
  // compare below 0x80 and pass for ASCII.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned value = 0;
  if (lead < 0x80) {
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1FU;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0FU;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07U;
  } else {
    // Continuation bytes and F8 to FF end here. F5 to F7 match the four-byte mask and fall to the
    // range check below: F5 80 80 80 decodes to 0x140000.
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t index = 1; index < length; ++index) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if ((byte & 0xC0) != 0x80) {
      return 0;
    }
    // E2 82 AC goes from 2 to 0x82 to 0x20AC, six bits a step.
    value = value << 6 | (byte & 0x3FU);
  }
  // Indexed by length, which is 2 to 4 by now, so the first two entries are fillers. C1 BF decodes
  // to 0x7F, under the 0x80 that two bytes need.
  constexpr std::array<unsigned, 5> kShortest = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return length;
}

TEST(Utf8, AgreesWithDecodingOnEveryShortString) {
  std::string text(3, '\0');
  for (unsigned first = 0; first < 256; ++first) {
    text[0] = static_cast<char>(first);
    for (unsigned second = 0; second < 256; ++second) {
      text[1] = static_cast<char>(second);
      for (unsigned third = 0; third < 256; ++third) {
        text[2] = static_cast<char>(third);
        // The one-byte and two-byte prefixes bring in sequences cut by the end of the text.
        for (std::size_t size = 1; size <= 3; ++size) {
          const std::string_view view(text.data(), size);
          if (utf8SequenceLength(view) != decodedLength(view)) {
            FAIL() << testing::visible(view);
          }
        }
      }
    }
  }
}

TEST(Utf8, AgreesWithDecodingOnFourByteStrings) {
  // Every lead of a four-byte form, every second byte, and later bytes at the edges of the
  // continuation range.
  constexpr std::array<unsigned, 4> kEdges = {0x7F, 0x80, 0xBF, 0xC0};
  std::string text(4, '\0');
  // Four values for each of the last two bytes keep this to 16 * 256 * 4 * 4 = 65,536 strings.
  for (unsigned first = 0xF0; first < 0x100; ++first) {
    text[0] = static_cast<char>(first);
    for (unsigned second = 0; second < 256; ++second) {
      text[1] = static_cast<char>(second);
      for (const unsigned third : kEdges) {
        text[2] = static_cast<char>(third);
        for (const unsigned fourth : kEdges) {
          text[3] = static_cast<char>(fourth);
          if (utf8SequenceLength(text) != decodedLength(text)) {
            FAIL() << testing::visible(text);
          }
        }
      }
    }
  }
}

// Every byte of ISO-8859-1 becomes its own character, and the result is always valid UTF-8.
TEST(Utf8OfLatin1, EachByteIsTheCharacterOfItsValue) {
  struct Row {
    std::string_view name;
    std::string_view latin1;
    std::string_view utf8;
  };
  constexpr std::array<Row, 5> kRows = {{
      {"empty", ""sv, ""sv},
      {"ASCII, NUL and controls kept", "A\x00\x1F\x7F"sv, "A\x00\x1F\x7F"sv},
      {"a letter of a decoded EBCDIC name", "CAF\xC9"sv, "CAF\xC3\x89"sv},
      {"the first and last bytes past ASCII", "\x80\xFF"sv, "\xC2\x80\xC3\xBF"sv},
      {"the unmapped mark stays", "?\xA0"sv, "?\xC2\xA0"sv},
  }};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf8OfLatin1(row.latin1), row.utf8);
  }
  std::string every;
  for (unsigned byte = 0; byte < 256; ++byte) {
    every += static_cast<char>(byte);
  }
  EXPECT_TRUE(isValidUtf8(utf8OfLatin1(every)));
  // The 128 ASCII bytes stay single and the other 128 become pairs: 384 bytes.
  EXPECT_EQ(utf8OfLatin1(every).size(), 128U + 2 * 128U);
}

}  // namespace
}  // namespace loctaly::scan
