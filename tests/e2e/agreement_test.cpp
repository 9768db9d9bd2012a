// loctaly-scan and loctaly agree about every file they read alike: on the sample programs and on
// generated ones, each figure of the scan's JSON equals what loctaly's report shows for the same
// file with its ASCII letters in upper case, cut as the report cuts it (five digits for the line
// counts, four of a 24-bit count for a verb), and the program name agrees where loctaly shows
// one. Files where a compiler's reading and loctaly's 80-column records part ways (a line past
// column 80 once tabs are expanded, a tab at or past column 72, a NUL before an LF, a '/' in
// column 7, a line whose first text is "*>") are left out: there the scan reads as compilers do.
#include "support/bytes.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using loctaly::testing::ChildOutcome;
using loctaly::testing::readFileBytes;
using loctaly::testing::runChild;
using loctaly::testing::TempDir;
using loctaly::testing::visible;
using namespace std::string_literals;

constexpr std::array<std::string_view, 51> kVerbs = {
    "ADD",      "ALTER",    "CALL",     "CANCEL",     "CHAIN",   "CLOSE",  "COMMIT",   "COMPUTE",
    "CONTINUE", "COPY",     "DELETE",   "DISABLE",    "DISPLAY", "DIVIDE", "ENABLE",   "ENTER",
    "ENTRY",    "EVALUATE", "EXAMINE",  "EXEC",       "EXECUTE", "EXIT",   "GENERATE", "GOBACK",
    "GO",       "IF",       "INITIATE", "INITIALIZE", "INSPECT", "MERGE",  "MOVE",     "MULTIPLY",
    "OPEN",     "PERFORM",  "READ",     "RECEIVE",    "RELEASE", "RETURN", "REWRITE",  "SEARCH",
    "SEND",     "SET",      "SORT",     "START",      "STOP",    "STRING", "SUBTRACT", "TERMINATE",
    "UNSTRING", "USE",      "WRITE",
};
constexpr std::uint64_t kLineModulus = 100000;
constexpr std::uint64_t kVerbCounter = std::uint64_t{1} << 24;
constexpr std::uint64_t kVerbShown = 10000;

std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

bool hasLowerCase(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// What loctaly's report shows for one file, read back from its fixed columns.
struct ReportFigures {
  std::string programId;  // PGM-ID, trailing spaces dropped
  std::uint64_t all = 0;
  std::uint64_t valid = 0;
  std::uint64_t comment = 0;
  std::uint64_t command = 0;
  std::uint64_t procedureValid = 0;
  std::uint64_t procedureComment = 0;
  std::map<std::string, std::uint64_t> verbs;
};

// Columns `first` to `first + width - 1`, counted from 1, of a line padded to 80.
std::string columns(const std::string& line, std::size_t first, std::size_t width) {
  std::string padded = line;
  padded.resize(std::max<std::size_t>(padded.size(), 80), ' ');
  return padded.substr(first - 1, width);
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

// An edited count: digits with a comma between thousands and hundreds, blanks for leading zeros
// (all blanks for a Count5 zero).
std::uint64_t editedValue(const std::string& field) {
  std::uint64_t value = 0;
  for (const char c : field) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c != ',' && c != ' ') {
      ADD_FAILURE() << "not an edited count: " << visible(field);
    }
  }
  return value;
}

// The report of `loctaly FILE /D` for one file: a blank line, the file line, the procedure line,
// then the detail lines of four verb groups each.
ReportFigures readReport(const std::string& report) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a report line without CR LF";
      break;
    }
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  ReportFigures figures;
  if (lines.size() < 4 || !lines[0].empty() || !lines[1].starts_with("PGM-ID=") ||
      columns(lines[2], 29, 8) != "( VALID=") {
    ADD_FAILURE() << "unexpected report layout: " << visible(report);
    return figures;
  }
  figures.programId = trimmed(columns(lines[1], 8, 8));
  figures.all = editedValue(columns(lines[1], 22, 7));
  figures.valid = editedValue(columns(lines[1], 37, 6));
  figures.comment = editedValue(columns(lines[1], 53, 6));
  figures.command = editedValue(columns(lines[1], 70, 6));
  figures.procedureValid = editedValue(columns(lines[2], 37, 6));
  figures.procedureComment = editedValue(columns(lines[2], 53, 6));
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (!lines[i].starts_with("          ") || columns(lines[i], 27, 1) != "|") {
      break;  // the rule and total lines, if any
    }
    for (std::size_t group = 0; group < 4; ++group) {
      const std::size_t first = 11 + 17 * group;
      const std::string verb = trimmed(columns(lines[i], first, 10));
      if (!verb.empty()) {
        figures.verbs[verb] = editedValue(columns(lines[i], first + 11, 5));
      }
    }
  }
  return figures;
}

// Whether every line of `content` is one 80-column record that loctaly reads as compilers do:
// tabs to stops every 8 columns, a NUL keeping the byte after it, CRs taking no column (but
// after a full record), 0x1A ending the data.
bool readAlike(std::string_view content) {
  std::string record;
  const auto recordAlike = [&record] {
    const std::size_t text = record.find_first_not_of(' ', 7);
    return record.size() <= 80 && (record.size() < 7 || record[6] != '/') &&
           (text == std::string::npos || text >= 72 || record.compare(text, 2, "*>") != 0);
  };
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\x1A') {
      break;
    }
    if (c == '\n') {
      if (!recordAlike()) {
        return false;
      }
      record.clear();
    } else if (c == '\t') {
      if (record.size() >= 72) {
        return false;
      }
      record.resize((record.size() / 8 + 1) * 8, ' ');
    } else if (c == '\0') {
      if (i + 1 < content.size() && content[i + 1] == '\n') {
        return false;  // one record to loctaly, the end of a line to a compiler
      }
      record += i + 1 < content.size() ? content[++i] : ' ';
    } else if (c == '\r') {
      if (record.size() >= 80) {
        return false;  // a full record: its CR begins loctaly's next one
      }
    } else {
      record += c;
    }
  }
  return recordAlike();
}

// The files of `files` that loctaly reads as compilers do.
std::vector<std::pair<std::string, std::string>> readAlikeOf(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::pair<std::string, std::string>> alike;
  std::copy_if(files.begin(), files.end(), std::back_inserter(alike),
               [](const auto& file) { return readAlike(file.second); });
  return alike;
}

// Runs loctaly with the detail option on `content` upper-cased, alone in a directory.
ReportFigures loctalyReport(const std::string& content) {
  TempDir side;
  side.write("P.CBL", upperCased(content));
  const ChildOutcome run = runChild({LOCTALY_BINARY, "P.CBL", "/D"}, side.path());
  EXPECT_EQ(run.shellStatus(), 0) << run.err;
  return readReport(side.read("P.LTY"));
}

// Holds the figures of each file the scan read as fixed format, from one loctaly-scan run, to
// those of loctaly's report; at least `least` files must be held to it.
void expectAgreement(const std::vector<std::pair<std::string, std::string>>& files,
                     std::size_t least) {
  TempDir tree;
  for (const auto& [name, content] : files) {
    tree.write(name, content);
  }
  const ChildOutcome scan =
      runChild({LOCTALY_SCAN_BINARY, "--format=json", "--all", "-j", "4"}, tree.path());
  ASSERT_EQ(scan.shellStatus(), 0) << scan.err;
  const nlohmann::json document = nlohmann::json::parse(scan.out);
  std::map<std::string, nlohmann::json> rows;
  for (const nlohmann::json& row : document.at("files")) {
    rows[row.at("path").get<std::string>()] = row;
  }
  ASSERT_EQ(rows.size(), files.size());
  std::size_t held = 0;
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    const nlohmann::json& row = rows.at(name);
    // A fixed-format program whose code runs on past column 72 is free to the scan's detector.
    if (row.at("format") != "fixed") {
      continue;
    }
    ++held;
    const ReportFigures report = loctalyReport(content);
    const auto figure = [&row](const char* key) { return row.at(key).get<std::uint64_t>(); };
    EXPECT_EQ(figure("lines") % kLineModulus, report.all);
    EXPECT_EQ(figure("code") % kLineModulus, report.valid);
    EXPECT_EQ(figure("comment") % kLineModulus, report.comment);
    EXPECT_EQ(figure("statements") % kLineModulus, report.command);
    EXPECT_EQ(figure("procedure_code") % kLineModulus, report.procedureValid);
    EXPECT_EQ(figure("procedure_comment") % kLineModulus, report.procedureComment);
    const nlohmann::json& verbs = row.at("verbs");
    for (const std::string_view verb : kVerbs) {
      const std::string key(verb);
      const std::uint64_t count =
          (verbs.contains(key) ? verbs.at(key).get<std::uint64_t>() : 0) % kVerbCounter;
      const auto shown = report.verbs.find(key);
      EXPECT_EQ(shown != report.verbs.end(), count != 0) << key;
      if (shown != report.verbs.end()) {
        EXPECT_EQ(shown->second, count % kVerbShown) << key;
      }
    }
    for (const auto& [verb, count] : report.verbs) {
      EXPECT_NE(std::find(kVerbs.begin(), kVerbs.end(), verb), kVerbs.end()) << verb;
    }
    const std::string programId = row.at("program_id").get<std::string>();
    if (!report.programId.empty() && figure("programs") == 1 && report.programId.front() != '\'' &&
        report.programId.front() != '"') {
      EXPECT_EQ(upperCased(programId.substr(0, 8)), report.programId);
    }
  }
  EXPECT_GE(held, least) << "too few files to hold the agreement to";
}

std::vector<std::pair<std::string, std::string>> samplePrograms(bool withLowerCase) {
  std::vector<std::pair<std::string, std::string>> files;
  // loctaly measures one directory: the samples in free format, in a folder of their own, are
  // none of its.
  for (const auto& entry : fs::directory_iterator(LOCTALY_EXAMPLES)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    std::string content = readFileBytes(entry.path());
    if (hasLowerCase(content) == withLowerCase) {
      files.emplace_back(entry.path().filename().string(), std::move(content));
    }
  }
  return files;
}

// Random fixed-format programs: every kind of line the counting rules tell apart, in random
// order and mixes, with the record reader's corner cases (tabs, long lines, CR, NUL escapes,
// 0x1A, a last line without its LF).
class ProgramGenerator {
 public:
  // `readAlike`: none of the lines that compilers read otherwise than loctaly's records ('/'
  // lines, lines past column 80, tabs that reach column 72, a NUL before an LF), so that most
  // programs hold to the agreement.
  explicit ProgramGenerator(unsigned seed, bool readAlike = false)
      : random_(seed), readAlike_(readAlike) {}

  // Mostly the shape of a program: names and data first, then (usually) a PROCEDURE DIVISION
  // header, then a body where anything may follow, further PROGRAM-IDs and headers included.
  std::string program() {
    std::string text;
    const int preludeLines = pick(0, 6);
    const int nameAt = chance(85) ? pick(0, preludeLines) : -1;
    for (int i = 0; i <= preludeLines; ++i) {
      text += (i == nameAt ? programId() : prelude()) + ending();
    }
    if (chance(80)) {
      text += header() + ending();
    }
    for (int i = pick(0, 100); i > 0; --i) {
      text += line() + ending();
    }
    if (chance(10)) {
      text += line();  // no line end at the end of the file
    }
    if (chance(5)) {
      text.insert(static_cast<std::size_t>(pick(0, static_cast<int>(text.size()))), "\x1A");
    }
    return text;
  }

  // The same program with each word's letters in lower, upper or mixed case.
  std::string mixedCase(std::string text) {
    int mode = 0;
    for (char& c : text) {
      if (c == ' ' || c == '.' || c == '\n') {
        mode = pick(0, 2);
      } else if (c >= 'A' && c <= 'Z' && (mode == 1 || (mode == 2 && chance(50)))) {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return text;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <typename T>
  const T& oneOf(const std::vector<T>& choices) {
    return choices[static_cast<std::size_t>(pick(0, static_cast<int>(choices.size()) - 1))];
  }

  std::string name() {
    static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::string kRest = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";
    std::string text(1, kLetters[static_cast<std::size_t>(pick(0, 25))]);
    for (int i = pick(0, 11); i > 0; --i) {
      text += kRest[static_cast<std::size_t>(pick(0, static_cast<int>(kRest.size()) - 2))];
    }
    return text;
  }

  std::string words() {
    static const std::vector<std::string> kWords = {"A", "B", "TO",  "X",  "WS-TOTAL", "'TEXT'",
                                                    "=", "1", "(2)", "OF", "REC",      "GIVING"};
    std::string text;
    for (int i = pick(0, 5); i > 0; --i) {
      text += " " + oneOf(kWords);
    }
    return text;
  }

  std::string statement() {
    static const std::vector<std::string> kNotVerbs = {
        "ELSE", "END-IF", "ACCEPT", "WHEN", "INITIALIZED", "GOBACKS", "P1", "NOT", "END-EXEC"};
    const std::string first =
        chance(80) ? std::string(kVerbs[static_cast<std::size_t>(pick(0, kVerbs.size() - 1))])
                   : oneOf(kNotVerbs);
    return std::string(static_cast<std::size_t>(pick(7, 14)), ' ') + first + words() +
           (chance(70) ? "." : "");
  }

  std::string programId() {
    const std::string keyword = "       PROGRAM-ID";
    switch (pick(0, 7)) {
      case 0:
        return keyword + ". " + name() + ".";
      case 1:
        return keyword + ".   " + name() + ".";
      case 2:
        return keyword + " " + name() + ".";
      case 3:
        return keyword + "." + name() + ".";
      case 4:
        return keyword + ".\n           " + name() + ".";
      case 5:
        return keyword + ". '" + name() + "'.";
      case 6:
        return keyword + ". " + name() + " IS INITIAL.";
      default:
        return keyword + ". " + name();
    }
  }

  std::string prelude() {
    switch (pick(0, 3)) {
      case 0:
        return "      *" + words();
      case 1:
        return "";
      default:
        return oneOf(std::vector<std::string>{
            "       IDENTIFICATION DIVISION.", "       DATA DIVISION.",
            "       WORKING-STORAGE SECTION.", "       01  WS-A PIC X(10)."});
    }
  }

  std::string header() {
    if (chance(85)) {
      return oneOf(std::vector<std::string>{
          "       PROCEDURE DIVISION.", "       PROCEDURE DIVISION USING A B.",
          "       PROCEDURE  DIVISION", "       PROCEDURE DIVISION."});
    }
    return oneOf(std::vector<std::string>{
        "       PROCEDURE. DIVISION.", "      PROCEDURE DIVISION.", "       PROCEDURE-DIVISION."});
  }

  std::string line() {
    const int kind = pick(0, 30);
    if (readAlike_ && (kind == 2 || kind == 10 || kind == 11 || kind == 15)) {
      return statement();
    }
    switch (kind) {
      case 0:
        return "      *" + words();
      case 1:
        return oneOf(
            std::vector<std::string>{"", "      ", "000100", std::string(72, ' ') + "SEQ00100"});
      case 2:
        return "      /" + words();
      case 3:
        return "      D    DISPLAY X.";
      case 4:
        return "      -    'CONTINUED'.";
      case 5:
        return oneOf(std::vector<std::string>{
            "       IDENTIFICATION DIVISION.", "       DATA DIVISION.",
            "       WORKING-STORAGE SECTION.", "       01  WS-A PIC X(10)."});
      case 6:
        return chance(20) ? programId() : statement();
      case 7:
        return header();
      case 8:
        return oneOf(std::vector<std::string>{"       MAIN-PARA SECTION.", "       EXIT SECTION.",
                                              "           SECTION X.", "       P1 SECTION 5."});
      case 9:
        return "\t" + statement().substr(7);  // the statement from column 9
      case 10:
        return statement() + std::string(static_cast<std::size_t>(pick(0, 70)), ' ') + "\t" +
               statement();
      case 11: {
        // Past 80 columns: the rest is a record of its own, judged by its own column 7.
        std::string text = statement();
        text.resize(static_cast<std::size_t>(pick(80, 90)), ' ');
        return text + oneOf(std::vector<std::string>{"      *" + words(), "      MOVE A",
                                                     "       MOVE A TO B.", ""});
      }
      case 12: {
        std::string text = statement();
        // A full record: one CR after it begins another of loctaly's records.
        text.resize(readAlike_ ? 79 : 80, chance(50) ? ' ' : 'X');
        return text;
      }
      case 13:
        return statement() + "\x0C" + words();
      case 14:
        return "       DISPLAY '\xC3\xA9\xFF\x80'.";
      case 15:
        return "           MOVE\0\nA TO B."s;  // a NUL keeps the LF in the record
      case 16:
        return "           MOVE.A B";
      case 17:
        return "           MOVE A..B C";
      case 18:
        return "      MOVE A TO B.";  // from column 7 itself: word 1
      default:
        return statement();
    }
  }

  std::string ending() {
    switch (pick(0, 9)) {
      case 0:
        return "\r\n";
      case 1:
        return "\r\r\n";
      default:
        return "\n";
    }
  }

  std::mt19937 random_;
  bool readAlike_ = false;
};

TEST(Agreement, SampleProgramsInUpperCase) {
  const auto files = samplePrograms(false);
  ASSERT_GE(files.size(), 5U);
  expectAgreement(readAlikeOf(files), files.size() - 1);  // SEQNUM.CBL holds '/' lines
}

TEST(Agreement, GeneratedProgramsInUpperCase) {
  std::vector<std::pair<std::string, std::string>> files;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    ProgramGenerator generator(seed, true);
    files.emplace_back("G" + std::to_string(seed) + ".CBL", generator.program());
    ASSERT_FALSE(hasLowerCase(files.back().second));
  }
  expectAgreement(readAlikeOf(files), 180);
}

// Past the report's five digits of lines and four of a verb: the scan counts on, loctaly wraps,
// and the two still agree modulo what the report holds.
TEST(Agreement, CountsPastWhatTheReportHolds) {
  std::string text = "       PROGRAM-ID. HUGE.\n       PROCEDURE DIVISION.\n";
  for (int i = 0; i < 61000; ++i) {
    text += "           MOVE A TO B.\n";
    text += i % 3 == 0 ? "      * NOTE\n" : "           ADD 1 TO N.\n";
  }
  expectAgreement({{"HUGE.CBL", text}}, 1);
}

TEST(Agreement, LowerAndMixedCaseProgramsAsCompilersReadThem) {
  std::vector<std::pair<std::string, std::string>> files = samplePrograms(true);
  ASSERT_FALSE(files.empty());
  for (unsigned seed = 1001; seed <= 1100; ++seed) {
    ProgramGenerator generator(seed, true);
    files.emplace_back("M" + std::to_string(seed) + ".cbl",
                       generator.mixedCase(generator.program()));
  }
  expectAgreement(readAlikeOf(files), 80);
}

}  // namespace
