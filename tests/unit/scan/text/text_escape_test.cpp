/*
 * Checks the functions that append text to a buffer as C escapes, Markdown cells, JSON strings,
 * CSV fields and Base64. Tables of cases fix the exact output, and round trips show that it can be
 * read back: through cUnescaped here, a JSON parser, a CSV reader and Base64 decoders. For C
 * escapes and JSON, the round trip covers all 65,536 pairs of bytes, which reaches combinations
 * that a table would miss.
 */
#include "scan/text/text_escape.hpp"

#include "scan/text/utf8.hpp"
#include "support/bytes.hpp"
#include "support/csv_records.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

using namespace std::string_view_literals;

// Shared by the C, Markdown, CSV and Base64 tests; `escaped` is the exact output expected. The
// views keep a NUL inside a text when its literal has the `sv` suffix.
struct EscapeCase {
  std::string_view name;
  std::string_view text;
  std::string_view escaped;
};

std::string cEscaped(std::string_view text) {
  std::string out = "[";  // what is already in the buffer stays
  appendCEscaped(out, text);
  // Dropping the first character removes the "[" again. Had the call replaced the buffer instead
  // of adding to it, a character of the result would be missing here.
  return out.substr(1);
}

std::string markdownCell(std::string_view text) {
  std::string out;
  appendMarkdownCell(out, text);
  return out;
}

// Bytes that form valid UTF-8 pass through, except for characters that can disturb a line: C1
// controls, line separators and bidirectional controls, which are escaped byte by byte. U+009B,
// for instance, is C2 9B and becomes \xC2\x9B. The rows with neighbours fix where those ranges
// end.
TEST(TextEscape, CEscapesShowEveryByteOnOneLine) {
  const std::vector<EscapeCase> cases = {
      {"empty", "", ""},
      {"printable ASCII stays", "app/x-1 (2).cbl", "app/x-1 (2).cbl"},
      {"newline and tab by name", "a\nb\tc", "a\\nb\\tc"},
      {"backslash doubled, so escapes stay unambiguous", "a\\nb\\x41", "a\\\\nb\\\\x41"},
      {"CR and other controls in hex", "\r\x01\x1B[0m", "\\x0D\\x01\\x1B[0m"},
      {"NUL", "a\0b"sv, "a\\x00b"},
      {"DEL", "\x7F", "\\x7F"},
      {"quotes and pipes stay", "\"|'", "\"|'"},
      {"valid UTF-8 stays", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a byte that is not UTF-8",
       "a\xFF"
       "b",
       "a\\xFFb"},
      {"a cut sequence, byte by byte",
       "\xE2\x82"
       "A",
       "\\xE2\\x82A"},
      {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
      {"C1 controls in hex, both bytes",
       "\xC2\x9B"
       "1m\xC2\x85\xC2\x80",
       "\\xC2\\x9B1m\\xC2\\x85\\xC2\\x80"},
      {"the first character past them stays", "\xC2\xA0\xC2\xBF", "\xC2\xA0\xC2\xBF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"a bad byte before a good sequence", "\x80\xC3\xA9", "\\x80\xC3\xA9"},
      {"right-to-left override in hex, each byte",
       "a\xE2\x80\xAE"
       "lbc.exe",
       "a\\xE2\\x80\\xAElbc.exe"},
      {"embeddings and overrides", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
       "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
      {"isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
       "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "a\\xE2\\x80\\xA8"
       "b\\xE2\\x80\\xA9"},
      {"their neighbours stay", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
  };
  for (const EscapeCase& escapeCase : cases) {
    SCOPED_TRACE(escapeCase.name);
    EXPECT_EQ(cEscaped(escapeCase.text), escapeCase.escaped);
  }
}

TEST(TextEscape, MarkdownCellsAlsoEscapeThePipe) {
  const std::vector<EscapeCase> cases = {
      {"a pipe", "a|b", "a\\|b"},
      {"backslash then pipe", "a\\|b", "a\\\\\\|b"},
      {"C escapes as in the table", "x\n|\xFF", "x\\n\\|\\xFF"},
      {"markup as entities, never HTML", "<img src=x onerror=alert(1)>&amp;",
       "&lt;img src=x onerror=alert(1)&gt;&amp;amp;"},
      {"an autolink", "<https://x.example>", "&lt;https://x.example&gt;"},
      {"links, images, code spans and emphasis behind a backslash", "![a](b) `c` *d*",
       "!\\[a\\](b) \\`c\\` \\*d\\*"},
      {"other punctuation stays, `_` too", "a_b#c.d-e+f(g)!h~i", "a_b#c.d-e+f(g)!h~i"},
      {"bidirectional override as in the table", "\xE2\x80\xAE", "\\xE2\\x80\\xAE"},
  };
  for (const EscapeCase& escapeCase : cases) {
    SCOPED_TRACE(escapeCase.name);
    EXPECT_EQ(markdownCell(escapeCase.text), escapeCase.escaped);
  }
}

// Reverses appendCEscaped; nullopt for a backslash that starts no escape.
std::optional<std::string> cUnescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '\\') {
      bytes += text[index];
      continue;
    }
    // For a backslash at the very end, `rest` is empty; no branch matches and the result is
    // nullopt.
    const std::string_view rest = text.substr(index + 1);
    // Passing over both backslashes matters: in \\n the n that follows is then read as a plain
    // letter, not as a newline escape.
    if (rest.starts_with('\\')) {
      bytes += '\\';
      index += 1;
    } else if (rest.starts_with('n')) {
      bytes += '\n';
      index += 1;
    } else if (rest.starts_with('t')) {
      bytes += '\t';
      index += 1;
    } else if (rest.size() >= 3 && rest[0] == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(rest.substr(1, 2)), nullptr, 16));
      // Passes over the x and its two digits; the loop's own step then leaves the escape. In \x0D
      // the digits give 13, a carriage return.
      index += 3;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// Stops at the first pair that fails, so a broken escape gives one message rather than thousands.
TEST(TextEscape, CEscapesOfEveryTwoBytesAreOneLineOfUtf8AndReverse) {
  std::string text(2, '\0');
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      text[0] = static_cast<char>(first);
      text[1] = static_cast<char>(second);
      const std::string escaped = cEscaped(text);
      bool printable = true;
      for (const char c : escaped) {
        const auto byte = static_cast<unsigned char>(c);
        printable = printable && byte >= 0x20 && byte != 0x7F;
      }
      // No C1 control character (U+0080 to U+009F) is left either.
      for (std::size_t at = 0; at + 1 < escaped.size(); ++at) {
        // In UTF-8 the C1 controls are C2 80 to C2 9F, so a C2 followed by a byte below A0 is one
        // of them; C2 A0 is the first character allowed to stay.
        printable = printable && !(static_cast<unsigned char>(escaped[at]) == 0xC2 &&
                                   static_cast<unsigned char>(escaped[at + 1]) < 0xA0);
      }
      // A nullopt from cUnescaped is unequal to any string, so an escape that cannot be read back
      // fails as well.
      if (!printable || !isValidUtf8(escaped) || cUnescaped(escaped) != text) {
        FAIL() << testing::visible(text) << " gives " << testing::visible(escaped);
      }
    }
  }
}

// Lead byte E2 with two continuation bytes covers U+2000 to U+2FFF, the block that holds the
// separators and the bidirectional controls.
TEST(TextEscape, NoCharacterThatReordersOrBreaksALineIsLeft) {
  std::string text = "\xE2..";
  for (unsigned second = 0x80; second < 0xC0; ++second) {
    for (unsigned third = 0x80; third < 0xC0; ++third) {
      text[1] = static_cast<char>(second);
      text[2] = static_cast<char>(third);
      // Each continuation byte gives its low six bits, and E2 gives the 0x2000: 80 and AE make
      // 0x202E.
      const unsigned code = (second & 0x3F) << 6 | (third & 0x3F) | 0x2000;
      const bool control = (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
      // cUnescaped can read the Markdown form as well, because these texts hold none of the
      // characters that only Markdown escapes.
      for (const std::string& out : {cEscaped(text), markdownCell(text)}) {
        // This works both ways: a control that is left as it is fails, and so does another
        // character that is changed.
        EXPECT_EQ(out != text, control) << std::hex << code;
        EXPECT_EQ(cUnescaped(out), text) << std::hex << code;
      }
    }
  }
}

struct JsonCase {
  std::string_view name;
  std::string_view text;
  std::string_view json;
  bool replaced;
};

// The returned flag tells whether bytes were lost to U+FFFD (EF BF BD). There is one replacement
// for each bad byte, not one for each broken sequence, so the three bytes of a surrogate give
// three.
TEST(TextEscape, JsonStringsEscapeWhatJsonRequiresAndReplaceBadBytes) {
  const std::vector<JsonCase> cases = {
      {"empty", "", "\"\"", false},
      {"plain, slash not escaped", "app/x.cbl", "\"app/x.cbl\"", false},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", false},
      {"controls with a short form", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\"", false},
      {"other controls as \\u00XX", "\0\x01\x1F"sv, "\"\\u0000\\u0001\\u001f\"", false},
      {"DEL needs no escape", "\x7F", "\"\x7F\"", false},
      {"valid UTF-8 stays", "caf\xC3\xA9\xF0\x9F\x98\x80", "\"caf\xC3\xA9\xF0\x9F\x98\x80\"",
       false},
      {"one bad byte, one U+FFFD",
       "a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\"",
       true},
      {"a cut sequence gives one U+FFFD per byte",
       "\xE2\x82"
       "A",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD"
       "A\"",
       true},
      {"a surrogate gives three", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", true},
      {"beyond U+10FFFF gives four", "\xF4\x90\x80\x80",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", true},
  };
  for (const JsonCase& jsonCase : cases) {
    SCOPED_TRACE(jsonCase.name);
    std::string out;
    EXPECT_EQ(appendJsonString(out, jsonCase.text), jsonCase.replaced);
    EXPECT_EQ(out, jsonCase.json);
  }
}

TEST(TextEscape, JsonStringsOfEveryTwoBytesParseBackToThemUnlessReplaced) {
  std::string text(2, '\0');
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      text[0] = static_cast<char>(first);
      text[1] = static_cast<char>(second);
      std::string json;
      const bool replaced = appendJsonString(json, text);
      // The last argument turns exceptions off: bad JSON gives a discarded value, which is not a
      // string and so fails the first test below.
      const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
      // Replacement must happen exactly when the text is not valid UTF-8, so the two flags being
      // equal is the failure. The bytes are compared just when nothing was replaced, since a
      // replaced byte cannot come back.
      if (!parsed.is_string() || replaced == isValidUtf8(text) ||
          (!replaced && parsed.get<std::string>() != text)) {
        FAIL() << testing::visible(text) << " gives " << testing::visible(json);
      }
    }
  }
}

// A comma, a quote, a CR or an LF calls for quotes; spaces and other control bytes do not.
TEST(TextEscape, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  const std::vector<EscapeCase> cases = {
      {"empty", "", ""},
      {"plain", "app/x.cbl", "app/x.cbl"},
      {"spaces need no quotes", " a b ", " a b "},
      {"other bytes as they are", "\t\x01\xFF\xC3\xA9", "\t\x01\xFF\xC3\xA9"},
      {"comma", "a,b", "\"a,b\""},
      {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a lone quote", "\"", "\"\"\"\""},
      {"LF", "a\nb", "\"a\nb\""},
      {"CR", "a\rb", "\"a\rb\""},
  };
  for (const EscapeCase& escapeCase : cases) {
    SCOPED_TRACE(escapeCase.name);
    std::string field;
    appendCsvField(field, escapeCase.text);
    EXPECT_EQ(field, escapeCase.escaped);
    // The second field shows that the first one ended where it should: an unclosed quote would
    // take in the comma and "end".
    const auto records = testing::readCsv(field + ",end\n");
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(*records,
              (std::vector<std::vector<std::string>>{{std::string(escapeCase.text), "end"}}));
  }
}

// The apostrophe goes before the first character of the text and inside the quotes, if there are
// any. A text that begins with a quote gets none, as its first character starts no formula.
TEST(TextEscape, SpreadsheetSafeCsvFieldsQuoteWhatAFormulaBeginsWith) {
  const std::vector<EscapeCase> cases = {
      {"a formula", "=SUM(A1)", "'=SUM(A1)"},
      {"plus", "+1", "'+1"},
      {"minus", "-2+3", "'-2+3"},
      {"at", "@A", "'@A"},
      {"a tab first", "\tx", "'\tx"},
      {"a CR first, inside the quotes", "\rx", "\"'\rx\""},
      {"a formula with a comma, inside the quotes", "=A,B", "\"'=A,B\""},
      {"a quote first is no formula", "\"=x", "\"\"\"=x\""},
      {"'=' further in", "a=b", "a=b"},
      {"empty", "", ""},
  };
  for (const EscapeCase& escapeCase : cases) {
    SCOPED_TRACE(escapeCase.name);
    std::string field;
    appendCsvField(field, escapeCase.text, CsvText::SpreadsheetSafe);
    EXPECT_EQ(field, escapeCase.escaped);
    std::string exact;
    // The same text in Exact form must read back unchanged, without the apostrophe.
    appendCsvField(exact, escapeCase.text, CsvText::Exact);
    const auto records = testing::readCsv(exact + ",end\n");
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ((*records)[0][0], escapeCase.text) << "the default keeps the bytes";
  }
}

// Three bytes make four characters, and "=" fills up a shorter last group. FB EF splits into the
// six-bit values 62, 62 and 60, which are "+", "+" and "8", then one pad.
TEST(TextEscape, Base64IsTheStandardAlphabetWithPadding) {
  const std::vector<EscapeCase> cases = {
      {"empty", "", ""},
      {"one byte, two pads", "f", "Zg=="},
      {"two bytes, one pad", "fo", "Zm8="},
      {"three bytes", "foo", "Zm9v"},
      {"four", "foob", "Zm9vYg=="},
      {"five", "fooba", "Zm9vYmE="},
      {"six", "foobar", "Zm9vYmFy"},
      {"NUL", "\0"sv, "AA=="},
      {"the last two letters", "\xFB\xEF", "++8="},
      {"all ones", "\xFF\xFF\xFF", "////"},
  };
  for (const EscapeCase& escapeCase : cases) {
    SCOPED_TRACE(escapeCase.name);
    std::string out;
    appendBase64(out, escapeCase.text);
    EXPECT_EQ(out, escapeCase.escaped);
    // Two decoders read the result, so an encoder and a decoder that share a mistake do not pass
    // together.
    EXPECT_EQ(testing::decodeBase64(out), std::string(escapeCase.text));
    EXPECT_EQ(bytesOfBase64(out), std::string(escapeCase.text));
  }
  // In order: padding left out, a letter after a pad, too few bits for one byte, a newline, a
  // letter of the URL alphabet, padding in the middle, and padding alone. Each must give nullopt,
  // which differs from the empty string that empty input gives.
  for (const std::string_view notBase64 :
       {"Zg="sv, "Zg=a"sv, "Z==="sv, "Zm9v\n"sv, "Zm-v"sv, "Zg==Zg=="sv, "===="sv}) {
    SCOPED_TRACE(notBase64);
    EXPECT_EQ(bytesOfBase64(notBase64), std::nullopt);
  }
}

}  // namespace
}  // namespace loctaly::scan
