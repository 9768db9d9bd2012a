/*
 * Tests the building blocks of the HTML report: escaping, number formatting, the page frame, table
 * cells and the text of embedded JSON. Each block appends to a string that the caller owns, so the
 * tests call them in page order on one buffer and search the result. Two rules run through the
 * cases: a name from the file system must never act as markup, and a number shown rounded or
 * grouped in a cell also stands beside it in a plain form.
 */
#include "scan/html/html_page.hpp"

#include "scan/text/utf8.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

using namespace std::string_view_literals;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::string escaped(std::string_view text) {
  // If the function overwrote the buffer instead of appending, dropping the first character below
  // would remove part of the text and the comparison would fail.
  std::string out = "[";  // what is already in the buffer stays
  appendHtmlEscaped(out, text);
  return out.substr(1);
}

TEST(HtmlEscape, NamesShowAsTextAndNeverAsMarkup) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view escaped;
  };
  // Valid UTF-8 passes through except for control, bidirectional and separator characters, which
  // are written byte by byte in hex like invalid bytes. Only newline and tab get a short escape;
  // carriage return, backspace and form feed come out in hex. The NUL row needs the sv suffix,
  // since a view made from a plain literal would end at the NUL. The literal before b is split
  // because b is a hex digit.
  const std::vector<Case> cases = {
      {"plain path", "app/x-1 (2).cbl", "app/x-1 (2).cbl"},
      {"markup", "<script>x.cbl", "&lt;script&gt;x.cbl"},
      {"an entity is not decoded later", "&amp;", "&amp;amp;"},
      {"both quotes, for any attribute", "a\"b'c", "a&quot;b&#39;c"},
      {"valid UTF-8 stays", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"each bad byte as the table shows it",
       "a\xFF\xFE"
       "b",
       "a\\xFF\\xFEb"},
      {"a cut sequence, then markup", "\xE2\x82<", "\\xE2\\x82&lt;"},
      {"control bytes as the table shows them", "a\nb\tc\r\b\f", "a\\nb\\tc\\x0D\\x08\\x0C"},
      {"other control bytes in hex", "\x01\x1B[0m\x1F", "\\x01\\x1B[0m\\x1F"},
      {"NUL", "a\0b"sv, "a\\x00b"},
      {"DEL", "a\x7F", "a\\x7F"},
      {"a backslash doubled, so a real newline and backslash-n differ", "a\\nb", "a\\\\nb"},
      {"C1, bidirectional and separator characters in hex", "\xC2\x9B\xE2\x80\xAE\xE2\x80\xA8",
       "\\xC2\\x9B\\xE2\\x80\\xAE\\xE2\\x80\\xA8"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(escaped(row.text), row.escaped);
  }
}

TEST(HtmlEscape, EveryByteGivesValidTextWithoutMarkupOrControls) {
  for (int first = 0; first < 256; ++first) {
    // The second byte is a NUL, a letter, three continuation bytes, a lead byte or a byte that
    // UTF-8 never uses, so a first byte meets both fitting and broken partners.
    for (const int second : {0x00, 0x41, 0x80, 0xA9, 0xBF, 0xC3, 0xFF}) {
      // Braces make a string of these two characters; parentheses would mean a count and a fill
      // character.
      const std::string text{static_cast<char>(first), static_cast<char>(second)};
      const std::string out = escaped(text);
      SCOPED_TRACE(::testing::Message() << first << " " << second);
      EXPECT_TRUE(isValidUtf8(out));
      for (const char c : out) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte < 0x20 || c == '<' || c == '>' || c == '"' || c == '\'');
      }
    }
  }
}

TEST(HtmlNumbers, GroupedWithCommas) {
  const std::vector<std::pair<std::uint64_t, std::string_view>> cases = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {kMax, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    appendGrouped(out, value);
    EXPECT_EQ(out, text) << value;
  }
}

TEST(HtmlNumbers, PercentagesAndDecimalsAreExactAndRoundHalfUp) {
  struct Case {
    std::string_view name;
    std::uint64_t numerator;
    std::uint64_t denominator;
    std::string_view percent;
    std::string_view decimal;
  };
  // Percentages keep one decimal and round half up: 1 / 16 is 6.25% and gives 6.3%. Rounding
  // happens once, from the exact value: 12.449% gives 12.4%, where going through 12.45% first
  // would give 12.5%. With a denominator of 0 the percentage is an en dash and the decimal is
  // empty, so no ratio can be mistaken for zero.
  const std::vector<Case> cases = {
      {"nothing to divide", 0, 0, "\xE2\x80\x93", ""},
      {"none of it", 0, 7, "0.0%", "0.000000"},
      {"all of it", 7, 7, "100.0%", "1.000000"},
      {"a third", 1, 3, "33.3%", "0.333333"},
      {"two thirds round up", 2, 3, "66.7%", "0.666667"},
      {"half a tenth of a point rounds up", 1, 16, "6.3%", "0.062500"},
      {"rounding carries into the whole part", 999999, 1000000, "100.0%", "0.999999"},
      {"just below a half stays", 12449, 100000, "12.4%", "0.124490"},
      {"more than all, grouped", 25, 2, "1,250.0%", "12.500000"},
      {"near 2^64, both", kMax - 1, kMax, "100.0%", "1.000000"},
      {"one of 2^64", 1, kMax, "0.0%", "0.000000"},
      {"half of 2^64", kMax / 2, kMax, "50.0%", "0.500000"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::string percent;
    appendPercent(percent, row.numerator, row.denominator);
    EXPECT_EQ(percent, row.percent);
    std::string decimal;
    appendSixDigitDecimal(decimal, row.numerator, row.denominator);
    EXPECT_EQ(decimal, row.decimal);
  }
}

TEST(HtmlPage, FrameForbidsRequestsAndEscapesWhatItNames) {
  const std::vector<std::string> roots = {"<b>", "a&b"};
  std::string page;
  appendPageOpening(page, PageHead{"loctaly-scan: <b> a&b", "Code base measurement", roots,
                                   "loctaly-scan 1.2.3"});
  page += "<section id=\"x\"></section>\n";
  // The last argument goes into the page as it is, markup included, so a caller must escape any
  // name in it beforehand.
  appendPageClosing(page, "loctaly-scan 1.2.3", "<b>Lines</b>: every line.");

  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n"));
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                      "'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
                      "img-src data:\">"),
            std::string::npos);
  EXPECT_NE(page.find("<title>loctaly-scan: &lt;b&gt; a&amp;b</title>"), std::string::npos);
  EXPECT_NE(page.find("<body data-generator=\"loctaly-scan 1.2.3\">"), std::string::npos);
  EXPECT_NE(page.find("<code class=\"root\">&lt;b&gt;</code>"), std::string::npos);
  EXPECT_NE(page.find("<b>Lines</b>: every line."), std::string::npos);
  // Nothing is fetched: no external reference of any kind, the icon inline.
  for (const std::string_view reference : {"src=", "url(", "@import"}) {
    EXPECT_EQ(page.find(reference), std::string::npos) << reference;
  }
  // The 17 is the length of the link tag up to its href, so the first href of the page is the
  // icon's; the next check makes it the only one.
  EXPECT_EQ(page.find("href="), page.find("<link rel=\"icon\" href=\"data:image/svg+xml,") + 17);
  EXPECT_EQ(page.find("href="), page.rfind("href="));
  // One style sheet, and one script at the end of the body.
  EXPECT_EQ(page.find("<style>"), page.rfind("<style>"));
  // Two searches that find nothing agree as well, so the check against the end of the body also
  // proves that the script is present.
  EXPECT_EQ(page.find("<script>"), page.rfind("<script>"));
  EXPECT_LT(page.find("<script>"), page.find("</body>"));
  EXPECT_GT(page.find("<script>"), page.find("<section id=\"x\">"));
  EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>\n"));
  EXPECT_TRUE(isValidUtf8(page));
}

TEST(HtmlPage, TablesCarryTheirKeysTypesAndExactValues) {
  const std::vector<PageTableColumn> columns = {{"path", "Path", false}, {"lines", "Lines", true}};
  std::string out;
  appendTableOpening(out, "t", columns, true, false);
  // The path is split after its last slash into a directory part and a name part, while the title
  // keeps it whole. Both are escaped.
  appendPathCell(out, "app/sub/<x>.cbl");
  appendNumberCell(out, 1234567);
  // A ratio cell carries the six-digit decimal in data-v and the exact numerator and denominator
  // beside it; 0 of 0 leaves data-v empty.
  appendRatioCell(out, 1, 3);
  appendRatioCell(out, 0, 0);
  appendTableClosing(out);
  EXPECT_NE(out.find("<table id=\"t\" class=\"sortable\">"), std::string::npos);
  EXPECT_NE(out.find("<th data-key=\"path\" data-type=\"text\"><button type=\"button\">Path"
                     "</button></th><th class=\"n\" data-key=\"lines\" data-type=\"number\">"),
            std::string::npos);
  EXPECT_NE(out.find("<td class=\"path\" title=\"app/sub/&lt;x&gt;.cbl\"><span class=\"cut\">"
                     "<span class=\"dir\">app/sub/</span><span class=\"name\">&lt;x&gt;.cbl</span>"
                     "</span></td>"),
            std::string::npos);
  EXPECT_NE(out.find("<td class=\"n\" data-v=\"1234567\">1,234,567</td>"), std::string::npos);
  EXPECT_NE(
      out.find("<td class=\"n\" data-v=\"0.333333\" data-value=\"1\" data-of=\"3\">33.3%</td>"),
      std::string::npos);
  EXPECT_NE(
      out.find("<td class=\"n\" data-v=\"\" data-value=\"0\" data-of=\"0\">\xE2\x80\x93</td>"),
      std::string::npos);

  std::string filter;
  appendTableFilter(filter, "filter", "shown", "t", 12345, "files");
  EXPECT_NE(filter.find("<input type=\"search\" id=\"filter\" aria-controls=\"t\""),
            std::string::npos);
  EXPECT_NE(filter.find(" hidden>"), std::string::npos);
  EXPECT_NE(filter.find("<output id=\"shown\" for=\"filter\" data-value=\"12345\" "
                        "data-of=\"12345\" data-noun=\"files\">12,345 of 12,345 files</output>"),
            std::string::npos);
}

}  // namespace
}  // namespace loctaly::scan

namespace loctaly::scan {
namespace {

TEST(HtmlPage, DataTextIsShownAsTheTableShowsItAndNeverEndsItsBlock) {
  const struct {
    std::string_view text;
    std::string_view written;
  } cases[] = {
      {"app/a.cbl", "\"app/a.cbl\""},
      {"</script><b>&", "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\""},
      {"q\"\\", "\"q\\\"\\\\\\\\\""},  // the C escape of \\ is \\\\, each escaped for JSON
      {"n\n\x7F\xFF", "\"n\\\\n\\\\x7F\\\\xFF\""},
      {"\xE2\x80\xAE"
       "evil",
       "\"\\\\xE2\\\\x80\\\\xAEevil\""},  // a bidi override
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
  };
  for (const auto& each : cases) {
    std::string out;
    appendScriptJsonText(out, each.text);
    EXPECT_EQ(out, each.written) << each.text;
  }
}

TEST(HtmlPage, APhoneKeepsOnlyTheColumnsNamed) {
  const std::vector<PageTableColumn> columns = {{"path", "Path", false},
                                                {"kind", "Kind", false},
                                                {"lines", "Lines", true},
                                                {"bytes", "Bytes", true}};
  const std::array<std::string_view, 2> kept = {"path", "lines"};
  std::string out;
  // The selector counts children from 1, so dropping kind and bytes hides the second and fourth
  // child of each row, in the header and the body alike. The columns must therefore be the ones
  // the table was opened with, in the same order.
  appendNarrowColumns(out, "t", columns, kept);
  EXPECT_EQ(out,
            "<style>@media (max-width: 640px) { #t tr > :nth-child(2), #t tr > :nth-child(4) "
            "{ display: none; } }</style>\n");
  const std::array<std::string_view, 4> all = {"path", "kind", "lines", "bytes"};
  out.clear();
  // With every column kept there is nothing to hide, so no style block is written at all.
  appendNarrowColumns(out, "t", columns, all);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace loctaly::scan
