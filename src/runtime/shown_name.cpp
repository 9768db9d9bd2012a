/*
 * Turns a name into bytes that can be printed without steering the terminal. appendShownName
 * alternates between copying a run of printable ASCII and judging the byte or UTF-8 sequence that
 * stopped the run, with sequenceLength deciding whether it is well formed and isControlSequence
 * whether it must be escaped. shownNameField pads that result to a column.
 */
#include "runtime/shown_name.hpp"

#include <cstddef>

namespace loctaly::runtime {

namespace {

constexpr std::string_view kUpperHex = "0123456789ABCDEF";

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t sequenceLength(std::string_view text) {
  // `text` must not be empty: the first byte is read before any size is checked.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  // The bounds of the second byte, narrowed below for the leads where the full range would admit
  // overlong forms, surrogates or values past U+10FFFF. E0 80 80 fails, for example, because 0x80
  // is under 0xA0.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < low || second > high) {
    return 0;
  }
  for (std::size_t at = 2; at < length; ++at) {
    if (!isContinuation(static_cast<unsigned char>(text[at]))) {
      return 0;
    }
  }
  return length;
}

// Whether the well-formed sequence of `length` bytes at the start of `text` is a character that
// a terminal or a text layout obeys.
bool isControlSequence(std::string_view text, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto second = static_cast<unsigned char>(text[1]);
  if (length == 2) {
    return lead == 0xC2 && second < 0xA0;
  }
  if (length != 3 || lead != 0xE2) {
    return false;
  }
  const auto third = static_cast<unsigned char>(text[2]);
  // U+2028 is E2 80 A8 and U+202E is E2 80 AE; U+2066 is E2 81 A6 and U+2069 is E2 81 A9.
  return (second == 0x80 && third >= 0xA8 && third <= 0xAE) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

void appendHex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kUpperHex[byte >> 4];
  out += kUpperHex[byte & 0x0F];
}

}  // namespace

void appendShownName(std::string& out, std::string_view name) {
  std::size_t index = 0;
  while (index < name.size()) {
    // Printable ASCII, the common case, is copied a run at a time.
    std::size_t end = index;
    while (end < name.size() && static_cast<unsigned char>(name[end]) >= 0x20 &&
           static_cast<unsigned char>(name[end]) < 0x7F) {
      ++end;
    }
    out.append(name, index, end - index);
    if (end == name.size()) {
      return;
    }
    index = end;
    const auto byte = static_cast<unsigned char>(name[index]);
    if (byte < 0x80) {
      appendHex(out, byte);
      ++index;
      continue;
    }
    const std::size_t length = sequenceLength(name.substr(index));
    if (length == 0) {
      // Only one byte is consumed here, so the byte after it is judged afresh and may start a
      // valid sequence.
      if (byte < 0xA0) {
        appendHex(out, byte);
      } else {
        out += name[index];
      }
      ++index;
      continue;
    }
    if (isControlSequence(name.substr(index), length)) {
      for (std::size_t at = 0; at < length; ++at) {
        appendHex(out, static_cast<unsigned char>(name[index + at]));
      }
    } else {
      out.append(name, index, length);
    }
    index += length;
  }
}

std::string shownNameField(std::string_view name, std::size_t width) {
  std::string field;
  appendShownName(field, name);
  // The width is compared after escaping: a lone ESC byte counts as the four bytes of `\x1B`. A
  // longer field is never cut.
  if (field.size() < width) {
    field.resize(width, ' ');
  }
  return field;
}

}  // namespace loctaly::runtime
