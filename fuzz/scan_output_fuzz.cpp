// Any bytes as the paths, roots, program names, figures and errors of a scan's rows, written in
// every output form. The JSON must parse and give back every byte and figure, the CSV must read
// back field for field, and every line of the table and the Markdown must be one printable line
// that gives back its names.
#include "scan/cli/output_forms.hpp"
#include "scan/html/html_files.hpp"
#include "scan/measure/row.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/list_text.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/text/sink.hpp"
#include "scan/text/utf8.hpp"
#include "support/csv_records.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace loctaly;
using namespace loctaly::scan;

namespace {

// Traps rather than asserts, so a failed check still stops the run in a build with NDEBUG, and
// libFuzzer reports the input as a crash.
void check(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// Reads the fuzzer's bytes as a stream of small values; past the end everything is zero.
class Input {
 public:
  // Keeps only the pointer, so the bytes must outlive this object.
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  [[nodiscard]] bool done() const { return offset_ >= size_; }

  std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }

  // The first byte gives a length from 0 to 39, cut to what is left: a byte of 45 asks for 5, and
  // with 3 bytes remaining the text has 3. The inner minimum keeps the unsigned subtraction from
  // wrapping.
  std::string text() {
    const std::size_t wanted = byte() % 40;
    const std::size_t length = std::min(wanted, size_ - std::min(offset_, size_));
    std::string bytes(reinterpret_cast<const char*>(data_) + offset_, length);
    offset_ += length;
    return bytes;
  }

  // The first byte modulo 4 picks a width of 0, 1, 3 or 8 bytes, read with the highest byte first,
  // so that zeros, small values and the full 64-bit range all come up. The bytes 02 01 00 00 give
  // 65,536.
  std::uint64_t number() {
    const std::uint8_t shape = byte();
    std::uint64_t value = 0;
    const int bytes = shape % 4 == 0 ? 0 : shape % 4 == 1 ? 1 : shape % 4 == 2 ? 3 : 8;
    for (int index = 0; index < bytes; ++index) {
      value = value << 8 | byte();
    }
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// Reverses the C escapes of a table cell or, with `pipes`, of a Markdown cell.
std::optional<std::string> unescaped(std::string_view text, bool markdown) {
  // Anything the writers should not have produced gives nullopt, which equals no string, so a
  // caller's comparison with the expected name fails.
  std::string bytes;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (markdown && text[index] == '&') {
      constexpr std::array<std::pair<std::string_view, char>, 3> kEntities = {
          {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}}};
      const auto entity = std::find_if(kEntities.begin(), kEntities.end(), [&](const auto& e) {
        return text.substr(index).starts_with(e.first);
      });
      if (entity == kEntities.end()) {
        return std::nullopt;  // a raw '&' could start markup
      }
      bytes += entity->second;
      // The loop's own increment takes the last character: "&lt;" moves the index by 3 here and by
      // 1 there.
      index += entity->first.size() - 1;
      continue;
    }
    if (markdown && (text[index] == '<' || text[index] == '>')) {
      return std::nullopt;  // a name must never open a tag
    }
    if (text[index] != '\\') {
      bytes += text[index];
      continue;
    }
    // A backslash at the very end yields NUL, which matches none of the escapes below, so the text
    // is refused.
    const char next = index + 1 < text.size() ? text[index + 1] : '\0';
    if (next == '\\' ||
        (markdown && std::string_view("|`*[]").find(next) != std::string_view::npos)) {
      bytes += next;
      index += 1;
    } else if (next == 'n' || next == 't') {
      bytes += next == 'n' ? '\n' : '\t';
      index += 1;
    } else if (next == 'x' && index + 3 < text.size()) {
      // Takes exactly two hexadecimal digits. The bound above makes sure both are there: with the
      // backslash at index 0, the second digit is at index 3.
      bytes += static_cast<char>(std::stoi(std::string(text.substr(index + 2, 2)), nullptr, 16));
      index += 3;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// The views point into the given text, which must outlive them. The closing LF ends the last line
// and does not add an empty one, and empty text gives no lines.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    check(end != std::string_view::npos);  // every line ends with LF
    found.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return found;
}

void checkPrintableLine(std::string_view line) {
  for (const char c : line) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would fail
    // the comparison with 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    check(byte >= 0x20 && byte != 0x7F);
  }
  check(isValidUtf8(line));
}

// Gives back the original bytes of a name. When the key has a companion ending in "_base64", the
// bytes come from there; otherwise the shown string is itself the name. The checks hold the writer
// to both sides of this: a companion is accepted only for bytes that are not valid UTF-8, so a
// needless one fails as well.
std::string exactBytes(const nlohmann::json& object, const std::string& key) {
  std::string shown = object.at(key).get<std::string>();
  if (!object.contains(key + "_base64")) {
    check(isValidUtf8(shown));
    return shown;
  }
  const auto bytes = testing::decodeBase64(object.at(key + "_base64").get<std::string>());
  check(bytes.has_value() && !isValidUtf8(*bytes));
  return *bytes;
}

// Rows of other kinds have no layout, encoding, duplicate or copies to compare; the checks skip
// those fields or expect them blank.
bool isFileRow(const Row& row) {
  return row.kind == RowKind::Program || row.kind == RowKind::Copybook;
}

// The figures as the forms list them, written out here rather than taken from the writers'
// own column table, so that the harness checks the table too.
struct FigureColumn {
  std::string_view name;
  std::uint64_t Figures::*field;
};

// The order counts twice: checkCsvRecord reads the fields after the first three in this order, and
// the fuzzer's entry point fills the figures in it, so moving an entry changes what a saved input
// means. The names are also the JSON keys.
constexpr std::array<FigureColumn, 11> kFigureColumns = {{
    {"files", &Figures::files},
    {"programs", &Figures::programs},
    {"copybooks", &Figures::copybooks},
    {"lines", &Figures::lines},
    {"code", &Figures::code},
    {"comment", &Figures::comment},
    {"blank", &Figures::blank},
    {"statements", &Figures::statements},
    {"procedure_code", &Figures::procedureCode},
    {"procedure_comment", &Figures::procedureComment},
    {"bytes", &Figures::bytes},
}};

// The counts of layouts and duplicates: in CSV and Markdown after the format and the encoding.
constexpr std::array<FigureColumn, 4> kLayoutColumns = {{
    {"fixed", &Figures::fixedFiles},
    {"free", &Figures::freeFiles},
    {"mixed", &Figures::mixedFiles},
    {"duplicates", &Figures::duplicates},
}};

// The columns after the figures and verbs of CSV and Markdown: the layout, the encoding, the
// layouts' counts, the duplicate's first file and, when asked for, the copies.
std::size_t trailingColumns(const OutputOptions& options) {
  // Seven columns, or eight with the copies.
  return 2 + kLayoutColumns.size() + 1 + (options.copies ? 1 : 0);
}

void checkFigures(const nlohmann::json& object, const Figures& figures) {
  for (const FigureColumn& column : kFigureColumns) {
    check(object.at(std::string(column.name)).get<std::uint64_t>() == figures.*column.field);
  }
  for (const FigureColumn& column : kLayoutColumns) {
    check(object.at(std::string(column.name)).get<std::uint64_t>() == figures.*column.field);
  }
  // Only verbs with a count are listed. Each non-zero count is looked up by name, and the size
  // comparison at the end then rules out extra entries, such as a verb listed with zero.
  const nlohmann::json& verbs = object.at("verbs");
  std::size_t listed = 0;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    if (figures.verbs[verb] != 0) {
      check(verbs.at(std::string(kVerbNames[verb])).get<std::uint64_t>() == figures.verbs[verb]);
      ++listed;
    }
  }
  check(verbs.size() == listed);
}

void checkJson(const std::string& text, const OutputOptions& options, const std::vector<Row>& rows,
               const Row& totals, const std::vector<ScanError>& errors) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check catches.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  check(!document.is_discarded());
  check(document.at("version") == kJsonVersion && document.at("by") == groupByName(options.by));
  const nlohmann::json& roots = document.at("roots");
  check(roots.size() == options.roots.size());
  for (std::size_t index = 0; index < roots.size(); ++index) {
    const std::string& root = options.roots[index];
    // Unlike the names read by exactBytes, the roots share one companion list: when it is present,
    // every root is decoded from it, including those that are valid UTF-8.
    if (document.contains("roots_base64")) {
      check(testing::decodeBase64(document.at("roots_base64")[index].get<std::string>()) == root);
    } else {
      check(roots[index].get<std::string>() == root);
    }
  }
  const nlohmann::json& files = document.at("files");
  check(files.size() == rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    check(exactBytes(files[index], "path") == rows[index].path);
    check(exactBytes(files[index], "root") == rows[index].root);
    check(exactBytes(files[index], "program_id") == rows[index].programId);
    check(files[index].at("kind") == rowKindName(rows[index].kind));
    checkFigures(files[index], rows[index].figures);
    if (!isFileRow(rows[index])) {
      continue;
    }
    const Row& row = rows[index];
    check(files[index].at("format") == kFoundFormatNames[formatWordOf(row)]);
    // The harness leaves the encoding at Row's default. It is compared only when it is valid
    // UTF-8, as no base64 companion is looked for here.
    if (isValidUtf8(row.encoding)) {
      check(files[index].at("encoding") == row.encoding);
    }
    // An empty text means that the row is no duplicate, and JSON must then say null rather than
    // give an empty string.
    check(row.duplicateOf.empty() ? files[index].at("duplicate_of").is_null()
                                  : exactBytes(files[index], "duplicate_of") == row.duplicateOf);
    const nlohmann::json& copies = files[index].at("copies");
    check(copies.size() == row.copies.size());
    for (std::size_t copy = 0; copy < copies.size(); ++copy) {
      check(exactBytes(copies[copy], "name") == row.copies[copy].name);
      check(exactBytes(copies[copy], "library") == row.copies[copy].library);
      check(copies[copy].at("line").get<std::uint64_t>() == row.copies[copy].line);
    }
  }
  checkFigures(document.at("totals"), totals.figures);
  const nlohmann::json& errorList = document.at("errors");
  check(errorList.size() == errors.size());
  for (std::size_t index = 0; index < errors.size(); ++index) {
    check(exactBytes(errorList[index], "path") == errors[index].path);
    check(exactBytes(errorList[index], "reason") == errors[index].reason);
  }
}

void checkCsvRecord(const std::vector<std::string>& record, const Row& row,
                    const OutputOptions& options) {
  const bool verbs = options.verbs;
  // The size is settled first because the fields below are read by index without a bounds check.
  // It also means that blank fields must still be written.
  check(record.size() ==
        3 + kFigureColumns.size() + (verbs ? kVerbCount : 0) + trailingColumns(options));
  check(record[0] == row.path && record[1] == rowKindName(row.kind) && record[2] == row.programId);
  std::size_t field = 3;
  for (const FigureColumn& column : kFigureColumns) {
    check(record[field++] == std::to_string(row.figures.*column.field));
  }
  for (std::size_t verb = 0; verbs && verb < kVerbCount; ++verb) {
    check(record[field++] == std::to_string(row.figures.verbs[verb]));
  }
  const bool file = isFileRow(row);
  // A row that is not a file, the totals included, keeps these columns but leaves them blank.
  check(record[field++] == (file ? kFoundFormatNames[formatWordOf(row)] : ""));
  check(record[field++] == (file ? row.encoding : ""));
  for (const FigureColumn& column : kLayoutColumns) {
    check(record[field++] == std::to_string(row.figures.*column.field));
  }
  check(record[field++] == (file ? row.duplicateOf : ""));
  if (options.copies) {
    // The expected list comes from the project's own appendCopyList, so this checks that the list
    // survives the CSV quoting, not how the list itself is formed.
    std::string list;
    if (file) {
      appendCopyList(list, row.copies);
    }
    check(record[field++] == list);
  }
}

void checkCsv(const std::string& text, const OutputOptions& options, const std::vector<Row>& rows,
              const Row& totals) {
  const auto records = testing::readCsv(text);
  // The two extra records are the header and the totals, which come first and last.
  check(records.has_value() && records->size() == rows.size() + 2);
  check((*records)[0][0] == "path");
  for (std::size_t index = 0; index < rows.size(); ++index) {
    checkCsvRecord((*records)[index + 1], rows[index], options);
  }
  checkCsvRecord(records->back(), totals, options);
}

void checkTable(const std::string& text, const std::vector<Row>& rows, const Row& totals) {
  const std::vector<std::string_view> found = lines(text);
  // After the totals, a line for the layouts where some file is not fixed, and one for the
  // duplicates where there are any.
  const Figures& sums = totals.figures;
  // The fixed two are the header and the totals. Three rows with one free-format file and no
  // duplicates make 3 + 2 + 1 = 6 lines. Errors are not counted, so a table that printed them
  // would fail here.
  check(found.size() == rows.size() + 2 + (sums.freeFiles != 0 || sums.mixedFiles != 0 ? 1 : 0) +
                            (sums.duplicates != 0 ? 1 : 0));
  for (const std::string_view line : found) {
    checkPrintableLine(line);
  }
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const Row& row = rows[index];
    if (row.path.empty() || row.path.find(' ') != std::string::npos ||
        row.duplicateOf.find(' ') != std::string::npos) {
      continue;  // where the path starts is then not visible in the line itself
    }
    std::string_view line = found[index + 1];
    if (!row.duplicateOf.empty()) {
      // A duplicate row ends by naming the file it repeats.
      constexpr std::string_view kMark = "  (duplicate of ";
      const std::size_t mark = line.rfind(kMark);
      check(mark != std::string_view::npos && line.ends_with(')'));
      // Takes what stands between the mark and the closing parenthesis, the final 1 being that
      // parenthesis. From "src/B.cbl  (duplicate of src/A.cbl)" it reads "src/A.cbl", and the line
      // is then cut back to end with "src/B.cbl".
      check(unescaped(line.substr(mark + kMark.size(), line.size() - mark - kMark.size() - 1),
                      false) == row.duplicateOf);
      line = line.substr(0, mark);
    }
    // The path is the last thing on the line, so it starts after the last space. If there is no
    // space, npos + 1 wraps to 0 and the whole line is taken.
    const std::size_t start = line.rfind(' ') + 1;
    check(unescaped(line.substr(start), false) == row.path);
  }
}

// The cells of a Markdown line, split at the pipes that are not escaped, each unescaped.
std::vector<std::string> markdownCells(std::string_view line) {
  check(line.size() >= 2 && line.front() == '|' && line.back() == '|');
  std::vector<std::string> cells;
  std::size_t start = 1;
  for (std::size_t index = 1; index < line.size(); ++index) {
    // Skips the character after a backslash, so an escaped pipe does not end the cell: "| a\|b | c
    // |" gives "a|b" and "c".
    if (line[index] == '\\') {
      ++index;
    } else if (line[index] == '|') {
      const std::string_view cell = line.substr(start, index - start);
      // The cell must have a space on both sides, and one space cannot serve as both: an empty
      // cell is two spaces between its pipes.
      check(cell.size() >= 2 && cell.front() == ' ' && cell.back() == ' ');
      const auto bytes = unescaped(cell.substr(1, cell.size() - 2), true);
      check(bytes.has_value());
      cells.push_back(*bytes);
      start = index + 1;
    }
  }
  return cells;
}

// How many times `part` stands in `text`.
std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t found = 0;
  // The search resumes one character after each match, so overlapping matches would count too.
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// The page: valid UTF-8 throughout, its two scripts (the rows' data and the code; no name ever
// opens or ends one), a row of the plain file table for every file row up to the plain table's
// share, and its end reached.
void checkHtml(const std::string& text, const std::vector<Row>& rows) {
  check(isValidUtf8(text));
  // The two counts are independent: "</script" has a slash after its "<" and so does not contain
  // "<script".
  check(occurrences(text, "<script") == 2);
  check(occurrences(text, "</script") == 2);
  const std::size_t table = text.find("id=\"files-table\"");
  check(table != std::string::npos);
  const std::size_t tableEnd = text.find("</table>", table);
  check(tableEnd != std::string::npos);
  const std::string_view body = std::string_view(text).substr(table, tableEnd - table);
  std::size_t tableRows = 0;
  // Counts only rows that carry a path attribute, and only within this table, so rows elsewhere on
  // the page do not disturb the comparison below.
  for (std::size_t at = body.find("<tr data-path="); at != std::string_view::npos;
       at = body.find("<tr data-path=", at + 1)) {
    ++tableRows;
  }
  const auto fileRows = static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), isFileRow));
  check(tableRows == std::min(fileRows, kPlainFileRows));
  check(text.ends_with("</html>\n"));
}

void checkMarkdown(const std::string& text, const OutputOptions& options,
                   const std::vector<Row>& rows) {
  const std::vector<std::string_view> found = lines(text);
  // The three extra lines are the header, the separator below it and the totals. The rows
  // therefore stand at indices 2 to rows.size() + 1, which is the range tested in the loop.
  check(found.size() == rows.size() + 3);
  const std::size_t columns =
      3 + kFigureColumns.size() + (options.verbs ? kVerbCount : 0) + trailingColumns(options);
  for (std::size_t index = 0; index < found.size(); ++index) {
    checkPrintableLine(found[index]);
    const std::vector<std::string> cells = markdownCells(found[index]);
    // Holds for the separator and the totals as well, so a name that broke out of its cell would
    // show up as a wrong count on its line.
    check(cells.size() == columns);
    if (index >= 2 && index < rows.size() + 2) {
      const Row& row = rows[index - 2];
      check(cells[0] == row.path && cells[2] == row.programId);
    }
  }
}

}  // namespace

// Decodes the input into options, errors and rows, writes the same rows in each form it covers and
// hands the text to that form's check. The order of the reads is the input format: adding or
// moving one changes the meaning of inputs already saved.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  OutputOptions options;
  const std::uint8_t flags = input.byte();
  options.verbs = (flags & 1) != 0;
  // The grouping uses all the bits above the lowest, so it overlaps the copies bit. Flags of 11
  // turn the verbs on, give grouping 5 % 3 = 2 and turn the copies on.
  options.by = static_cast<GroupBy>((flags >> 1) % 3);
  options.copies = (flags & 8) != 0;
  options.generator = "loctaly-scan 1.0.1";
  for (int root = input.byte() % 4; root > 0; --root) {
    options.roots.push_back(input.text());
  }
  std::vector<ScanError> errors(input.byte() % 4);
  for (ScanError& error : errors) {
    error.path = input.text();
    error.reason = input.text();
  }
  std::vector<Row> rows;
  Row totals;
  totals.kind = RowKind::Total;
  // The end of the input is tested only between rows, so a row that has begun is completed with
  // zeros and empty texts. An input that ends early leaves no rows, and the forms are then checked
  // with their fixed lines alone.
  while (!input.done() && rows.size() < 64) {
    Row row;
    row.kind = static_cast<RowKind>(input.byte() % 3);
    row.path = input.text();
    row.root = input.text();
    row.programId = input.text();
    for (const FigureColumn& column : kFigureColumns) {
      row.figures.*column.field = input.number();
    }
    for (int verb = input.byte() % 4; verb > 0; --verb) {
      // The right side of an assignment is evaluated first since C++17, so the count is read
      // before the byte that picks the verb. The same verb may be picked twice, and the later
      // count then replaces the earlier one.
      row.figures.verbs[input.byte() % kVerbCount] = input.number();
    }
    for (const FigureColumn& column : kLayoutColumns) {
      row.figures.*column.field = input.number();
    }
    if (isFileRow(row)) {
      row.format = static_cast<analysis::FoundFormat>(input.byte() % 3);
      for (int copy = input.byte() % 4; copy > 0; --copy) {
        CopyReference reference;
        reference.name = input.text();
        reference.library = input.text();
        reference.line = input.number();
        row.copies.push_back(std::move(reference));
      }
      if ((input.byte() & 1) != 0) {
        // May still be empty, in which case the checks treat the row as no duplicate.
        row.duplicateOf = input.text();
      }
    }
    // Added before the row is moved into the list.
    totals.figures.add(row.figures);
    rows.push_back(std::move(row));
  }

  // Kept aside because the loop overwrites options.by for forms made of files only; the next form
  // gets the grouping from the input back.
  const GroupBy by = options.by;
  for (const OutputForm& form : outputForms()) {
    if (!form.byProgramOnly.empty()) {
      continue;  // the call graph is drawn from program rows, which this harness makes none of
    }
    // The page is made of files (with their directories) only.
    options.by = form.byFileOnly.empty() ? by : GroupBy::File;
    // A new sink for each form, so that each check sees that form's text alone.
    StringSink sink;
    const MeasurementWriter made = form.measurementWriter(options, sink);
    FileRowWriter& writer = *made.output().files;
    writer.begin();
    for (const Row& row : rows) {
      writer.row(row);
    }
    writer.end(totals, errors);
    // There is no default case, so a compiler can warn when a new Format has no check here.
    switch (form.format) {
      case Format::Table:
        checkTable(sink.text(), rows, totals);
        break;
      case Format::Csv:
        checkCsv(sink.text(), options, rows, totals);
        break;
      case Format::Json:
        // JSON is the one form whose check looks for the errors. The table, CSV and Markdown
        // checks count lines or records without them, so errors written there would fail.
        checkJson(sink.text(), options, rows, totals, errors);
        break;
      case Format::Markdown:
        checkMarkdown(sink.text(), options, rows);
        break;
      case Format::Html:
        checkHtml(sink.text(), rows);
        break;
      case Format::Dot:
        break;
    }
  }
  for (const ScanError& error : errors) {
    const std::string line = errorLine(error);
    check(line.back() == '\n');
    // The closing LF is left out because checkPrintableLine refuses control characters; a line
    // feed inside a path or reason must therefore have been escaped.
    checkPrintableLine(std::string_view(line).substr(0, line.size() - 1));
  }
  return 0;
}
