// File names and program names of every byte, through the built loctaly-scan: the JSON parses
// and gives each name back exactly (through base64 where it is not UTF-8), the CSV gives them
// back through a strict RFC 4180 reader, the table and Markdown keep one row a line of valid
// UTF-8 with no character that reorders or breaks it and whose escapes give the names back,
// Markdown holds no raw `<`, `>` or `&`, and the page shows each path in one form of its own.
#include "support/bytes.hpp"
#include "support/child_process.hpp"
#include "support/csv_records.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using loctaly::testing::ChildOutcome;
using loctaly::testing::decodeBase64;
using loctaly::testing::readCsv;
using loctaly::testing::runChild;
using loctaly::testing::TempDir;
using loctaly::testing::visible;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Each file's path as printed (under the PATH "."), with the program name its content declares.
using Names = std::map<std::string, std::string>;

// Program names may hold any byte but the two that end a word, the space and the period; a NUL
// before each byte stores it in the record whatever it is (LF, 0x1A and NUL itself included).
std::string programLine(std::string_view name) {
  std::string line = "       PROGRAM-ID. ";
  for (const char c : name) {
    line += '\0';
    line += c;
  }
  // Comment lines after it keep the NULs and control bytes of the name a small share of the
  // file, as in any source, so that the file is read as text and not taken for binary data.
  const std::string comment = "      *" + std::string(65, '-') + "\n";
  return line + ".\n" + comment + comment + comment + comment + comment + comment;
}

Names makeFiles(const fs::path& root) {
  std::vector<std::pair<std::string, std::string>> made;
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (c == '/') {
      continue;
    }
    made.emplace_back("n"s + c + ".cbl", c == ' ' || c == '.' ? "PQ"s : "P"s + c + "Q");
  }
  // UTF-8 of two, three and four bytes, a BOM, U+FFFD itself, C1 controls; then what is not
  // UTF-8 (an overlong form, a surrogate, a cut sequence, past U+10FFFF, stray bytes); then what
  // a writer must quote, escape or keep apart, and a name that looks like an escape.
  const std::vector<std::string> sequences = {
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xF0\x9F\x98\x80",
      "\xEF\xBB\xBF",
      "\xEF\xBF\xBD",
      "\xC2\x85",
      "\xC2\x9B",
      "\xC0\xAF",
      "\xED\xA0\x80",
      "\xE2\x82",
      "\xF4\x90\x80\x80",
      "\xFF\xFE",
      "\x80\xC3\xA9",
      "a,b\"c\nd\te\\f|g h",
      " lead",
      "trail ",
      "\\x41 \\n",
      "\xE2\x80\xA8",
      "-- --",
      "x\r\n",
      "<img src=\"x\" onerror=\"f('M')\">",
      "&lt;&amp;",
      "[a](http:x) ![i](j) `c` *e*",
      "\xE2\x80\xAE"
      "lbc",
      "\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\xAA",
      "\xE2\x80\xA9",
  };
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    made.emplace_back("s" + std::to_string(i) + sequences[i] + ".cbl", "S" + sequences[i]);
  }
  // A NUL stands in no file name, but a program name may hold one.
  made.emplace_back("nul.cbl", "P\0Q"s);
  Names names;
  for (auto& [file, program] : made) {
    std::string name = program;
    std::erase(name, ' ');
    std::ofstream(root / file, std::ios::binary) << programLine(name);
    names["./" + file] = name;
  }
  return names;
}

// Whether `text` is UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past
// U+10FFFF, no cut sequences.
bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    }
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
      return false;
    }
    if (i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// Reverses the C escapes of the table, and with `markdown` the Markdown cell's escapes too:
// `\|`, `` \` ``, `\*`, `\[`, `\]` and the references `&lt;`, `&gt;`, `&amp;`. nullopt for a
// backslash that starts no escape, and in Markdown for a raw `<`, `>` or `&`, which a renderer
// could read as markup.
std::optional<std::string> unescape(std::string_view text, bool markdown) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (markdown && (text[i] == '<' || text[i] == '>')) {
      return std::nullopt;
    }
    if (markdown && text[i] == '&') {
      const std::string_view rest = text.substr(i);
      const auto reference = rest.starts_with("&lt;")    ? std::pair{'<', 4}
                             : rest.starts_with("&gt;")  ? std::pair{'>', 4}
                             : rest.starts_with("&amp;") ? std::pair{'&', 5}
                                                         : std::pair{'\0', 0};
      if (reference.second == 0) {
        return std::nullopt;
      }
      bytes += reference.first;
      i += static_cast<std::size_t>(reference.second) - 1;
      continue;
    }
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (next == '\\' ||
        (markdown && std::string_view("|`*[]").find(next) != std::string_view::npos)) {
      bytes += next;
      ++i;
    } else if (next == 'n') {
      bytes += '\n';
      ++i;
    } else if (next == 't') {
      bytes += '\t';
      ++i;
    } else if (next == 'x' && i + 3 < text.size()) {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// Reverses the page's escapes: its five character references, then the table's C escapes.
std::optional<std::string> unescapeHtml(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<' || text[i] == '>' || text[i] == '"' || text[i] == '\'') {
      return std::nullopt;
    }
    if (text[i] != '&') {
      escaped += text[i];
      continue;
    }
    bool known = false;
    for (const auto& [reference, c] :
         {std::pair{"&lt;"sv, '<'}, std::pair{"&gt;"sv, '>'}, std::pair{"&amp;"sv, '&'},
          std::pair{"&quot;"sv, '"'}, std::pair{"&#39;"sv, '\''}}) {
      if (text.substr(i).starts_with(reference)) {
        escaped += c;
        i += reference.size() - 1;
        known = true;
        break;
      }
    }
    if (!known) {
      return std::nullopt;
    }
  }
  return unescape(escaped, false);
}

// Whether `line` holds a character that a terminal or a text layout obeys: a C1 control, a
// bidirectional embedding, override or isolate, or a line or paragraph separator.
bool holdsLayoutControl(std::string_view line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const auto second = static_cast<unsigned char>(line[i + 1]);
    if (lead == 0xC2 && second >= 0x80 && second < 0xA0) {
      return true;
    }
    if (lead == 0xE2 && i + 2 < line.size()) {
      const auto third = static_cast<unsigned char>(line[i + 2]);
      if ((second == 0x80 && third >= 0xA8 && third <= 0xAE) ||
          (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
        return true;
      }
    }
  }
  return false;
}

// Lines of `text`, each checked to be one row: valid UTF-8 and no control byte.
std::vector<std::string> rowLines(const std::string& text) {
  EXPECT_TRUE(isUtf8(text));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << "the output ends inside a line";
  for (const std::string& line : lines) {
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte in " << visible(line);
    }
    EXPECT_FALSE(holdsLayoutControl(line)) << visible(line);
  }
  return lines;
}

// PATHs that do not exist, whose errors must keep to one line and give the bytes back too.
const std::vector<std::string> kMissing = {"gone\n\xFF", "gone\t\"\\,"};

class ScanNames : public ::testing::Test {
 protected:
  void SetUp() override { names = makeFiles(work.path()); }

  ChildOutcome run(const std::string& format) {
    std::vector<std::string> command = {LOCTALY_SCAN_BINARY, "--format=" + format, "."};
    command.insert(command.end(), kMissing.begin(), kMissing.end());
    const ChildOutcome outcome = runChild(command, work.path());
    EXPECT_EQ(outcome.shellStatus(), 1);
    return outcome;
  }

  // Standard error holds one line for each missing PATH, escaped as in the table.
  static void checkErrors(const std::string& err) {
    const std::vector<std::string> lines = rowLines(err);
    ASSERT_EQ(lines.size(), kMissing.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view prefix = "loctaly-scan: ";
      const std::string_view suffix = ": No such file or directory";
      ASSERT_TRUE(lines[i].starts_with(prefix) && lines[i].ends_with(suffix)) << lines[i];
      const std::string_view escaped = std::string_view(lines[i]).substr(
          prefix.size(), lines[i].size() - prefix.size() - suffix.size());
      EXPECT_EQ(visible(unescape(escaped, false).value_or("?")), visible(kMissing[i]));
    }
  }

  TempDir work;
  Names names;
};

// A string member of a JSON object, given back as bytes: from `<key>_base64` where the value
// lost bytes (and then holds U+FFFD), from the value itself otherwise.
std::string bytesOf(const nlohmann::json& object, const std::string& key) {
  const std::string text = object.at(key).get<std::string>();
  if (!object.contains(key + "_base64")) {
    return text;
  }
  EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos) << visible(text);
  const std::optional<std::string> bytes =
      decodeBase64(object.at(key + "_base64").get<std::string>());
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or("");
}

TEST_F(ScanNames, JsonParsesAndGivesEveryNameBack) {
  const ChildOutcome run = this->run("json");
  checkErrors(run.err);
  // nlohmann's parser rejects any string that is not UTF-8.
  const nlohmann::json document = nlohmann::json::parse(run.out);
  Names found;
  for (const nlohmann::json& file : document.at("files")) {
    const std::string path = bytesOf(file, "path");
    const std::string program = bytesOf(file, "program_id");
    EXPECT_EQ(file.contains("path_base64"), !isUtf8(path)) << visible(path);
    EXPECT_EQ(file.contains("program_id_base64"), !isUtf8(program)) << visible(program);
    EXPECT_TRUE(found.emplace(path, program).second) << "twice: " << visible(path);
  }
  EXPECT_EQ(found, names);
  ASSERT_EQ(document.at("errors").size(), kMissing.size());
  for (std::size_t i = 0; i < kMissing.size(); ++i) {
    EXPECT_EQ(visible(bytesOf(document["errors"][i], "path")), visible(kMissing[i]));
  }
  EXPECT_EQ(document.at("totals").at("files"), names.size());
}

TEST_F(ScanNames, CsvGivesEveryNameBackThroughAStrictReader) {
  const ChildOutcome run = this->run("csv");
  checkErrors(run.err);
  const auto records = readCsv(run.out);
  ASSERT_TRUE(records.has_value()) << "the CSV reader refused the output";
  ASSERT_EQ(records->size(), names.size() + 2);
  Names found;
  for (std::size_t i = 1; i + 1 < records->size(); ++i) {
    const std::vector<std::string>& record = (*records)[i];
    ASSERT_EQ(record.size(), 21U) << visible(record[0]);
    EXPECT_TRUE(found.emplace(record[0], record[2]).second) << "twice: " << visible(record[0]);
  }
  EXPECT_EQ(found, names);
  EXPECT_EQ(records->back()[1], "total");
}

TEST_F(ScanNames, TableRowsAreLinesWhoseEscapesGiveTheNamesBack) {
  const ChildOutcome run = this->run("table");
  checkErrors(run.err);
  const std::vector<std::string> lines = rowLines(run.out);
  ASSERT_EQ(lines.size(), names.size() + 2);
  Names found;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    // Seven figures, the kind, the format and the encoding, then the program name (escaped,
    // so without spaces), padding, and the path, which begins with "./".
    std::string_view line = lines[i];
    for (int field = 0; field < 10; ++field) {
      line.remove_prefix(line.find_first_not_of(' '));
      line.remove_prefix(line.find(' '));
    }
    line.remove_prefix(line.find_first_not_of(' '));
    const std::size_t nameEnd = line.find(' ');
    const std::string_view program = line.substr(0, nameEnd);
    const std::string_view path = line.substr(line.find("./", nameEnd));
    const auto programBytes = unescape(program, false);
    const auto pathBytes = unescape(path, false);
    ASSERT_TRUE(programBytes && pathBytes) << lines[i];
    EXPECT_TRUE(found.emplace(*pathBytes, *programBytes).second) << "twice: " << lines[i];
  }
  EXPECT_EQ(found, names);
}

TEST_F(ScanNames, MarkdownCellsStayApartAndGiveTheNamesBack) {
  const ChildOutcome run = this->run("markdown");
  checkErrors(run.err);
  const std::vector<std::string> lines = rowLines(run.out);
  ASSERT_EQ(lines.size(), names.size() + 3);
  Names found;
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    // An unescaped pipe can only be a cell border.
    std::vector<std::string_view> cells;
    std::string_view rest = std::string_view(lines[i]).substr(2);
    for (std::size_t border = rest.find(" |"); border != std::string_view::npos;
         border = rest.find(" |")) {
      cells.push_back(rest.substr(0, border));
      rest.remove_prefix(std::min(border + 3, rest.size()));
    }
    ASSERT_EQ(cells.size(), 21U) << lines[i];
    const auto path = unescape(cells[0], true);
    const auto program = unescape(cells[2], true);
    ASSERT_TRUE(path && program) << lines[i];
    EXPECT_TRUE(found.emplace(*path, *program).second) << "twice: " << lines[i];
  }
  EXPECT_EQ(found, names);
}

TEST_F(ScanNames, ThePageShowsEveryPathInOneFormOfItsOwn) {
  const ChildOutcome run = this->run("html");
  checkErrors(run.err);
  const std::size_t table = run.out.find("id=\"files-table\"");
  ASSERT_NE(table, std::string::npos);
  const std::string_view rows =
      std::string_view(run.out).substr(table, run.out.find("</table>", table) - table);
  std::set<std::string> shown;
  std::set<std::string> found;
  const std::string_view opening = "<tr data-path=\"";
  for (std::size_t at = rows.find(opening); at != std::string_view::npos;
       at = rows.find(opening, at)) {
    at += opening.size();
    const std::string_view value = rows.substr(at, rows.find('"', at) - at);
    EXPECT_TRUE(isUtf8(value));
    EXPECT_FALSE(holdsLayoutControl(value)) << visible(value);
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << visible(value);
    }
    const auto path = unescapeHtml(value);
    ASSERT_TRUE(path.has_value()) << visible(value);
    EXPECT_TRUE(shown.emplace(value).second) << "twice: " << visible(value);
    found.insert(*path);
  }
  // The page shows each path relative to its root, here ".".
  std::set<std::string> paths;
  for (const auto& [path, program] : names) {
    paths.insert(path.substr(2));
  }
  EXPECT_EQ(found, paths);
}

}  // namespace
