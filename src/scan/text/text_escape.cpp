#include "scan/text/text_escape.hpp"

#include "scan/text/utf8.hpp"

#include <cstddef>
#include <cstdint>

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

// Where a C-escaped text goes, and so which printable ASCII it must also write another way.
enum class Form : std::uint8_t { Terminal, MarkdownCell, Html };

// The printable ASCII bytes that `form` writes as something else.
template <Form kForm>
constexpr bool isMarkup(unsigned char byte) {
  if constexpr (kForm == Form::MarkdownCell) {
    // What can open HTML, an entity, a link, an image, a code span or emphasis in a cell. `_`
    // stays: ordinary names hold it, and inside a word it is inert.
    return byte == '|' || byte == '<' || byte == '>' || byte == '&' || byte == '`' || byte == '*' ||
           byte == '[' || byte == ']';
  } else if constexpr (kForm == Form::Html) {
    return byte == '<' || byte == '>' || byte == '&' || byte == '"' || byte == '\'';
  } else {
    return false;
  }
}

void appendMarkup(std::string& out, unsigned char byte) {
  if (byte == '<') {
    out += "&lt;";
  } else if (byte == '>') {
    out += "&gt;";
  } else if (byte == '&') {
    out += "&amp;";
  } else if (byte == '"') {
    out += "&quot;";
  } else if (byte == '\'') {
    out += "&#39;";
  } else {
    // Markdown's backslash escapes: `\|` keeps the cell whole, the others keep text literal.
    out += '\\';
    out += static_cast<char>(byte);
  }
}

// Whether the well-formed sequence of `length` bytes at the start of `text` is a control
// character that a terminal or a text layout obeys: U+0080 to U+009F (U+009B starts a control
// sequence), the bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to
// U+2069), which reorder what follows on the line, and the line and paragraph separators
// U+2028 and U+2029, which break it.
bool isControlSequence(std::string_view text, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (length == 2) {
    return lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
  }
  if (length != 3 || lead != 0xE2) {
    return false;
  }
  const auto second = static_cast<unsigned char>(text[1]);
  const auto third = static_cast<unsigned char>(text[2]);
  return (second == 0x80 && third >= 0xA8 && third <= 0xAE) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

template <Form kForm>
void appendEscaped(std::string& out, std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    index = appendPlainRun(out, text, index, [](unsigned char byte) {
      return !isPlainAscii(byte) || byte == '\\' || isMarkup<kForm>(byte);
    });
    if (index == text.size()) {
      break;
    }
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte == '\\') {
      out += "\\\\";
    } else if (isMarkup<kForm>(byte)) {
      appendMarkup(out, byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte >= 0x80) {
      const std::size_t length = utf8SequenceLength(text.substr(index));
      if (length == 0) {
        appendHexByte(out, byte);
        ++index;
        continue;
      }
      if (!isControlSequence(text.substr(index), length)) {
        out.append(text, index, length);
        index += length;
        continue;
      }
      // Shown byte by byte, like the control bytes below 0x20.
      for (std::size_t at = 0; at < length; ++at) {
        appendHexByte(out, static_cast<unsigned char>(text[index + at]));
      }
      index += length;
      continue;
    } else {
      appendHexByte(out, byte);
    }
    ++index;
  }
}

}  // namespace

void appendCEscaped(std::string& out, std::string_view text) {
  appendEscaped<Form::Terminal>(out, text);
}

void appendMarkdownCell(std::string& out, std::string_view text) {
  appendEscaped<Form::MarkdownCell>(out, text);
}

void appendHtmlText(std::string& out, std::string_view text) {
  appendEscaped<Form::Html>(out, text);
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

void appendCsvField(std::string& out, std::string_view text, CsvText form) {
  bool quoted = false;
  for (const char c : text) {
    quoted = quoted || c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  const bool formula = form == CsvText::SpreadsheetSafe && !text.empty() &&
                       std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
  if (!quoted) {
    if (formula) {
      out += '\'';
    }
    out.append(text);
    return;
  }
  out += '"';
  if (formula) {
    out += '\'';
  }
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
