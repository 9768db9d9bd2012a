// What a file's opening shows it to be: ASCII text, EBCDIC text in each form of records, or
// neither. Generated samples of each kind: a program as ASCII, converted by iconv to EBCDIC
// code pages in the three forms, random bytes, and the start of an ELF binary (this test's
// own); then the rule's edges, one opening each.
#include "textio/encoding_recognition.hpp"

#include "support/bytes.hpp"
#include "support/code_page_text.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::textio {
namespace {

using namespace std::literals;
using testing::repeat;

/// A program of `lines` lines, each numbered, some with an identification area.
std::string program(std::size_t lines) {
  // Every text is far shorter than 66 characters, so with its six-digit number it fits in the 72
  // columns that even lines are padded to.
  static constexpr std::array<std::string_view, 6> kTexts = {
      " IDENTIFICATION DIVISION.", " PROGRAM-ID. SAMPLE.",    "*  A NOTE ON WHAT FOLLOWS.",
      " PROCEDURE DIVISION.",      "     MOVE WS-A TO WS-B.", "     DISPLAY 'done: 100%'."};
  std::string text;
  for (std::size_t n = 0; n < lines; ++n) {
    std::string line =
        std::to_string(100000 + n * 100).substr(0, 6) + std::string(kTexts[n % kTexts.size()]);
    // Even lines come to exactly 80 characters, 72 and the 8 of the name; odd ones stop after
    // their text, so line lengths differ as in real sources.
    if (n % 2 == 0) {
      line.resize(72, ' ');
      line += "SAMPLE01";
    }
    text += line + "\n";
  }
  return text;
}

/// The same lines padded to 80 and joined without ends.
std::string blocked(std::string_view text) {
  std::string joined;
  for (std::size_t from = 0; from < text.size();) {
    // A last line without an LF ends at the end of the text; `from` then passes the size and the
    // loop stops.
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string line(text.substr(from, end - from));
    // Cuts as well as pads: a line over 80 characters would lose its tail, but those of `program`
    // have at most 80.
    line.resize(80, ' ');
    joined += line;
    from = end + 1;
  }
  return joined;
}

// Turns the EBCDIC LF (0x25) that the conversion leaves at line ends into NL (0x15). The argument
// is a copy, so the caller's bytes stay as they are.
std::string withNewLines(std::string bytes) {
  std::replace(bytes.begin(), bytes.end(), '\x25', '\x15');
  return bytes;
}

// The same seed gives the same bytes on every run, so an expected verdict on them is stable.
std::string randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random() % 256);
  }
  return bytes;
}

// One opening as raw bytes and the verdict it must get; the record form is compared along with the
// encoding.
struct SampleRow {
  std::string_view name;
  std::string content;
  RecognisedEncoding expected;
};

// ASCII and binary verdicts carry a record form as well, and the comparison expects Fixed there.
constexpr RecognisedEncoding kAscii{SourceEncoding::Ascii, RecordForm::Fixed};
constexpr RecognisedEncoding kBinary{SourceEncoding::Binary, RecordForm::Fixed};
constexpr RecognisedEncoding kEbcdicNewLine{SourceEncoding::Ebcdic, RecordForm::NewLine};
constexpr RecognisedEncoding kEbcdicLineFeed{SourceEncoding::Ebcdic, RecordForm::LineFeed};
constexpr RecognisedEncoding kEbcdicFixed{SourceEncoding::Ebcdic, RecordForm::Fixed};

TEST(RecogniseEncoding, GeneratedSamplesOfEachKind) {
  const std::string ascii = program(400);  // longer than the part looked at
  const std::string shortAscii = program(3);
  // On Linux this path is the running executable, so no binary has to be kept beside the test.
  const std::string elf = testing::readFileBytes("/proc/self/exe").substr(0, 8192);
  // The literal is split because E is a hex digit: joined, "\x7FE" would be read as one escape.
  ASSERT_TRUE(
      elf.starts_with("\x7F"
                      "ELF"));
  // ASCII text as little-endian UTF-16: every second byte is NUL, far beyond the 1 control byte in
  // 16 that text may have.
  std::string utf16;
  for (const char c : program(20)) {
    utf16 += c;
    utf16 += '\0';
  }
  // The NUL escapes row stays text because each of its 81-byte lines has only 2 control bytes,
  // about 1 in 40.
  const std::vector<SampleRow> rows = {
      {"an ASCII program", ascii, kAscii},
      {"a short ASCII program", shortAscii, kAscii},
      {"an ASCII program with CR LF and tabs", "\tMOVE A TO B.\r\n\tGOBACK.\r\n", kAscii},
      {"ISO-8859-1 comments", "      * R\xC9SUM\xC9 DES \xC9L\xC8VES\n       MOVE A TO B.\n",
       kAscii},
      {"UTF-8 comments", "      * R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC\n       MOVE A TO B.\n",
       kAscii},
      {"NUL escapes among text",
       "      \0\x01MOVE A TO B."s + repeat(' ', 60) + "\n      \0\x02MOVE C TO D."s +
           repeat(' ', 60) + "\n",
       kAscii},
      {"an empty file", "", kAscii},
      {"IBM037, LF ends", testing::inCodePage(ascii, "IBM037"), kEbcdicLineFeed},
      {"IBM037, NL ends", withNewLines(testing::inCodePage(ascii, "IBM037")), kEbcdicNewLine},
      {"IBM037, fixed records of 80", testing::inCodePage(blocked(ascii), "IBM037"), kEbcdicFixed},
      {"IBM037, a short program in NL form",
       withNewLines(testing::inCodePage(shortAscii, "IBM037")), kEbcdicNewLine},
      {"IBM037, one record", testing::inCodePage(blocked(shortAscii).substr(0, 80), "IBM037"),
       kEbcdicFixed},
      {"IBM1140, fixed records", testing::inCodePage(blocked(ascii), "IBM1140"), kEbcdicFixed},
      {"IBM1047, NL ends", withNewLines(testing::inCodePage(ascii, "IBM1047")), kEbcdicNewLine},
      {"IBM273, LF ends", testing::inCodePage(ascii, "IBM273"), kEbcdicLineFeed},
      {"random bytes", randomBytes(4096, 7), kBinary},
      {"the start of an ELF binary", elf, kBinary},
      {"UTF-16 text", utf16, kBinary},
  };
  for (const SampleRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(recogniseEncoding(row.content), row.expected);
  }
}

// The figures the rule counts, at their thresholds.
TEST(RecogniseEncoding, TheRuleAtItsEdges) {
  const std::string letters = repeat('\xC1', 90);  // EBCDIC 'A'
  const std::string spaces10 = repeat('\x40', 10);
  // The first three rows are 100 bytes each, so counts read as percentages: 80 letters and 10
  // spaces make 90 text bytes and pass, 79 and 10 make 89 and fail. Those that fail come out as
  // ASCII, not binary, since they hold no control bytes. The lone NL among 514 bytes is rarer than
  // 1 in 256, while 1 in 256 exactly is enough.
  const std::vector<SampleRow> rows = {
      {"9 in 10 EBCDIC text, 1 in 10 spaces", letters.substr(0, 80) + spaces10 + repeat('\xFF', 10),
       kEbcdicFixed},
      {"fewer than 9 in 10 EBCDIC text", letters.substr(0, 79) + spaces10 + repeat('\xFF', 11),
       kAscii},
      {"fewer than 1 in 10 spaces", letters + repeat('\x40', 9) + "\xC1", kAscii},
      {"NL less often than once in 256 bytes", repeat('\x40', 511) + "\x15" + repeat('\x40', 2),
       kEbcdicFixed},
      {"NL once in 256 bytes", repeat('\x40', 255) + "\x15", kEbcdicNewLine},
      {"more LF than NL", repeat('\x40', 60) + "\x25\x25\x15", kEbcdicLineFeed},
      {"as many NL as LF", repeat('\x40', 60) + "\x25\x15", kEbcdicNewLine},
      {"a stray LF in fixed records", repeat('\x40', 1000) + "\x25" + repeat('\x40', 1000),
       kEbcdicFixed},
      {"1 control byte in 16", repeat('a', 15) + "\x01", kAscii},
      {"more than 1 control byte in 16", repeat('a', 14) + "\x01\x02", kBinary},
      {"TAB, LF, VT, FF, CR and 0x1A are text", "\t\n\x0B\x0C\r\x1A\t\n\x0B\x0C\r\x1A", kAscii},
  };
  for (const SampleRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(recogniseEncoding(row.content), row.expected);
  }
}

// Only the first kEncodingSampleBytes count.
TEST(RecogniseEncoding, LooksAtTheOpeningAlone) {
  // The opening has to fill the whole sample; if it were shorter, random bytes would enter the
  // count and could change the verdict.
  const std::string opening =
      testing::inCodePage(blocked(program(300)), "IBM037").substr(0, kEncodingSampleBytes);
  EXPECT_EQ(recogniseEncoding(opening + randomBytes(100000, 3)), kEbcdicFixed);
  EXPECT_EQ(
      recogniseEncoding(program(300).substr(0, kEncodingSampleBytes) + randomBytes(100000, 3)),
      kAscii);
}

// The quick test says ASCII only where the full rule does, at every length around its blocks
// and its sums, and says it for ordinary sources.
TEST(RecogniseEncoding, PlainlyAsciiOnlyWhereTheRuleSaysAscii) {
  const std::string ascii = program(400);
  // The last entry starts as ASCII and goes on as EBCDIC spaces, so its right verdict can change
  // as the length grows.
  const std::vector<std::string> contents = {
      ascii,
      testing::inCodePage(blocked(ascii), "IBM037"),
      withNewLines(testing::inCodePage(ascii, "IBM037")),
      std::string(kEncodingSampleBytes, '\x40'),  // every lane's count past 255
      std::string(kEncodingSampleBytes, '\x01'),
      randomBytes(kEncodingSampleBytes, 5),
      ascii.substr(0, 3000) + std::string(kEncodingSampleBytes, '\x40'),
  };
  for (std::size_t kind = 0; kind < contents.size(); ++kind) {
    // 4080 is 255 blocks of sixteen, the most that a count one byte wide can hold; the lengths
    // next to it fall just before and after that point.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
          std::size_t{100}, std::size_t{4079}, std::size_t{4080}, std::size_t{4096},
          std::size_t{4097}, kEncodingSampleBytes - 1, kEncodingSampleBytes,
          kEncodingSampleBytes + 100}) {
      // substr stops at the end of the content, so the longest lengths may give the same opening
      // twice; the trace therefore prints the real size.
      const std::string_view opening = std::string_view(contents[kind]).substr(0, length);
      SCOPED_TRACE("content " + std::to_string(kind) + ", " + std::to_string(opening.size()) +
                   " bytes");
      // Checked in one direction only: the quick test may decline an ASCII opening, but must not
      // claim one that the full rule judges otherwise.
      if (opensPlainlyAscii(opening)) {
        EXPECT_EQ(recogniseEncoding(opening), kAscii);
      }
    }
  }
  // A quick test that always declined would pass the loop above, so ordinary sources, long and
  // short, must be accepted here.
  EXPECT_TRUE(opensPlainlyAscii(ascii));
  EXPECT_TRUE(opensPlainlyAscii(ascii.substr(0, 100)));
  // 0x40 is '@' in ASCII and a space in EBCDIC: the bytes are printable either way, yet an opening
  // full of them must not count as plainly ASCII.
  EXPECT_FALSE(opensPlainlyAscii(std::string(kEncodingSampleBytes, '\x40')));
}

}  // namespace
}  // namespace loctaly::textio
