/*
 * Checks that a JSON measurement is read back into a MeasuredSet, or refused with one line that
 * says why. The same documents go in as a whole string, through a fake file that hands out small
 * chunks, from sample files on disk and through a pipe, and the result must not depend on how the
 * bytes arrive. Refusals come from a table of bad documents, from planned read and open faults and
 * from tokens over the length limits. Random rows written by the JSON writer are compared with a
 * simple model of what the reader must return, overflow messages included.
 */
#include "scan/compare/json_reader.hpp"

#include "platform/posix_system.hpp"
#include "scan/output/json_writer.hpp"
#include "support/fake_system.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

using namespace std::literals;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;

// The largest count the reader accepts; a value or a sum one higher is refused.
constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

// Turns either outcome into text, so one comparison covers both: "(read)" stands for a document
// that was accepted, and a test that expects a refusal then shows this word if the document was
// read after all.
std::string refusalOf(const ReadMeasurement& result) {
  const auto* refusal = std::get_if<JsonRefusal>(&result);
  return refusal != nullptr ? refusal->message : "(read)";
}

// The document read back in chunks of `chunk` bytes from a fake file, its descriptor closed.
ReadMeasurement readInChunks(std::string_view document, std::size_t chunk) {
  FakeSystem system;
  system.addFile("old.json", std::string(document));
  system.setReadChunkLimit(chunk);
  // The first name is the path to open and the second is the one put before messages and kept as
  // the source. They are the same here, so the messages match those of parseMeasurementJson.
  ReadMeasurement result = readMeasurementJson(system, "old.json", "old.json");
  // Checked for documents that are read and for those that are refused, so an early refusal must
  // close the file as well.
  EXPECT_EQ(system.openDescriptors(), 0U);
  return result;
}

std::string withFiles(std::string_view files) {
  // The text before the first file takes 92 bytes and the text after the last one 40. With the 48
  // bytes of kFile that makes 180, which is why a stray '{' right after the document is reported
  // at byte 180. Any change to this wording moves the offsets in the expected messages.
  return R"({"version": 2, "generator": "loctaly-scan 1.0.1", "roots": ["app"], "by": "file", )"
         R"("files": [)" +
         std::string(files) + R"(], "totals": {"lines": 1}, "errors": []})";
}

std::string repeated(std::string_view text, std::size_t times) {
  std::string all;
  for (std::size_t time = 0; time < times; ++time) {
    all += text;
  }
  return all;
}

// Cut points are counted into this text from byte 92: a document of 120 bytes ends right after the
// key "root", one of 103 bytes inside the path, and one of 139 bytes just before the closing
// brace.
constexpr std::string_view kFile = R"({"path": "app/a.cbl", "root": "app", "lines": 1})";

// The document is an owned string, so it can hold NUL bytes, and the message is the full refusal,
// with the file's name in front.
struct BadDocument {
  std::string_view name;
  std::string document;
  std::string_view message;
};

// Each kind of document that is refused, with the whole line that says why.
const std::vector<BadDocument>& badDocuments() {
  // Whose document it is and which version it has outrank any wrong shape, wherever they stand:
  // with "files": 12 first, a later "cloc 1.96" still gives "not a JSON output of loctaly-scan"
  // and a later version 9 the version message. A later version that is cut short is refused for
  // its version as well, not for its syntax. Nesting is different and stops the reading at once:
  // each {"a":  takes 6 bytes, so the ninth level opens at byte 8 * 6 = 48.
  static const std::vector<BadDocument> kRows = {
      // Not JSON.
      {"an empty file", "",
       "old.json: not valid JSON: unexpected end of input at byte 0 where '[', '{', or a literal "
       "was expected"},
      {"text that is no JSON", "app/a.cbl 120 80\n",
       "old.json: not valid JSON: invalid literal at byte 0"},
      {"cut short after a key", R"({"version")",
       "old.json: not valid JSON: unexpected end of input at byte 10 where ':' was expected"},
      {"cut short inside the files", withFiles(kFile).substr(0, 120),
       "old.json: not valid JSON: unexpected end of input at byte 120 where ':' was expected"},
      {"cut short inside a string", withFiles(kFile).substr(0, 103),
       "old.json: not valid JSON: invalid string: missing closing quote at byte 103"},
      {"cut short after a value", withFiles(kFile).substr(0, 139),
       "old.json: not valid JSON: unexpected end of input at byte 139 where '}' was expected"},
      {"trailing garbage", withFiles(kFile) + "\nx",
       "old.json: not valid JSON: invalid literal at byte 181"},
      {"a second document after the first", withFiles(kFile) + "{}",
       "old.json: not valid JSON: unexpected '{' at byte 180 where end of input was expected"},
      {"a path that is not UTF-8",
       withFiles(R"({"path": "app/caf)"
                 "\xE9"
                 R"(.cbl", "lines": 1})"),
       "old.json: not valid JSON: invalid string: ill-formed UTF-8 byte at byte 110"},
      {"a control byte inside a string", withFiles("{\"path\": \"a\tb\", \"lines\": 1}"),
       "old.json: not valid JSON: invalid string: control character U+0009 (HT) must be escaped "
       "to \\u0009 or \\t at byte 103"},
      {"a lone surrogate", withFiles(R"({"path": "\ud800", "lines": 1})"),
       "old.json: not valid JSON: invalid string: surrogate U+D800..U+DBFF must be followed by "
       "U+DC00..U+DFFF at byte 108"},
      {"a NUL byte between values", "{\"version\": 2,\0}"s,
       "old.json: not valid JSON: unexpected NUL byte at byte 14 where string literal was "
       "expected"},
      {"a NUL byte after the document", withFiles(kFile) + "\0\0"s,
       "old.json: not valid JSON: unexpected NUL byte at byte 180 where end of input was "
       "expected"},
      {"a NUL byte inside a string", withFiles("{\"path\": \"a\0\", \"lines\": 1}"s),
       "old.json: not valid JSON: invalid string: control character U+0000 (NUL) must be "
       "escaped to \\u0000 at byte 103"},

      // Not one of ours.
      {"an array at the top", "[1, 2]", "old.json: not a JSON output of loctaly-scan"},
      {"a string at the top", R"("loctaly-scan 1.0.1")",
       "old.json: not a JSON output of loctaly-scan"},
      {"no generator", R"({"version": 2, "by": "file", "files": []})",
       "old.json: not a JSON output of loctaly-scan"},
      {"another program's generator", R"({"version": 2, "generator": "cloc 1.96", "files": []})",
       "old.json: not a JSON output of loctaly-scan"},
      {"a generator that only begins like ours",
       R"({"version": 2, "generator": "loctaly-scanner 1", "by": "file", "files": []})",
       "old.json: not a JSON output of loctaly-scan"},
      {"no version", R"({"generator": "loctaly-scan 1.0.1", "by": "file", "files": []})",
       "old.json: not a JSON output of loctaly-scan"},
      {"a version that is a string",
       R"({"version": "2", "generator": "loctaly-scan 1.0.1", "by": "file", "files": []})",
       "old.json: not a JSON output of loctaly-scan"},
      {"a version that is a fraction",
       R"({"version": 2.5, "generator": "loctaly-scan 1.0.1", "by": "file", "files": []})",
       "old.json: not a JSON output of loctaly-scan"},
      {"another program's document of a wrong shape, generator last",
       R"({"files": 12, "version": 2, "generator": "cloc 1.96"})",
       "old.json: not a JSON output of loctaly-scan"},

      // Ours, of a version not read here.
      {"version 7",
       R"({"version": 7, "generator": "loctaly-scan 9.0.0", "by": "file", "files": []})",
       "old.json: JSON version 7 is not one this loctaly-scan reads (1 to 3)"},
      {"version 0", R"({"version": 0, "generator": "loctaly-scan 0.1.0"})",
       "old.json: JSON version 0 is not one this loctaly-scan reads (1 to 3)"},
      {"a negative version", R"({"version": -1, "generator": "loctaly-scan 0.1.0"})",
       "old.json: JSON version -1 is not one this loctaly-scan reads (1 to 3)"},
      {"a version beyond 64 bits",
       R"({"version": 123456789012345678901234567890, "generator": "loctaly-scan 0.1.0"})",
       "old.json: JSON version 123456789012345678901... is not one this loctaly-scan reads (1 to "
       "3)"},
      {"a later version of another shape",
       R"({"version": 4, "generator": "loctaly-scan 2.0.0", "by": {"rows": "file"},)"
       R"( "files": {"a.cbl": {"lines": "many"}}})",
       "old.json: JSON version 4 is not one this loctaly-scan reads (1 to 3)"},
      {"a later version cut short",
       R"({"version": 4, "generator": "loctaly-scan 2.0.0", "files": [{"path": )",
       "old.json: JSON version 4 is not one this loctaly-scan reads (1 to 3)"},
      {"a later version told after a wrong shape",
       R"({"files": 12, "by": 4, "version": 9, "generator": "loctaly-scan 9.0.0"})",
       "old.json: JSON version 9 is not one this loctaly-scan reads (1 to 3)"},

      // Rows other than files.
      {"rows by directory",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "roots": ["app"], "by": "directory", )"
       R"("files": [{"path": "app", "root": "app", "kind": "directory", "lines": 3}]})",
       "old.json: holds rows by directory, not by file: --compare needs a JSON output made with "
       "--by=file"},
      {"the totals alone",
       R"({"version": 1, "generator": "loctaly-scan 1.0.1", "by": "total", "files": []})",
       "old.json: holds the totals alone, not rows by file: --compare needs a JSON output made "
       "with --by=file"},
      {"a comparison",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "by": "comparison", )"
       R"("old": {"source": "old.json", "version": 1}, "files": [{"path": "x.cbl", )"
       R"("status": "changed", "lines": {"before": 120, "after": 132, "change": 12}}]})",
       "old.json: is a comparison, not a measurement: --compare needs a JSON output made with "
       "--by=file"},
      {"rows by something unheard of",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "by": "program\n", "files": []})",
       "old.json: holds rows by \"program\\n\", not by file: --compare needs a JSON output made "
       "with --by=file"},
      {"rows by directory told after the files",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "files": [], "by": "directory"})",
       "old.json: holds rows by directory, not by file: --compare needs a JSON output made with "
       "--by=file"},

      // Ours, of a wrong shape.
      {"files that are no array",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "by": "file", "files": {}})",
       "old.json: files is an object, not an array"},
      {"a wrong shape told before the version",
       R"({"files": 12, "version": 2, "generator": "loctaly-scan 1.0.1", "by": "file"})",
       "old.json: files is a number, not an array"},
      {"a file that is a string", withFiles(R"("app/a.cbl")"),
       "old.json: files[0] is a string, not an object"},
      {"a file without a path", withFiles(std::string(kFile) + R"(, {"lines": 3})"),
       "old.json: files[1].path is missing"},
      {"a file without lines", withFiles(R"({"path": "a.cbl", "code": 3})"),
       "old.json: files[0].lines is missing"},
      {"a path that is a number", withFiles(R"({"path": 12, "lines": 1})"),
       "old.json: files[0].path is a number, not a string"},
      {"a path_base64 that is not base64",
       withFiles(R"({"path": "a\ufffd", "path_base64": "YQ=?", "lines": 1})"),
       "old.json: files[0].path_base64 is not a base64 string"},
      {"a root that is an object", withFiles(R"({"path": "a.cbl", "root": {}, "lines": 1})"),
       "old.json: files[0].root is an object, not a string"},
      {"lines that are a string", withFiles(R"({"path": "a.cbl", "lines": "120"})"),
       "old.json: files[0].lines is a string, not a count"},
      {"code that is null", withFiles(R"({"path": "a.cbl", "lines": 1, "code": null})"),
       "old.json: files[0].code is null, not a count"},
      {"statements that are true",
       withFiles(R"({"path": "a.cbl", "lines": 1, "statements": true})"),
       "old.json: files[0].statements is true, not a count"},
      {"lines given twice", withFiles(R"({"path": "a.cbl", "lines": 1, "lines": 2})"),
       "old.json: files[0].lines is given twice"},
      {"verbs that are an array", withFiles(R"({"path": "a.cbl", "lines": 1, "verbs": []})"),
       "old.json: files[0].verbs is an array, not an object"},
      {"a verb that is none",
       withFiles(R"({"path": "a.cbl", "lines": 1, "verbs": {"MOVE": 1, "JUMP": 2}})"),
       "old.json: files[0].verbs holds \"JUMP\", which is no verb"},
      {"a verb in lower case", withFiles(R"({"path": "a.cbl", "lines": 1, "verbs": {"move": 1}})"),
       "old.json: files[0].verbs holds \"move\", which is no verb"},
      {"a verb count that is a string",
       withFiles(R"({"path": "a.cbl", "lines": 1, "verbs": {"MOVE": "1"}})"),
       "old.json: files[0].verbs.MOVE is a string, not a count"},
      {"a verb given twice",
       withFiles(R"({"path": "a.cbl", "lines": 1, "verbs": {"GO": 1, "GO": 1}})"),
       "old.json: files[0].verbs.GO is given twice"},
      {"roots that are a string",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "roots": "app", "by": "file"})",
       "old.json: roots is a string, not an array"},
      {"a root that is a number",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "roots": ["app", 2], "by": "file"})",
       "old.json: roots[1] is a number, not a string"},
      {"roots_base64 that do not match the roots",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "roots": ["a", "b"], )"
       R"("roots_base64": ["YQ=="], "by": "file", "files": []})",
       "old.json: roots_base64 does not match roots"},
      {"errors that are an object",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "by": "file", "files": [], )"
       R"("errors": {"path": "x"}})",
       "old.json: errors is an object, not an array"},
      {"an error that is a string",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "by": "file", "files": [], )"
       R"("errors": [{"path": "x", "reason": "y"}, "z"]})",
       "old.json: errors[1] is a string, not an object"},
      {"no by", R"({"version": 2, "generator": "loctaly-scan 1.0.1", "files": []})",
       "old.json: by is missing"},
      {"no files", R"({"version": 2, "generator": "loctaly-scan 1.0.1", "by": "file"})",
       "old.json: files is missing"},

      // Numbers that are no counts, or too large.
      {"negative lines", withFiles(R"({"path": "a.cbl", "lines": -4})"),
       "old.json: files[0].lines is -4, not a count from 0 to 18446744073709551615"},
      {"lines as a fraction", withFiles(R"({"path": "a.cbl", "lines": 1.5})"),
       "old.json: files[0].lines is 1.5, not a count from 0 to 18446744073709551615"},
      {"lines with an exponent", withFiles(R"({"path": "a.cbl", "lines": 1e3})"),
       "old.json: files[0].lines is 1e3, not a count from 0 to 18446744073709551615"},
      {"bytes just past 64 bits",
       withFiles(R"({"path": "a.cbl", "lines": 1, "bytes": 18446744073709551616})"),
       "old.json: files[0].bytes is 18446744073709551616, not a count from 0 to "
       "18446744073709551615"},
      {"a verb count far below zero",
       withFiles(R"({"path": "a.cbl", "lines": 1, "verbs": {"IF": -99999999999999999999}})"),
       "old.json: files[0].verbs.IF is -99999999999999999999, not a count from 0 to "
       "18446744073709551615"},
      {"lines beyond a double's range", withFiles(R"({"path": "a.cbl", "lines": 1e999})"),
       "old.json: files[0].lines is 1e999, not a count from 0 to 18446744073709551615"},
      {"a number beyond a double's range where it is not used",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "totals": {"lines": -1e400}})",
       "old.json: a number too large to read at byte 70"},
      {"lines whose sum overflows",
       withFiles(
           R"({"path": "a.cbl", "lines": 18446744073709551615}, {"path": "b.cbl", "lines": 1})"),
       "old.json: files[1] makes the sum of lines over all files larger than "
       "18446744073709551615"},
      {"a verb whose sum overflows",
       withFiles(R"({"path": "a.cbl", "lines": 1, "verbs": {"MOVE": 18446744073709551615}},)"
                 R"( {"path": "b.cbl", "lines": 1}, {"path": "c.cbl", "lines": 1, )"
                 R"("verbs": {"MOVE": 1}})"),
       "old.json: files[2] makes the sum of MOVE over all files larger than "
       "18446744073709551615"},

      // Nested deeper than any output.
      {"nesting under an unknown key",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "x": [[[[[[[[[[]]]]]]]]]]})",
       "old.json: nested more than 8 levels deep at byte 62"},
      {"nesting of a hundred thousand levels",
       R"({"version": 2, "generator": "loctaly-scan 1.0.1", "by": "file", "files": [{"x": )" +
           std::string(100000, '['),
       "old.json: nested more than 8 levels deep at byte 85"},
      {"nesting before anything says whose it is", repeated(R"({"a": )", 100000),
       "old.json: nested more than 8 levels deep at byte 48"},
  };
  return kRows;
}

// Here the parser has the whole document in one piece, and each message must match in full, byte
// offset included.
TEST(ReadMeasurementJson, RefusesEachKindOfBadDocumentInOneLine) {
  for (const BadDocument& row : badDocuments()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusalOf(parseMeasurementJson(row.document, "old.json")), row.message);
  }
}

// With one byte per read every string, number, literal and escape is split across reads. The
// messages stay the same, so offsets must count from the start of the document and not from the
// start of a chunk.
TEST(ReadMeasurementJson, RefusesTheSameWayWhenTheBytesComeOneAtATime) {
  for (const BadDocument& row : badDocuments()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(refusalOf(readInChunks(row.document, 1)), row.message);
  }
}

// A file read back: its path, key, lines, code, comment, statements and bytes, and its verbs.
FileFigures figures(std::string path, std::string key, std::array<std::uint64_t, 5> counts,
                    std::vector<std::pair<std::uint8_t, std::uint64_t>> verbs = {}) {
  // The members are filled in order: path, key, figures, verbs. The empty braces set every figure
  // to 0 before the lines below fill them by column name.
  FileFigures file{std::move(path), std::move(key), {}, std::move(verbs)};
  file.figures[comparedIndex("lines")] = counts[0];
  file.figures[comparedIndex("code")] = counts[1];
  file.figures[comparedIndex("comment")] = counts[2];
  file.figures[comparedIndex("statements")] = counts[3];
  file.figures[comparedIndex("bytes")] = counts[4];
  return file;
}

// FileFigures holds a verb as a one-byte index, so the index is narrowed here. The name must be a
// real verb, as nothing checks it.
std::uint8_t verb(std::string_view name) {
  return static_cast<std::uint8_t>(verbIndex(name));
}

// The measurement read, or an empty one after a failure that names the refusal.
MeasuredSet measured(const ReadMeasurement& result) {
  if (const auto* refusal = std::get_if<JsonRefusal>(&result)) {
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded and the caller goes on with an empty set.
    ADD_FAILURE() << "refused: " << refusal->message;
    return {};
  }
  return std::get<MeasuredSet>(result);
}

// Compares field by field, so that a failure names the field or the file that differs. The source
// is compared too, so callers that read the same content under two names set it equal first.
void expectSame(const MeasuredSet& read, const MeasuredSet& expected) {
  EXPECT_EQ(read.source, expected.source);
  EXPECT_EQ(read.roots, expected.roots);
  EXPECT_EQ(read.generator, expected.generator);
  EXPECT_EQ(read.version, expected.version);
  EXPECT_EQ(read.errors, expected.errors);
  // The loop below indexes both lists, so a difference in length has to stop this function here.
  // The calling test carries on.
  ASSERT_EQ(read.files.size(), expected.files.size());
  for (std::size_t index = 0; index < read.files.size(); ++index) {
    EXPECT_EQ(read.files[index], expected.files[index]) << "files[" << index << "]";
  }
}

TEST(ReadMeasurementJson, TakesEachFilesFiguresAndPassesOverEverythingElse) {
  // Keys in an order of their own, known keys not used, keys unknown at every level, the
  // exact bytes of a path or root beside it on either side, a verb counted 0, bytes that
  // make the largest sum, and zero written as -0.
  const std::string document =
      R"({"files": [)"
      R"({"kind": "program", "lines": 120, "code": 100, "comment": 20, "statements": 40,)"
      R"( "bytes": 9600, "path": "app/PAY.cbl", "root": "app", "program_id": "PAY",)"
      R"( "verbs": {"MOVE": 10, "GO": 0, "ADD": 3}, "copies": [{"name": "REC", "line": 3}],)"
      R"( "future": {"deeper": [1, {"x": null}]}},)"
      R"( {"path_base64": "YXBwL/8uY2Js", "path": "app/\ufffd.cbl", "lines": 7,)"
      R"( "root": "x\ufffd", "root_base64": "YXBw"},)"
      R"( {"path": "b.cbl", "lines": 0, "bytes": 18446744073709542015, "code": -0}],)"
      R"( "version": 2, "generator": "loctaly-scan 1.0.1", "by": "file", "roots": ["app/"],)"
      R"( "totals": {"lines": 127}, "errors": [{"path": "x", "reason": "y"}, {}], "new": 1})";
  // Both entries of "errors" count, the empty object too, hence the last 2. The root "app/" is
  // kept as written, although the keys are cut as if it were "app".
  MeasuredSet expected{"old.json", {"app/"}, "loctaly-scan 1.0.1", 2, {}, 2};
  // The exact bytes given in base64 win over the readable path and root, so the second file has
  // \xFF where its path shows U+FFFD, and its key is cut by "app". The third file has no root and
  // keeps its whole path as its key. GO with a count of 0 is dropped, and ADD comes before MOVE,
  // in verb order and not in that of the document. The bytes add up to 9600 + 0 + (kMost - 9600) =
  // kMost, which is still accepted.
  expected.files = {
      figures("app/PAY.cbl", "PAY.cbl", {120, 100, 20, 40, 9600},
              {{verb("ADD"), 3}, {verb("MOVE"), 10}}),
      figures("app/\xFF.cbl", "\xFF.cbl", {7, 0, 0, 0, 0}),
      figures("b.cbl", "b.cbl", {0, 0, 0, 0, kMost - 9600}),
  };
  expectSame(measured(parseMeasurementJson(document, "old.json")), expected);
}

// A name of random bytes: path separators, quotes, backslashes, control bytes and bytes that
// are not UTF-8 among letters.
std::string randomName(std::mt19937_64& random) {
  static constexpr std::string_view kBytes = "abcXYZ./\"\\\n\x01\x7F\xC3\xA9\xFF\xE2\x82";
  std::string name;
  // From 1 to 12 bytes, so a name is never empty.
  const std::size_t length = 1 + random() % 12;
  for (std::size_t index = 0; index < length; ++index) {
    // Bytes are drawn one by one, so \xC3 and \xA9 may meet as valid UTF-8 or stand alone as
    // broken UTF-8, and \xE2\x82 is a sequence without its last byte.
    name += kBytes[random() % kBytes.size()];
  }
  return name;
}

// A count of any size, up to 2^40 (sums of a few never overflow); with `huge`, sometimes one
// within 2 of the largest.
std::uint64_t randomCount(std::mt19937_64& random, bool huge) {
  // One draw in eight gives 0, one a huge count if those are wanted, and five a count below 5000.
  // Shifting 64 random bits right by 24 leaves 40, so nine such counts stay far below the limit.
  switch (random() % 8) {
    case 0:
      return 0;
    case 1:
      return huge ? kMost - random() % 3 : random() >> 24;
    case 2:
      return random() >> 24;
    default:
      return random() % 5000;
  }
}

// What the reader must give back for rows written by JsonWriter: each file's figures, or the
// refusal of the first file whose figures make a sum overflow.
std::variant<std::vector<FileFigures>, std::string> expectedFiles(const std::vector<Row>& rows,
                                                                  bool singleRoot) {
  // Running sums over all files so far, one for each compared column and one for each verb; they
  // decide at which file the reader must give up.
  std::array<std::uint64_t, kComparedColumns.size()> sums{};
  std::array<std::uint64_t, kVerbCount> verbSums{};
  std::vector<FileFigures> files;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const Figures& row = rows[index].figures;
    const std::string overflow = "old.json: files[" + std::to_string(index) + "] makes the sum of ";
    // The key comes from relativeKey, which is told whether there is a single root: the samples
    // further down show that with several roots a key keeps the whole path.
    FileFigures file{
        rows[index].path, relativeKey(rows[index].path, rows[index].root, singleRoot), {}, {}};
    for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
      const std::uint64_t count = row.*kComparedColumns[column].count;
      // The room left is compared before adding, because an unsigned sum would wrap round
      // unnoticed. With a sum of 10 so far, a count of kMost - 10 still fits and kMost - 9
      // doesn't.
      if (count > kMost - sums[column]) {
        return overflow + std::string(kComparedColumns[column].key) +
               " over all files larger than 18446744073709551615";
      }
      sums[column] += count;
      file.figures[column] = count;
    }
    // The verbs come after all the columns of the same file, so when both overflow in one file the
    // message names the column. The reader has to choose in the same order.
    for (std::size_t index2 = 0; index2 < kVerbCount; ++index2) {
      if (row.verbs[index2] > kMost - verbSums[index2]) {
        return overflow + std::string(kVerbNames[index2]) +
               " over all files larger than 18446744073709551615";
      }
      verbSums[index2] += row.verbs[index2];
      // A count of 0 adds nothing and isn't listed, just as the reader drops it.
      if (row.verbs[index2] != 0) {
        file.verbs.emplace_back(static_cast<std::uint8_t>(index2), row.verbs[index2]);
      }
    }
    files.push_back(std::move(file));
  }
  return files;
}

TEST(ReadMeasurementJson, GivesBackWhatTheWriterWrote) {
  // The fixed seed gives the same rounds each time the same build is run, so the number of a
  // failing round is enough to find it again.
  std::mt19937_64 random(20261224);
  // The roots cover a name that isn't UTF-8, the current directory, a trailing slash and a name
  // that looks like a file.
  const std::vector<std::string> kRoots = {"app", "lib\xFF", ".", "src/", "one.cbl"};
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> roots = {kRoots[random() % kRoots.size()]};
    // About one round in three has a second root, possibly equal to the first. This matters
    // because the number of roots decides how the keys are cut.
    if (random() % 3 == 0) {
      roots.push_back(kRoots[random() % kRoots.size()]);
    }
    // Every fourth round may draw counts close to the largest, so that sums overflow and the
    // refusals are tried as well.
    const bool huge = round % 4 == 0;
    std::vector<Row> rows(random() % 10);
    for (Row& row : rows) {
      row.kind = random() % 2 == 0 ? RowKind::Program : RowKind::Copybook;
      row.root = roots[random() % roots.size()];
      // Under "." a path is the bare name. Under "src/" it gets a double slash, as in "src//name",
      // which has to be cut to a key like any other.
      row.path = row.root == "." ? randomName(random) : row.root + "/" + randomName(random);
      row.programId = randomName(random);
      // Every count column is filled, including those that aren't compared, so the reader has to
      // pass over the extra ones.
      for (const RowColumn& column : kRowColumns) {
        if (column.kind == ColumnKind::Count) {
          row.figures.*column.count = randomCount(random, huge);
        }
      }
      const bool allVerbs = random() % 4 == 0;
      for (std::uint64_t& count : row.figures.verbs) {
        // One row in four draws a count for every verb; in the others about one verb in eight gets
        // a draw, and the rest are 0.
        count = allVerbs || random() % 8 == 0 ? randomCount(random, huge) : 0;
      }
      // Copies and duplicates appear in about a third of the rows. The model leaves them out, so
      // the reader must skip them without harm to the figures around them.
      if (random() % 3 == 0) {
        row.copies = {{randomName(random), "", random() % 100}};
        row.duplicateOf = randomName(random);
      }
    }
    // From none to two errors with an odd path. What is expected back is their number, not their
    // text.
    const std::vector<ScanError> errors(random() % 3, ScanError{randomName(random), "Gone"});
    FormOptions options{{GroupBy::File, false, roots, "loctaly-scan 1.0.1", false}, Format::Json};
    const std::string document = render(options, rows, errors);

    const ReadMeasurement result = parseMeasurementJson(document, "old.json");
    const auto expected = expectedFiles(rows, roots.size() == 1);
    // If the model overflowed, the reader must refuse with exactly the same line, naming the same
    // file and the same column or verb.
    if (const auto* refusal = std::get_if<std::string>(&expected)) {
      EXPECT_EQ(refusalOf(result), *refusal);
    } else {
      MeasuredSet set{"old.json",
                      roots,
                      "loctaly-scan 1.0.1",
                      kJsonVersion,
                      std::get<std::vector<FileFigures>>(expected),
                      errors.size()};
      expectSame(measured(result), set);
    }
    // Every twentieth round is also one with huge counts, 20 being a multiple of 4, so the chunked
    // reading meets refusals as well as documents that are read.
    if (round % 20 == 0) {
      SCOPED_TRACE("in chunks");
      // Chunks of 1 to 5 bytes split nearly every token somewhere.
      const ReadMeasurement inChunks = readInChunks(document, 1 + random() % 5);
      if (std::holds_alternative<JsonRefusal>(result)) {
        EXPECT_EQ(refusalOf(inChunks), refusalOf(result));
      } else {
        expectSame(measured(inChunks), measured(result));
      }
    }
  }
}

TEST(ReadMeasurementJson, ReadsAManyFileDocumentTheSameInChunksOfAnySize) {
  std::vector<Row> rows(3000, sampleRows()[0]);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    // The byte \xFF makes each path one that JSON can't carry as it is, and the index makes each
    // file different, so a file that is lost, repeated or moved shows up in the comparison.
    rows[index].path = "app/P" + std::to_string(index) + "\xFF.cbl";
    rows[index].figures.lines = index;
  }
  const std::string document = render(sampleOptions(Format::Json), rows);
  // The document must be longer than several of the largest chunks used below, or those readings
  // would come in a single piece.
  ASSERT_GT(document.size(), 4U * 65536);
  const MeasuredSet whole = measured(parseMeasurementJson(document, "old.json"));
  ASSERT_EQ(whole.files.size(), rows.size());
  // The last file is checked by value, since the loop below merely compares one reading with
  // another.
  EXPECT_EQ(whole.files[2999].path, "app/P2999\xFF.cbl");
  EXPECT_EQ(whole.files[2999].figures[comparedIndex("lines")], 2999U);
  // 0: as much as each read asks for.
  for (const std::size_t chunk : {std::size_t{0}, std::size_t{1000}, std::size_t{65537}}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    expectSame(measured(readInChunks(document, chunk)), whole);
  }
}

// The directory of the samples is a macro that the build has to define.
std::string samplePath(std::string_view name) {
  return std::string(LOCTALY_SCAN_SAMPLES) + "/json/" + std::string(name);
}

// Reads from the real file system. Messages and the source carry the bare name, so no expected
// text depends on where the samples lie.
ReadMeasurement readSample(std::string_view name) {
  platform::PosixSystem system;
  return readMeasurementJson(system, samplePath(name), name);
}

// Gives the raw bytes of a sample, for tests that feed them to a fake file or change them first. A
// sample that can't be opened is recorded as a failure and doesn't stop the test.
std::string sampleBytes(std::string_view name) {
  platform::PosixSystem system;
  std::string bytes;
  const platform::Result opened = system.openForReading(samplePath(name));
  EXPECT_TRUE(opened.ok()) << name;
  std::array<char, 4096> buffer;
  // Each read may bring fewer bytes than the buffer holds, so just the count returned is appended.
  // The loop ends at a read of 0 bytes, the end of the file, or at one that fails.
  for (platform::Result read =
           system.readFile(static_cast<int>(opened.value), buffer.data(), buffer.size());
       read.ok() && read.value > 0;
       read = system.readFile(static_cast<int>(opened.value), buffer.data(), buffer.size())) {
    bytes.append(buffer.data(), static_cast<std::size_t>(read.value));
  }
  static_cast<void>(system.closeFile(static_cast<int>(opened.value)));
  return bytes;
}

// The documents of the samples were written by loctaly-scan itself: the version 1 ones by the
// last program that wrote version 1, the version 2 ones by today's, of the same trees.
TEST(ReadMeasurementJson, ReadsVersionOneAsVersionTwoOfTheSameTree) {
  const MeasuredSet examples = measured(readSample("v1_examples.json"));
  EXPECT_EQ(examples.version, 1U);
  EXPECT_EQ(examples.generator, "loctaly-scan 1.0.1");
  EXPECT_EQ(examples.roots, std::vector<std::string>{"examples"});
  EXPECT_EQ(examples.errors, 0U);
  ASSERT_EQ(examples.files.size(), 9U);
  // The numbers can be checked against each other: 105 lines of code and 14 of comment make the
  // 119 lines, and the counts of the fifteen verbs add up to the 42 statements.
  EXPECT_EQ(examples.files[2],
            figures("examples/CUSTUPD.CBL", "CUSTUPD.CBL", {119, 105, 14, 42, 4114},
                    {{verb("ADD"), 4},
                     {verb("CLOSE"), 1},
                     {verb("COPY"), 1},
                     {verb("DISPLAY"), 1},
                     {verb("EVALUATE"), 2},
                     {verb("GOBACK"), 1},
                     {verb("IF"), 2},
                     {verb("INITIALIZE"), 1},
                     {verb("MOVE"), 10},
                     {verb("OPEN"), 1},
                     {verb("PERFORM"), 11},
                     {verb("READ"), 2},
                     {verb("SET"), 2},
                     {verb("SUBTRACT"), 1},
                     {verb("WRITE"), 2}}));
  // A file with no statements has no verbs listed at all.
  EXPECT_EQ(examples.files[7], figures("examples/TRANREC.CPY", "TRANREC.CPY", {12, 11, 1, 0, 584}));
  MeasuredSet examples2 = measured(readSample("v2_examples.json"));
  EXPECT_EQ(examples2.version, 2U);
  // The version and the source differ by nature, so they are made equal first; everything else in
  // the two sets must match.
  examples2.version = 1;
  examples2.source = examples.source;
  expectSame(examples2, examples);

  // Several roots, one of them and two paths not UTF-8, a duplicate, a file given as a PATH,
  // a PATH that did not exist.
  const MeasuredSet roots = measured(readSample("v1_roots.json"));
  EXPECT_EQ(roots.roots,
            (std::vector<std::string>{"app", "lib\xFF", "single/ORDSQL.CBL", "gone.cbl"}));
  // The one error belongs to gone.cbl, which remains among the roots although no file came from
  // it.
  EXPECT_EQ(roots.errors, 1U);
  ASSERT_EQ(roots.files.size(), 7U);
  // The path holds the raw byte \xE9. With several roots the key is the whole path, root included,
  // so files of the same name under two roots stay apart.
  EXPECT_EQ(roots.files[3].path, "app/caf\xE9.cbl");
  EXPECT_EQ(roots.files[3].key, "app/caf\xE9.cbl");
  EXPECT_EQ(roots.files[5].path, "lib\xFF/X.CBL");
  EXPECT_EQ(roots.files[6].key, "single/ORDSQL.CBL");
  MeasuredSet roots2 = measured(readSample("v2_roots.json"));
  roots2.version = roots.version;
  roots2.source = roots.source;
  expectSame(roots2, roots);

  const MeasuredSet empty = measured(readSample("v1_empty.json"));
  // A tree without files is a valid measurement, not a refusal.
  EXPECT_EQ(empty.roots, std::vector<std::string>{"."});
  EXPECT_TRUE(empty.files.empty());
}

// Version 3 reads lines as compilers do: of the examples of version 2, only SEQNUM.CBL holds
// such a difference (three '/' lines, comments now, one of them a statement before).
TEST(ReadMeasurementJson, ReadsVersionThreeWithTheFiguresOfTheCompilersRules) {
  const MeasuredSet v2 = measured(readSample("v2_examples.json"));
  const MeasuredSet v3 = measured(readSample("v3_examples.json"));
  EXPECT_EQ(v3.version, 3U);
  EXPECT_EQ(v3.roots, std::vector<std::string>{"examples"});
  for (const FileFigures& before : v2.files) {
    SCOPED_TRACE(before.path);
    // Files are matched by path and not by position, so this test doesn't rely on both samples
    // listing them in the same order.
    const auto after = std::find_if(v3.files.begin(), v3.files.end(),
                                    [&](const FileFigures& file) { return file.path == before.path; });
    // The iterator is used below, so a missing file has to end the test here.
    ASSERT_NE(after, v3.files.end());
    if (before.path != "examples/SEQNUM.CBL") {
      // For every file but one, the path, the key, all figures and the verbs must be the same in
      // both versions.
      EXPECT_EQ(*after, before);
      continue;
    }
    // The parts still make up the whole, 48 of code and 13 of comment giving 61 lines, and the
    // size in bytes is the one version 2 recorded.
    EXPECT_EQ(after->figures[comparedIndex("lines")], 61U);
    EXPECT_EQ(after->figures[comparedIndex("code")], 48U);
    EXPECT_EQ(after->figures[comparedIndex("comment")], 13U);
    EXPECT_EQ(after->figures[comparedIndex("statements")], 15U);
    EXPECT_EQ(after->figures[comparedIndex("bytes")], before.figures[comparedIndex("bytes")]);
  }
}

// Samples of both versions with other kinds of row: the message names the kind found and starts
// with the name the sample was read under.
TEST(ReadMeasurementJson, RefusesRowsOtherThanFilesOfEitherVersion) {
  EXPECT_EQ(refusalOf(readSample("v1_by_directory.json")),
            "v1_by_directory.json: holds rows by directory, not by file: --compare needs a JSON "
            "output made with --by=file");
  EXPECT_EQ(refusalOf(readSample("v2_by_copybook.json")),
            "v2_by_copybook.json: holds rows by copybook, not by file: --compare needs a JSON "
            "output made with --by=file");
}

TEST(ReadMeasurementJson, ReadsTheSamplesTheSameOneByteAtATime) {
  for (const std::string_view name :
       {"v1_examples.json", "v2_examples.json", "v1_roots.json", "v2_roots.json",
        "v3_examples.json"}) {
    SCOPED_TRACE(name);
    MeasuredSet inChunks = measured(readInChunks(sampleBytes(name), 1));
    // readInChunks reads under the name "old.json", so the source is set to the sample's name
    // before the two are compared.
    inChunks.source = name;
    expectSame(inChunks, measured(readSample(name)));
  }
}

// A failed read must give a refusal with the system's own reason, however much of the document has
// come, and must not leave the file open.
TEST(ReadMeasurementJson, RefusesADocumentWhoseReadFails) {
  const std::string document = sampleBytes("v2_examples.json");
  // Before the first byte, midway, across a chunk and once every byte has come.
  for (const std::size_t delivered :
       {std::size_t{0}, std::size_t{1}, std::size_t{2000}, document.size()}) {
    SCOPED_TRACE(delivered);
    FakeSystem system;
    system.addFile("in/old.json", document);
    // With chunks of 700 bytes, 2000 delivered bytes mean two full chunks and 600 bytes of a third
    // before the fault.
    system.setReadChunkLimit(700);
    // The last value is the number of bytes that come before the read fails. When it equals the
    // size of the document the text is complete, but its end was never confirmed, so it is refused
    // all the same.
    system.plan(Fault{Call::Read, EIO, "in/old.json", 1, delivered});
    // The message starts with the name given for display, "OLD", and not with the path that was
    // opened.
    EXPECT_EQ(refusalOf(readMeasurementJson(system, "in/old.json", "OLD")),
              "OLD: Input/output error");
    EXPECT_EQ(system.openDescriptors(), 0U);
  }
  FakeSystem system;
  system.addFile("locked.json", document);
  system.plan(Fault{Call::OpenForReading, EACCES, "locked.json"});
  EXPECT_EQ(refusalOf(readMeasurementJson(system, "locked.json", "locked.json")),
            "locked.json: Permission denied");
  // This file was never added to the fake system, so opening it fails without a planned fault.
  EXPECT_EQ(refusalOf(readMeasurementJson(system, "gone.json", "gone.json")),
            "gone.json: No such file or directory");
}

// No token longer than the reader holds is held: a string of more than 64 KiB as written or a
// number of more than 32 digits ends the reading at its first byte, in one line; a run of
// whitespace of any length is passed over, and the bytes after it keep their offsets.
TEST(ReadMeasurementJson, RefusesTokensLongerThanItHolds) {
  const std::string document = sampleBytes("v2_examples.json");
  // The value stands at byte 10 of the document.
  const auto withExtra = [&](const std::string& value) {
    // The text {"extra":  takes 10 bytes, which puts the value at byte 10. The sample's own
    // opening brace is dropped so that the rest follows as further keys of the same object.
    return "{\"extra\": " + value + "," + document.substr(1);
  };
  const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
  // Inside this test the lambda hides the function of the same name above.
  const auto repeated = [](std::string_view part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
      text += part;
    }
    return text;
  };
  const std::string longString = "OLD: a string longer than 65536 bytes at byte 10";
  const std::string longNumber = "OLD: a number longer than 32 digits at byte 10";
  // One mebibyte of blanks, many times longer than any string the reader holds.
  const std::string spaces(std::size_t{1} << 20, ' ');
  struct Row {
    std::string_view name;
    std::string document;
    std::string refusal;
  };
  // Length counts as written: 32768 escaped quotes take 65536 bytes, and the "a" after them makes
  // 65537, one too many, though the string stands for just 32769 characters. Digits are counted
  // over the whole number: 16 before the point and 17 after it make 33, as do the 1 and the 32
  // zeros of its exponent. After 1048576 blanks the stray x stands at byte 1048577, and the number
  // too large at 10 + 1048576 = 1048586.
  const std::vector<Row> rows = {
      {"a string of 65536 bytes is held", withExtra(quoted(std::string(65536, 'a'))), "(read)"},
      {"a string of 65537 bytes is refused at its quote",
       withExtra(quoted(std::string(65537, 'a'))), longString},
      {"escapes count as written", withExtra(quoted(repeated("\\\"", 32768) + "a")), longString},
      {"a number of 32 digits is held", withExtra(std::string(32, '7')), "(read)"},
      {"a number of 33 digits is refused", withExtra(std::string(33, '7')), longNumber},
      {"a fraction's digits count on both sides",
       withExtra("-" + std::string(16, '1') + "." + std::string(17, '2')), longNumber},
      {"an exponent's digits count", withExtra("1e" + std::string(32, '0')), longNumber},
      {"a document that is one long number", std::string(40, '9'),
       "OLD: a number longer than 32 digits at byte 0"},
      {"a long run of whitespace is passed over", withExtra(spaces + "1" + spaces), "(read)"},
      {"a fault after a long run keeps its offset", "{" + spaces + "x",
       "OLD: not valid JSON: invalid literal at byte " + std::to_string(spaces.size() + 1)},
      {"a number too large keeps its offset", withExtra(spaces + "1e400"),
       "OLD: a number too large to read at byte " + std::to_string(spaces.size() + 10)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The small chunk spreads a long token over many reads, while the large one can bring up to
    // 65536 bytes at once. The limit must fall at the same byte in both.
    for (const std::size_t chunk : {std::size_t{700}, std::size_t{1} << 16}) {
      SCOPED_TRACE(chunk);
      FakeSystem system;
      system.addFile("old.json", row.document);
      system.setReadChunkLimit(chunk);
      EXPECT_EQ(refusalOf(readMeasurementJson(system, "old.json", "OLD")), row.refusal);
    }
  }
}

// A pipe (process substitution, /dev/stdin) whose writer is slower than the reads: the reads
// wait for it, however long it pauses, rather than fail with EAGAIN.
TEST(ReadMeasurementJson, ReadsAPipeWhoseWriterPauses) {
  const std::string document = sampleBytes("v2_examples.json");
  // The first descriptor is the end to read from, the second the end to write to.
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  // The writer needs a thread of its own because the reader waits for it. At the end it closes its
  // side of the pipe, which gives the reader its end of file; without that, the reading would wait
  // for ever.
  std::thread writer([&] {
    const std::size_t half = document.size() / 2;
    for (const std::string_view part :
         {std::string_view(document).substr(0, half), std::string_view(document).substr(half)}) {
      // A pause before each half lets the reader meet an empty pipe twice, at the start and in the
      // middle of the document.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::size_t done = 0;
      while (done < part.size()) {
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped. An
        // error ends this half, and the shortened document then fails the checks below.
        const ssize_t wrote = ::write(ends[1], part.data() + done, part.size() - done);
        if (wrote <= 0) {
          break;
        }
        done += static_cast<std::size_t>(wrote);
      }
    }
    ::close(ends[1]);
  });
  platform::PosixSystem system;
  // The pipe is opened through its name under /dev/fd, as a shell's process substitution would
  // hand it over. The reader gets a descriptor of its own, so ends[0] still has to be closed here.
  const ReadMeasurement read =
      readMeasurementJson(system, "/dev/fd/" + std::to_string(ends[0]), "OLD");
  // The thread is joined before any check is made, because destroying a thread that can still be
  // joined ends the program. The reading end stays open until then, so a writer that is still busy
  // isn't stopped by a broken pipe.
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(refusalOf(read), "(read)");
  // A refusal was already reported by the check above, so the content is compared just when there
  // is some.
  if (std::holds_alternative<MeasuredSet>(read)) {
    MeasuredSet fromPipe = measured(read);
    fromPipe.source = "v2_examples.json";
    expectSame(fromPipe, measured(readSample("v2_examples.json")));
  }
}

}  // namespace
}  // namespace loctaly::scan
