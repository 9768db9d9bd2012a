#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Appends `text` so that it shows on one line of a terminal, and as itself: `\n`, `\t` and
/// `\\` for newline, tab and backslash, `\xHH` (upper-case hex) for every other byte below
/// 0x20, for DEL, for each byte of the control characters U+0080 to U+009F, of the
/// bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069) and of
/// the separators U+2028 and U+2029, and for each byte outside a well-formed UTF-8 sequence
/// (see utf8.hpp). Everything else, other valid UTF-8 above 0x7F included, is copied. The
/// result is valid UTF-8 and decodes back to `text`, so two texts never show alike.
void appendCEscaped(std::string& out, std::string_view text);

/// Appends `text` as the contents of a Markdown table cell: C-escaped as above, `<`, `>` and
/// `&` as `&lt;`, `&gt;` and `&amp;` (read as text by every renderer, so no name becomes HTML
/// or an autolink), and `|`, `` ` ``, `*`, `[` and `]` behind a backslash, so no name ends the
/// cell or becomes a code span, emphasis, a link or an image. A renderer shows the C-escaped
/// text, since `\\` renders as `\`.
void appendMarkdownCell(std::string& out, std::string_view text);

/// Appends `text` as HTML text or the value of a quoted attribute: C-escaped as above, so the
/// page shows a name as the table does, then `&`, `<`, `>`, `"` and `'` as character references.
void appendHtmlText(std::string& out, std::string_view text);

/// Appends `text` as a JSON string, quotes included: `"` and `\` escaped, control bytes as
/// `\b \f \n \r \t` or `\u00XX`, and each byte outside a well-formed UTF-8 sequence as U+FFFD.
/// Returns whether any byte was replaced, that is whether the string lost bytes.
bool appendJsonString(std::string& out, std::string_view text);

/// How a CSV text field is written: exactly its bytes (RFC 4180), or safe to open in a
/// spreadsheet, which evaluates a cell that begins with `=`, `+`, `-`, `@`, TAB or CR as a
/// formula: such a field gets a leading `'`, which spreadsheets read as "text follows".
enum class CsvText : std::uint8_t { Exact, SpreadsheetSafe };

/// Appends `text` as one CSV field: as it is (after the `'` that `form` may ask for), or, when it
/// holds a comma, a double quote, CR or LF, between double quotes with each double quote
/// doubled. Bytes are copied as they are.
void appendCsvField(std::string& out, std::string_view text, CsvText form = CsvText::Exact);

/// Appends the standard base64 form of `bytes` (alphabet `A-Z a-z 0-9 + /`, `=` padding).
void appendBase64(std::string& out, std::string_view bytes);

/// The bytes whose standard base64 form (as appendBase64 writes it) is `text`; nullopt when
/// `text` is no such form: a length that is not a multiple of 4, a byte outside the alphabet,
/// padding other than one or two `=` at the end.
[[nodiscard]] std::optional<std::string> bytesOfBase64(std::string_view text);

}  // namespace loctaly::scan
