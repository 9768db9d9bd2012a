// Lines read as compilers read them: every line one record, whatever its length and its tabs,
// the rest of a line that the record has no room for dropped. Held to a table, to the
// byte-by-byte reference, and to what readRecord gives for each line on its own.
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/scalar_record_reader.hpp"
#include "textio/record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "unit/textio/record_reads.hpp"

namespace loctaly::textio {
namespace {

using namespace std::literals;
using namespace reads;
using testing::readLineRecordScalar;
using testing::readRecordScalar;

// Rows whose records differ from readRecord's are those of lines a record has no room for.
const std::vector<ReadRow>& lineRows() {
  // Built on the first call and kept, so the returned reference stays valid. Records are listed
  // without their padding, which expectedReads adds. The NUL row shows an escape at work past
  // column 80: after the 80 characters and A, the NUL takes the LF as data, so B is dropped too,
  // and only the second LF ends the line, leaving C as the next record.
  static const std::vector<ReadRow> rows = {
      {"a line of 80 characters is one record", k80 + "\nX\n", {k80, "X"}},
      {"81 characters are one record, the 81st dropped", k80 + "Z\nX\n", {k80, "X"}},
      {"a line of 300 characters is one record",
       repeat('x', 300) + "\r\nX",
       {repeat('x', 80), "X"}},
      {"trailing blanks past column 80 make no second line",
       k72 + repeat(' ', 40) + "\nX",
       {k72, "X"}},
      {"a tab after 72 characters ends the record and drops its LF", k72 + "\t\nB", {k72, "B"}},
      {"a tab after 72 characters drops the rest of the line", k72 + "\tCOPY X.\nB", {k72, "B"}},
      {"eleven tabs are one line", repeat('\t', 11) + "\nX", {"", "X"}},
      {"a tab as the 81st byte is dropped with the rest", k80 + "\tZ\nY", {k80, "Y"}},
      {"a NUL in the dropped part takes the LF after it along", k80 + "A\0\nB\nC"s, {k80, "C"}},
      {"the dropped part ends at CR LF", k80 + "AB\r\nC", {k80, "C"}},
      {"a 0x1A in the dropped part still ends the data",
       k80 + "AB\x1A"
             "C\nD\n",
       {k80}},
      {"an escaped byte filling the record drops the rest", k79 + "\0\tXYZ\nQ"s, {k79 + "\t", "Q"}},
      {"a full last line without its LF", k80 + "tail", {k80}},
      {"a NUL as the last byte of the dropped part", k80 + "\0"s, {k80}},
      {"short lines are as readRecord reads them", "AB\tC\r\n\nD\0\nE"s, {"AB      C", "", "D\nE"}},
  };
  return rows;
}

TEST(ReadLineRecord, EveryLineIsOneRecord) {
  for (const ReadRow& row : lineRows()) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> expected = expectedReads(row.records);
    // The sizes start at one byte, where every pair of bytes, such as CR LF or a NUL and the byte
    // it escapes, is split across two fills of the buffer.
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      EXPECT_EQ(readContent(row.input, bufferSize, readLineRecord), expected);
      // The scalar reader is held to the same table, which is what lets the random tests below
      // take its reads as their reference.
      EXPECT_EQ(readContent(row.input, bufferSize, readLineRecordScalar), expected);
    }
    // With a chunk limit of 1 or 3 the buffer has room but gets only a few bytes a read, so a line
    // arrives in pieces for a different reason than a small buffer.
    EXPECT_EQ(readContent(row.input, 4096, readLineRecord, 1), expected);
    EXPECT_EQ(readContent(row.input, 4096, readLineRecord, 3), expected);
  }
}

// A line that no record overflows reads the same either way.
TEST(ReadLineRecord, ReadsLinesThatFitAsReadRecordDoes) {
  for (const ReadRow& row : readRows()) {
    // A record of 80 characters may have been cut from a longer line, so only shorter ones count
    // as fitting. Tabs are ruled out separately because the table lists trimmed records: 72
    // characters, a tab and an LF show as 72 characters, yet the tab fills the record and
    // readRecord then gives a second, blank one.
    const bool fits = std::all_of(row.records.begin(), row.records.end(),
                                  [](const std::string& r) { return r.size() < kRecordLength; }) &&
                      row.input.find('\t') == std::string::npos;
    if (!fits) {
      continue;
    }
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readContent(row.input, 7, readLineRecord), readContent(row.input, 7, readRecord));
  }
}

TEST(ReadLineRecord, FastReaderMatchesScalarReaderOnRandomFiles) {
  std::mt19937 random(4711);
  for (int sample = 0; sample < 3000; ++sample) {
    const std::string content = randomSample(random, sample);
    SCOPED_TRACE(visible(content));
    // The reference is read once, byte by byte, and includes the status of each read as well as
    // the read after the end, so those must agree too.
    const std::vector<std::string> reference = readContent(content, 1, readLineRecordScalar);
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      ASSERT_EQ(readContent(content, bufferSize, readLineRecord), reference);
    }
    ASSERT_EQ(readContent(content, 4096, readLineRecord, 5), reference);
  }
}

TEST(ReadLineRecord, FastReaderMatchesScalarReaderWhenReadsFail) {
  std::mt19937 random(17);
  for (int sample = 0; sample < 500; ++sample) {
    const std::string content = randomContent(random);
    const std::size_t failAfter = content.empty() ? 0 : random() % (content.size() + 1);
    SCOPED_TRACE(visible(content) + " failing after " + std::to_string(failAfter));
    // The reference meets the same failure, so both readers must deliver the same records before
    // it and report it alike. The failure point runs from 0, before any byte, to the content's
    // full size, where the end of the file would otherwise be found.
    const std::vector<std::string> reference =
        readContent(content, 1, readLineRecordScalar, 0, failAfter);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      ASSERT_EQ(readContent(content, bufferSize, readLineRecord, 0, failAfter), reference);
    }
  }
}

/// The lines of `content` (no NUL, CR or 0x1A in it): split at its LFs, an empty last piece no
/// line.
std::vector<std::string> linesOf(std::string_view content) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < content.size()) {
    // Without a further LF, find gives npos and the minimum turns that into the content's size, so
    // the last piece is kept. "A\n\nB" gives "A", "" and "B", while "A\n" gives just "A", as the
    // next start is then already the size.
    const std::size_t end = std::min(content.find('\n', from), content.size());
    lines.emplace_back(content.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Each record is the first that readRecord makes of its line alone, and there are as many
// records as lines.
TEST(ReadLineRecord, GivesTheFirstRecordOfEachLine) {
  std::mt19937 random(1234);
  for (int sample = 0; sample < 2000; ++sample) {
    std::string content = randomContent(random);
    // These bytes would make a split at LFs differ from the reader's lines: a NUL can escape an
    // LF, and a 0x1A ends the data. Tabs stay in, as they can fill a record early.
    std::erase_if(content, [](char c) { return c == '\0' || c == '\r' || c == '\x1A'; });
    SCOPED_TRACE(visible(content));
    std::vector<std::string> expected;
    for (const std::string& line : linesOf(content)) {
      // The first entry exists even for an empty line, whose LF yields a record of spaces. For a
      // line of 81 characters it is the first 80, and the second record is ignored.
      expected.push_back(readContent(line + "\n", 4096, readRecord).front());
    }
    expected.push_back(shown(padded(""), FileStatus::endOfFile()));
    expected.push_back(shown(padded("untouched"), FileStatus::readAfterEnd()));
    ASSERT_EQ(readContent(content, 7, readLineRecord), expected);
  }
}

/// Every wide record of `content`, read through a buffer of `bufferSize`, as `readAll` shows
/// records.
std::vector<std::string> readWide(std::string_view content, std::size_t bufferSize) {
  OpenSource source(content, bufferSize, 0, std::nullopt);
  std::vector<std::string> reads;
  WideRecord record;
  for (;;) {
    const FileStatus status = readWideLineRecord(source.file, record);
    reads.push_back(shown(record.trimmedRight(), status));
    // An escape at the end still delivers a record, so reading goes on after it. The read that
    // ends the loop is already in the list, but unlike readAll no further read follows it.
    if (status != FileStatus::success() && status != FileStatus::escapeAtEnd()) {
      return reads;
    }
  }
}

struct WideRow {
  std::string_view name;
  std::string input;
  std::vector<std::string> records;  // trimmed
};

TEST(ReadWideLineRecord, KeepsTwoHundredAndFiftyColumns) {
  const std::string k250 = repeat('w', 250);
  // 248 is 31 stops of 8, the last stop within 250. The next would be 256, so a tab there ends the
  // record and the rest of its line is dropped.
  const std::string k248 = repeat('t', 248);
  const std::vector<WideRow> rows = {
      {"a line of 120 characters is whole", repeat('a', 120) + "\nB", {repeat('a', 120), "B"}},
      {"250 characters fill the record", k250 + "\nB", {k250, "B"}},
      {"past 250 the line is dropped", k250 + "XYZ\nB", {k250, "B"}},
      {"a tab moves to the next stop past 72",
       repeat('a', 75) + "\tB",
       {repeat('a', 75) + "     B"}},
      {"a tab after 248 characters ends the record", k248 + "\tB\nC", {k248, "C"}},
      {"31 tabs reach 248, the next ends the record", repeat('\t', 32) + "X\nC", {"", "C"}},
      {"a NUL escapes, CR is dropped", "A\0\nB\r\n"s, {"A\nB"}},
      {"0x1A ends the data",
       "AB\x1A"
       "CD\n",
       {"AB"}},
  };
  for (const WideRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> expected;
    for (const std::string& record : row.records) {
      expected.push_back(shown(record, FileStatus::success()));
    }
    expected.push_back(shown("", FileStatus::endOfFile()));
    // The longest input is 255 bytes, so a buffer of 300 holds any row whole, while 1 and 7 make
    // its lines cross refills.
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{300}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      EXPECT_EQ(readWide(row.input, bufferSize), expected);
    }
  }
}

}  // namespace
}  // namespace loctaly::textio
