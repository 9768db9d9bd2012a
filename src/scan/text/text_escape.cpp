#include "scan/text/text_escape.hpp"

#include "scan/text/utf8.hpp"

#include <cstddef>

namespace loctaly::scan {
namespace {

constexpr std::string_view kUpperHex = "0123456789ABCDEF";
constexpr std::string_view kLowerHex = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isPlainAscii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

void appendHexByte(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kUpperHex[byte >> 4];
  out += kUpperHex[byte & 0x0F];
}

// Copies the run of bytes from `index` on that need no escape (`special` says which do) and
// returns where it ended: such runs are the common case, and are copied whole.
template <typename Special>
std::size_t appendPlainRun(std::string& out, std::string_view text, std::size_t index,
                           Special special) {
  std::size_t end = index;
  while (end < text.size() && !special(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  out.append(text, index, end - index);
  return end;
}

template <bool kEscapePipe>
void appendEscaped(std::string& out, std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    index = appendPlainRun(out, text, index, [](unsigned char byte) {
      return !isPlainAscii(byte) || byte == '\\' || (kEscapePipe && byte == '|');
    });
    if (index == text.size()) {
      break;
    }
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '|') {
      out += "\\|";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte >= 0x80) {
      const std::size_t length = utf8SequenceLength(text.substr(index));
      // U+0080 to U+009F are control characters too, which some terminals obey (U+009B starts
      // a control sequence): shown byte by byte, like the control bytes below 0x20.
      const bool c1Control =
          length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[index + 1]) < 0xA0;
      if (length > 0 && !c1Control) {
        out.append(text, index, length);
        index += length;
        continue;
      }
      appendHexByte(out, byte);
      if (c1Control) {
        appendHexByte(out, static_cast<unsigned char>(text[index + 1]));
        ++index;
      }
    } else {
      appendHexByte(out, byte);
    }
    ++index;
  }
}

}  // namespace

void appendCEscaped(std::string& out, std::string_view text) {
  appendEscaped<false>(out, text);
}

void appendMarkdownCell(std::string& out, std::string_view text) {
  appendEscaped<true>(out, text);
}

bool appendJsonString(std::string& out, std::string_view text) {
  bool replaced = false;
  out += '"';
  std::size_t index = 0;
  while (index < text.size()) {
    index = appendPlainRun(out, text, index, [](unsigned char byte) {
      return byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\';
    });
    if (index == text.size()) {
      break;
    }
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte >= 0x80) {
      const std::size_t length = utf8SequenceLength(text.substr(index));
      if (length > 0) {
        out.append(text, index, length);
        index += length;
        continue;
      }
      out += kReplacement;
      replaced = true;
    } else if (byte == '"') {
      out += "\\\"";
    } else if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '\b') {
      out += "\\b";
    } else if (byte == '\f') {
      out += "\\f";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else {
      out += "\\u00";
      out += kLowerHex[byte >> 4];
      out += kLowerHex[byte & 0x0F];
    }
    ++index;
  }
  out += '"';
  return replaced;
}

void appendCsvField(std::string& out, std::string_view text) {
  bool quoted = false;
  for (const char c : text) {
    quoted = quoted || c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  if (!quoted) {
    out.append(text);
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') {
      out += '"';
    }
    out += c;
  }
  out += '"';
}

void appendBase64(std::string& out, std::string_view bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t index = 0;
  for (; index + 3 <= bytes.size(); index += 3) {
    const unsigned group = static_cast<unsigned>(static_cast<unsigned char>(bytes[index])) << 16 |
                           static_cast<unsigned>(static_cast<unsigned char>(bytes[index + 1]))
                               << 8 |
                           static_cast<unsigned char>(bytes[index + 2]);
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += kAlphabet[(group >> 6) & 0x3F];
    out += kAlphabet[group & 0x3F];
  }
  const std::size_t left = bytes.size() - index;
  if (left == 0) {
    return;
  }
  unsigned group = static_cast<unsigned>(static_cast<unsigned char>(bytes[index])) << 16;
  if (left == 2) {
    group |= static_cast<unsigned>(static_cast<unsigned char>(bytes[index + 1])) << 8;
  }
  out += kAlphabet[(group >> 18) & 0x3F];
  out += kAlphabet[(group >> 12) & 0x3F];
  out += left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
  out += '=';
}

namespace {

int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  if (c == '+') {
    return 62;
  }
  return c == '/' ? 63 : -1;
}

}  // namespace

std::optional<std::string> bytesOfBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t index = 0; index < text.size(); index += 4) {
    std::size_t padding = 0;
    if (index + 4 == text.size()) {
      padding = text[index + 3] != '=' ? 0 : text[index + 2] != '=' ? 1 : 2;
    }
    unsigned group = 0;
    for (std::size_t digit = 0; digit < 4; ++digit) {
      const int value = digit < 4 - padding ? base64Digit(text[index + digit]) : 0;
      if (value < 0) {
        return std::nullopt;
      }
      group = group << 6 | static_cast<unsigned>(value);
    }
    bytes += static_cast<char>(group >> 16 & 0xFF);
    if (padding < 2) {
      bytes += static_cast<char>(group >> 8 & 0xFF);
    }
    if (padding < 1) {
      bytes += static_cast<char>(group & 0xFF);
    }
  }
  return bytes;
}

}  // namespace loctaly::scan
