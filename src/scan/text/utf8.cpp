/*
 * Decides by lead byte and continuation ranges whether bytes form well-formed UTF-8, and turns
 * Latin-1 bytes into UTF-8. The validator steps through a text by the length the sequence check
 * returns, where 0 means ill-formed.
 */
#include "scan/text/utf8.hpp"

#include <cstdint>

namespace loctaly::scan {
namespace {

bool inRange(char c, std::uint8_t low, std::uint8_t high) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= low && byte <= high;
}

}  // namespace

// `text` must not be empty, since its first byte is read unchecked.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    return 1;
  }
  // The ranges allowed for the second byte depend on the lead byte; they are what excludes
  // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  std::size_t length = 0;
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xBF;
  // C0 and C1 fall through to 0: they could only encode values below 0x80, which take one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) {
      secondLow = 0xA0;
    } else if (lead == 0xED) {
      secondHigh = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) {
      secondLow = 0x90;
    } else if (lead == 0xF4) {
      secondHigh = 0x8F;
    }
  } else {
    return 0;
  }
  // The size test comes first, so a sequence cut short gives 0 before any missing byte is read.
  if (text.size() < length || !inRange(text[1], secondLow, secondHigh)) {
    return 0;
  }
  for (std::size_t index = 2; index < length; ++index) {
    if (!inRange(text[index], 0x80, 0xBF)) {
      return 0;
    }
  }
  return length;
}

bool isValidUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    if (static_cast<unsigned char>(text[index]) < 0x80) {
      ++index;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text.substr(index));
    // Stopping here also matters for the loop, as a length of 0 would never advance `index`.
    if (length == 0) {
      return false;
    }
    index += length;
  }
  return true;
}

std::string utf8OfLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      // The shift leaves 2 or 3, so the lead is C2 or C3: 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

}  // namespace loctaly::scan
