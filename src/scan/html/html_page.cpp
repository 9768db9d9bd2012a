/*
 * Appends the building blocks of an HTML page to a string: head, sections, tables, cells, escaped
 * text and exact ratios. A page runs from `appendPageOpening` to `appendPageClosing`; in between,
 * each section opening needs a closing tag from its caller, and each table opening an
 * `appendTableClosing` after its rows. Numbers are written twice, plain in a data attribute and
 * grouped or rounded as text, so that a script need not parse what is displayed. Long output is
 * passed on in pieces by `flushWhenLarge`.
 */
#include "scan/html/html_page.hpp"

#include "scan/html/html_assets.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace loctaly::scan {
namespace {

constexpr std::string_view kDash = "\xE2\x80\x93";  // an en dash, for a ratio of nothing

// Appends `digits` (decimal digits, no sign) with commas between groups of three.
void appendGroupedDigits(std::string& out, std::string_view digits) {
  // The first group takes what is left over, 1 to 3 digits: "1234567" has a head of 1 and becomes
  // "1,234,567". For "123456" the remainder is 0, and without the change to 3 the text would start
  // with a comma.
  std::size_t head = digits.size() % 3;
  if (head == 0) {
    head = 3;
  }
  out.append(digits.substr(0, head));
  for (std::size_t index = head; index < digits.size(); index += 3) {
    out += ',';
    out.append(digits.substr(index, 3));
  }
}

}  // namespace

void appendHtmlEscaped(std::string& out, std::string_view text) {
  appendHtmlText(out, text);
}

void appendGrouped(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion always fits and its error code needs
  // no check.
  std::array<char, 20> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  appendGroupedDigits(out, std::string_view(digits.data(), result.ptr));
}

std::string groupedText(std::uint64_t value) {
  std::string text;
  appendGrouped(text, value);
  return text;
}

// Gives the rounded quotient as digits without a point, the last `places` of them being decimals:
// 2 / 3 to 3 places is "0667". The denominator must not be 0; the callers here test for that
// first. Integers are used throughout, so large counts lose no precision.
std::string fractionDigits(std::uint64_t numerator, std::uint64_t denominator, std::size_t places) {
  std::string digits;
  appendNumber(digits, numerator / denominator);
  const std::uint64_t remainder = numerator % denominator;
  // Each further digit is (rest * 10) / denominator; rest * 10 may not fit in 64 bits, so it is
  // built by adding `rest` ten times, subtracting the denominator whenever the sum reaches it.
  std::uint64_t rest = remainder;
  // `rest` starts as the first of the ten copies, so nine additions remain. Comparing with
  // `denominator - base` avoids a sum that could overflow, and `rest` stays below the denominator.
  // For 2 / 3 the ten copies make 20, which is six times 3 with 2 left: digit 6, rest 2.
  const auto nextDigit = [&rest, denominator]() {
    const std::uint64_t base = rest;
    char digit = '0';
    for (int step = 1; step < 10; ++step) {
      if (rest >= denominator - base) {
        rest -= denominator - base;
        ++digit;
      } else {
        rest += base;
      }
    }
    return digit;
  };
  for (std::size_t place = 0; place < places; ++place) {
    digits += nextDigit();
  }
  // Half up: the rest is at least half of the denominator.
  if (rest >= denominator - rest) {
    // The carry runs left through the nines: 9999 / 10000 to 3 places is "0999" before rounding
    // and "1000" after. If the digits are all nines, a 1 is put in front and the text grows by
    // one, so callers count decimals from the end.
    std::size_t index = digits.size();
    while (index > 0 && digits[index - 1] == '9') {
      digits[--index] = '0';
    }
    if (index == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[index - 1];
    }
  }
  return digits;
}

void appendPercent(std::string& out, std::uint64_t numerator, std::uint64_t denominator) {
  if (denominator == 0) {
    out += kDash;
    return;
  }
  // Three decimals of the ratio are one decimal of the percentage: 2 / 3 gives "0667", split into
  // "066" and "7", shown as 66.7%. Stripping zeros stops at one digit, so 1 / 200, "0005", becomes
  // 0.5% and not .5%.
  const std::string digits = fractionDigits(numerator, denominator, 3);
  // Percent: the point moves two places right, so the last digit is the only decimal.
  std::string_view whole = std::string_view(digits).substr(0, digits.size() - 1);
  while (whole.size() > 1 && whole.front() == '0') {
    whole.remove_prefix(1);
  }
  appendGroupedDigits(out, whole);
  out += '.';
  out += digits.back();
  out += '%';
}

// Nothing is written for a denominator of 0, which leaves `data-v` empty in a ratio cell whose
// text is a dash. There are at least seven digits otherwise, so a digit always stands before the
// point: 2 / 3 is 0.666667.
void appendSixDigitDecimal(std::string& out, std::uint64_t numerator, std::uint64_t denominator) {
  if (denominator == 0) {
    return;
  }
  const std::string digits = fractionDigits(numerator, denominator, 6);
  out.append(digits, 0, digits.size() - 6);
  out += '.';
  out.append(digits, digits.size() - 6, 6);
}

// Meant to be called between pieces in a loop, to bound the memory a long section takes. What is
// below the limit stays in `out`, so the caller has to write the last piece itself.
void flushWhenLarge(std::string& out, Sink& sink) {
  if (out.size() >= kSinkPieceBytes) {
    sink.write(out);
    out.clear();
  }
}

void appendCountSpan(std::string& out, std::uint64_t value) {
  out += "<span class=\"num\" data-value=\"";
  appendNumber(out, value);
  out += "\">";
  appendGrouped(out, value);
  out += "</span>";
}

// Leaves `<main>` open for the sections; `appendPageClosing` closes it along with the body and the
// document.
void appendPageOpening(std::string& out, const PageHead& head) {
  appendDocumentHead(out, head.title, head.generator, {});
  out += "<header>\n<div class=\"wrap\">\n<p class=\"subject\">";
  appendHtmlEscaped(out, head.subject);
  out += "</p>\n<h1>";
  appendHtmlEscaped(out, head.title);
  out += "</h1>\n<p class=\"meta\"><span class=\"roots\">";
  out += head.roots.size() == 1 ? "Root" : "Roots";
  for (const std::string& root : head.roots) {
    out += " <code class=\"root\">";
    appendHtmlEscaped(out, root);
    out += "</code>";
  }
  out += "</span> <span class=\"generator\">";
  appendHtmlEscaped(out, head.generator);
  out += "</span></p>\n</div>\n</header>\n<main class=\"wrap\">\n";
}

// `definitions` is written as markup, unlike `generator`, so any plain text in it must be escaped
// beforehand.
void appendPageClosing(std::string& out, std::string_view generator, std::string_view definitions) {
  out += "</main>\n<footer>\n<div class=\"wrap\">\n<p class=\"generator\">Written by ";
  appendHtmlEscaped(out, generator);
  out += ".</p>\n<p class=\"definitions\">";
  out += definitions;
  out += "</p>\n</div>\n</footer>\n<script>\n";
  out += pageScript();
  out += "</script>\n</body>\n</html>\n";
}

// The section is written even for an empty list, so whether to show it is the caller's choice.
// Paths and reasons are escaped here, the lede is not.
void appendErrorsSection(std::string& out, std::span<const ScanError> errors,
                         std::string_view lede, Sink& sink) {
  appendSectionOpening(out, "errors", "Inputs not read", lede);
  out += "<ul>\n";
  for (const ScanError& error : errors) {
    out += "<li><code>";
    appendHtmlEscaped(out, error.path);
    out += "</code>: ";
    appendHtmlEscaped(out, error.reason);
    out += "</li>\n";
    flushWhenLarge(out, sink);
  }
  out += "</ul>\n</section>\n";
}

// `id`, `heading` and `lede` are written as they are, which lets a lede carry spans such as those
// of `appendCountSpan`; text from outside must be escaped before it is passed. An empty lede
// leaves no empty paragraph.
void appendSectionOpening(std::string& out, std::string_view id, std::string_view heading,
                          std::string_view lede) {
  out += "<section id=\"";
  out += id;
  out += "\">\n<h2>";
  out += heading;
  out += "</h2>\n";
  if (!lede.empty()) {
    out += "<p class=\"lede\">";
    out += lede;
    out += "</p>\n";
  }
}

// Rows follow directly, as the table body is left open. The key, type and button of each header
// are written whether or not the table is `sortable`; that flag only adds the class.
void appendTableOpening(std::string& out, std::string_view id,
                        std::span<const PageTableColumn> columns, bool sortable, bool tall) {
  out += tall ? "<div class=\"table-box tall\">\n" : "<div class=\"table-box\">\n";
  out += "<table id=\"";
  out += id;
  out += sortable ? "\" class=\"sortable\">\n<thead>\n<tr>" : "\">\n<thead>\n<tr>";
  for (const PageTableColumn& column : columns) {
    out += column.number ? "<th class=\"n\" data-key=\"" : "<th data-key=\"";
    out += column.key;
    out += column.number ? "\" data-type=\"number\">" : "\" data-type=\"text\">";
    out += "<button type=\"button\">";
    out += column.label;
    out += "</button></th>";
  }
  out += "</tr>\n</thead>\n<tbody>\n";
}

// `columns` must be those of the table, in its order, because cells are hidden by position. CSS
// counts children from 1, hence the `index + 1`: for table "t" with columns a, b, c and only a
// kept, the selectors are `#t tr > :nth-child(2)` and `:nth-child(3)`. A cell spanning several
// columns would shift the count. If all are kept, no style is written.
void appendNarrowColumns(std::string& out, std::string_view id,
                         std::span<const PageTableColumn> columns,
                         std::span<const std::string_view> kept, std::string_view width) {
  std::string hidden;
  for (std::size_t index = 0; index < columns.size(); ++index) {
    if (std::find(kept.begin(), kept.end(), columns[index].key) != kept.end()) {
      continue;
    }
    hidden += hidden.empty() ? "#" : ", #";
    hidden += id;
    hidden += " tr > :nth-child(";
    appendNumber(hidden, index + 1);
    hidden += ')';
  }
  if (!hidden.empty()) {
    out += "<style>@media (max-width: ";
    out += width;
    out += "px) { ";
    out += hidden;
    out += " { display: none; } }</style>\n";
  }
}

void appendTableClosing(std::string& out) {
  out += "</tbody>\n</table>\n</div>\n";
}

void appendNumberCell(std::string& out, std::uint64_t value) {
  out += "<td class=\"n\" data-v=\"";
  appendNumber(out, value);
  out += "\">";
  appendGrouped(out, value);
  out += "</td>";
}

// Carries the ratio as a six-place decimal, finer than the displayed percentage, so rows that look
// equal can still be told apart, and both exact terms beside it.
void appendRatioCell(std::string& out, std::uint64_t numerator, std::uint64_t denominator) {
  out += "<td class=\"n\" data-v=\"";
  appendSixDigitDecimal(out, numerator, denominator);
  out += "\" data-value=\"";
  appendNumber(out, numerator);
  out += "\" data-of=\"";
  appendNumber(out, denominator);
  out += "\">";
  appendPercent(out, numerator, denominator);
  out += "</td>";
}

// The status serves as a class name as well as the text, and is not escaped, so it must be a plain
// word.
void appendStatusCell(std::string& out, std::string_view status) {
  out += "<td><span class=\"status ";
  out += status;
  out += "\">";
  out += status;
  out += "</span></td>";
}

void appendTextCell(std::string& out, std::string_view text) {
  out += "<td>";
  appendHtmlEscaped(out, text);
  out += "</td>";
}

// The slash goes with the directory: "app/cbl/A.cbl" is split into "app/cbl/" and "A.cbl", so the
// two can be styled apart while the text reads unbroken. The title holds the whole path, which may
// be longer than the one shown.
void appendPathCell(std::string& out, std::string_view shown, std::string_view whole) {
  out += "<td class=\"path\" title=\"";
  appendHtmlEscaped(out, whole);
  out += "\"><span class=\"cut\">";
  const std::size_t slash = shown.rfind('/');
  if (slash != std::string_view::npos) {
    out += "<span class=\"dir\">";
    appendHtmlEscaped(out, shown.substr(0, slash + 1));
    out += "</span>";
    shown.remove_prefix(slash + 1);
  }
  out += "<span class=\"name\">";
  appendHtmlEscaped(out, shown);
  out += "</span></span></td>";
}

void appendPathCell(std::string& out, std::string_view shown) {
  appendPathCell(out, shown, shown);
}

void appendScriptJsonText(std::string& out, std::string_view text) {
  std::string shown;
  appendCEscaped(shown, text);
  out += '"';
  for (const char c : shown) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

// The box starts hidden because only a script can act on it. Nothing is filtered at first, so the
// count fills both places, as in "3 of 3 files", and both data attributes.
void appendTableFilter(std::string& out, std::string_view inputId, std::string_view outputId,
                       std::string_view tableId, std::uint64_t count, std::string_view noun,
                       std::string_view placeholder) {
  out += "<div class=\"filter\">\n<input type=\"search\" id=\"";
  out += inputId;
  out += "\" aria-controls=\"";
  out += tableId;
  out += "\" placeholder=\"";
  out += placeholder;
  out += "\" aria-label=\"";
  out += placeholder;
  out += "\" autocomplete=\"off\" spellcheck=\"false\" hidden>\n";
  out += "<output id=\"";
  out += outputId;
  out += "\" for=\"";
  out += inputId;
  out += "\" data-value=\"";
  appendNumber(out, count);
  out += "\" data-of=\"";
  appendNumber(out, count);
  out += "\" data-noun=\"";
  out += noun;
  out += "\">";
  appendGrouped(out, count);
  out += " of ";
  appendGrouped(out, count);
  out += ' ';
  out += noun;
  out += "</output>\n</div>\n";
}

// The policy lets the page load nothing from elsewhere: styles and scripts must be inline and
// images `data:` URLs, so an asset added as a separate file would be refused by the browser.
// `style` comes after the common style and so wins over rules of equal weight. The body is left
// open.
void appendDocumentHead(std::string& out, std::string_view title, std::string_view generator,
                        std::string_view style) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n<link rel=\"icon\" "
      "href=\"";
  out += pageIcon();
  out += "\">\n<title>";
  appendHtmlEscaped(out, title);
  out += "</title>\n<style>\n";
  out += pageStyle();
  out += style;
  out += "</style>\n</head>\n<body data-generator=\"";
  appendHtmlEscaped(out, generator);
  out += "\">\n";
}

}  // namespace loctaly::scan
