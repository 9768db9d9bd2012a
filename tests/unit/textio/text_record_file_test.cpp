#include "textio/text_record_file.hpp"

#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "textio/byte_blocks.hpp"
#include "textio/record_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::textio {
namespace {

using namespace std::literals;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::repeat;
using testing::visible;

using Reader = FileStatus (*)(TextRecordFile&, Record&);

constexpr std::array<std::size_t, 7> kBufferSizes = {1, 2, 7, 81, 4096, 65536, kDefaultBufferSize};

/// `text` padded with spaces to a whole record.
std::string padded(std::string_view text) {
  std::string record(text);
  record.resize(kRecordLength, ' ');
  return record;
}

std::string shown(std::string_view record, FileStatus status) {
  return visible(record) + " [" + visible(status.text()) + "]";
}

/// Every read of `file` up to and including the first that delivers no record, then the read
/// after it, each shown as record and status.
std::vector<std::string> readAll(TextRecordFile& file, Reader reader) {
  std::vector<std::string> reads;
  Record record;
  for (int guard = 0; guard < 100000; ++guard) {
    const FileStatus status = reader(file, record);
    EXPECT_EQ(status, file.status);
    reads.push_back(shown(record.view(), status));
    if (status != FileStatus::success() && status != FileStatus::escapeAtEnd()) {
      break;
    }
  }
  Record untouched(std::string_view("untouched"));
  reads.push_back(shown(untouched.view(), reader(file, untouched)));
  return reads;
}

/// A fake file holding `content`, open for input through a buffer of `bufferSize`; the system
/// delivers at most `chunkLimit` bytes a read (0: no limit) and, with `failAfter`, fails with
/// EIO once that many bytes have been read.
struct OpenSource {
  FakeSystem system;
  TextRecordFile file;

  OpenSource(std::string_view content, std::size_t bufferSize, std::size_t chunkLimit,
             std::optional<std::size_t> failAfter)
      : file(system, bufferSize) {
    system.addFile("IN.CBL", std::string(content));
    system.setReadChunkLimit(chunkLimit);
    if (failAfter) {
      system.plan(Fault{Call::Read, EIO, "IN.CBL", 1, failAfter});
    }
    file.name = "IN.CBL";
    EXPECT_EQ(openInput(file), FileStatus::success());
  }
};

/// The reads of a file holding `content`, read with `reader` through a buffer of `bufferSize`.
std::vector<std::string> readContent(std::string_view content, std::size_t bufferSize,
                                     Reader reader, std::size_t chunkLimit = 0,
                                     std::optional<std::size_t> failAfter = std::nullopt) {
  OpenSource source(content, bufferSize, chunkLimit, failAfter);
  return readAll(source.file, reader);
}

/// What `readAll` gives for records delivered as `records`, then end of file.
std::vector<std::string> expectedReads(const std::vector<std::string>& records,
                                       FileStatus last = FileStatus::endOfFile()) {
  std::vector<std::string> reads;
  for (const std::string_view record : records) {
    // A record ending in "|04" was delivered with the escape-at-end status.
    if (record.ends_with("|04")) {
      reads.push_back(
          shown(padded(record.substr(0, record.size() - 3)), FileStatus::escapeAtEnd()));
    } else {
      reads.push_back(shown(padded(record), FileStatus::success()));
    }
  }
  reads.push_back(shown(padded(""), last));
  reads.push_back(shown(padded("untouched"), FileStatus::readAfterEnd()));
  return reads;
}

struct ReadRow {
  std::string_view name;
  std::string input;
  std::vector<std::string> records;
};

const std::string k72 = repeat('7', 72);
const std::string k75 = repeat('5', 75);
const std::string k79 = repeat('9', 79);
const std::string k80 = repeat('8', 80);
const std::string k80b = repeat('b', 80);

const std::vector<ReadRow>& readRows() {
  static const std::vector<ReadRow> rows = {
      {"empty file gives end of file at once", "", {}},
      {"a file of only 0x1A gives end of file", "\x1A"s, {}},
      {"nothing after a leading 0x1A is read",
       "\x1A"
       "ABC\nDEF\n"s,
       {}},
      {"text without a line end is one record", "ABC", {"ABC"}},
      {"CR LF ends a line", "ABC\r\n", {"ABC"}},
      {"LF ends a line", "ABC\n", {"ABC"}},
      {"a lone CR at the end is dropped", "ABC\r", {"ABC"}},
      {"a CR inside a line is dropped", "A\rB\n", {"AB"}},
      {"runs of CR are dropped", "A\r\r\r\nB", {"A", "B"}},
      {"a file of one CR holds no record", "\r", {}},
      {"an empty LF line is a record of spaces", "\n", {""}},
      {"an empty CR LF line is a record of spaces", "\r\n", {""}},
      {"two empty lines", "\n\r\nX", {"", "", "X"}},
      {"80 characters take their CR LF", k80 + "\r\nX\n", {k80, "X"}},
      {"80 characters take their LF", k80 + "\nX", {k80, "X"}},
      {"80 characters then CR CR LF give a record of spaces", k80 + "\r\r\n", {k80, ""}},
      {"80 characters leave a lone CR", k80 + "\rX", {k80, "X"}},
      {"80 characters leave a 0x1A",
       k80 + "\x1A"
             "X\n",
       {k80}},
      {"80 characters leave CR then 0x1A",
       k80 + "\r\x1A"
             "X",
       {k80}},
      {"81 characters give two records", k80 + "Z\n", {k80, "Z"}},
      {"160 characters give two records and take the LF", k80 + k80b + "\nX", {k80, k80b, "X"}},
      {"161 characters give three records", k80 + k80b + "Q", {k80, k80b, "Q"}},
      {"200 characters give three records",
       repeat('x', 200) + "\r\n",
       {repeat('x', 80), repeat('x', 80), repeat('x', 40)}},
      {"a tab goes to the next stop", "XY\tZ", {"XY      Z"}},
      {"a leading tab gives 8 spaces", "\tA", {"        A"}},
      {"a tab at a stop gives a full 8 spaces", "ABCDEFGH\tI", {"ABCDEFGH        I"}},
      {"a tab after 72 characters fills the record", k72 + "\t", {k72}},
      {"a tab after 72 characters leaves the LF for the next read", k72 + "\t\n", {k72, ""}},
      {"a tab after 72 characters leaves CR LF for the next read", k72 + "\t\r\nB", {k72, "", "B"}},
      {"a tab after 72 characters leaves the next character", k72 + "\tB\n", {k72, "B"}},
      {"a tab after 75 characters fills the record", k75 + "\tB", {k75, "B"}},
      {"a tab after 71 characters goes to column 73",
       repeat('1', 71) + "\tB",
       {repeat('1', 71) + " B"}},
      {"nine tabs reach 72, the tenth fills the record", repeat('\t', 10) + "\n", {"", ""}},
      {"eleven tabs make a second record", repeat('\t', 11), {"", ""}},
      {"a tab as the 81st byte begins the next record", k80 + "\tZ", {k80, "        Z"}},
      {"NUL LF stores an LF", "A\0\nB\n"s, {"A\nB"}},
      {"NUL CR stores a CR", "\0\rB\r\n"s, {"\rB"}},
      {"NUL TAB stores a TAB", "\0\t"s, {"\t"}},
      {"NUL NUL stores a NUL", "\0\0X"s, {"\0X"s}},
      {"NUL 0x1A stores the 0x1A and reading goes on",
       "\0\x1A"
       "B\n"s,
       {"\x1A"
        "B"}},
      {"NUL as the last byte gives 04", "ABC\0"s, {"ABC|04"}},
      {"a file of one NUL gives 04 and spaces", "\0"s, {"|04"}},
      {"an escaped byte filling the record takes the LF", k79 + "\0\n\nX"s, {k79 + "\n", "X"}},
      {"an escaped byte filling the record takes CR LF", k79 + "\0\t\r\nX"s, {k79 + "\t", "X"}},
      {"a form feed is an ordinary character", "A\fB\n", {"A\fB"}},
      {"other control bytes are ordinary",
       "\x01\x08\x0B\x0E\x19\x1B\x1F\x7F\n",
       {"\x01\x08\x0B\x0E\x19\x1B\x1F\x7F"}},
      {"bytes above 0x7F are ordinary", "\x80\xFF\xA0\n", {"\x80\xFF\xA0"}},
      {"nothing after a 0x1A is read",
       "ABC\x1A"
       "DEF\nGHI\n",
       {"ABC"}},
      {"0x1A after a line end",
       "ABC\n\x1A"
       "DEF\n",
       {"ABC"}},
      {"0x1A after a CR",
       "ABC\r\x1A"
       "DEF",
       {"ABC"}},
      {"spaces are kept as characters", "  A  \n", {"  A"}},
  };
  return rows;
}

TEST(ReadRecord, FollowsTheRecordRules) {
  for (const ReadRow& row : readRows()) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> expected = expectedReads(row.records);
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      EXPECT_EQ(readContent(row.input, bufferSize, readRecord), expected);
      EXPECT_EQ(readContent(row.input, bufferSize, readRecordScalar), expected);
    }
    SCOPED_TRACE("reads of 1 and 3 bytes");
    EXPECT_EQ(readContent(row.input, 4096, readRecord, 1), expected);
    EXPECT_EQ(readContent(row.input, 4096, readRecord, 3), expected);
  }
}

TEST(ReadRecord, FileWithoutLineEndsReadsAsFullRecordsWithBoundedBuffer) {
  // A megabyte with no line end: 80-character records, through a buffer that never grows.
  std::string content;
  for (std::size_t i = 0; i < 1024 * 1024; ++i) {
    content += static_cast<char>('A' + i % 26);
  }
  FakeSystem system;
  system.addFile("BIG", content);
  TextRecordFile file(system, 4096);
  file.name = "BIG";
  ASSERT_EQ(openInput(file), FileStatus::success());
  Record record;
  std::size_t offset = 0;
  while (readRecord(file, record) == FileStatus::success()) {
    ASSERT_EQ(record.view(), padded(std::string_view(content).substr(offset, kRecordLength)));
    offset += kRecordLength;
  }
  EXPECT_EQ(file.status, FileStatus::endOfFile());
  EXPECT_EQ(offset, (content.size() + kRecordLength - 1) / kRecordLength * kRecordLength);
}

TEST(ReadRecord, WrongStateLeavesRecordAsItWas) {
  FakeSystem system;
  system.addFile("IN", "ABC\n");
  system.addFile("OUT", "");
  TextRecordFile file(system, 64);
  const Record before(std::string_view("before"));
  Record record = before;

  file.name = "IN";
  EXPECT_EQ(readRecord(file, record), FileStatus::notOpenForInput());
  EXPECT_EQ(readRecordScalar(file, record), FileStatus::notOpenForInput());
  EXPECT_EQ(record, before);

  file.name = "OUT";
  ASSERT_EQ(openOutput(file), FileStatus::success());
  EXPECT_EQ(readRecord(file, record), FileStatus::notOpenForInput());
  EXPECT_EQ(file.status, FileStatus::notOpenForInput());
  EXPECT_EQ(record, before);
}

struct FailureRow {
  std::string_view name;
  std::string input;
  std::size_t failAfter;
  std::vector<std::string> records;
};

TEST(ReadRecord, ReadFailureEndsTheFileWithError24) {
  const std::vector<FailureRow> rows = {
      {"failure on the first read", "ABC\n", 0, {}},
      {"failure inside the second line", "AAAA\nBBBB\nCCCC\n", 7, {"AAAA"}},
      {"failure right after a line end", "AAAA\nBBBB\n", 5, {"AAAA"}},
      {"failure inside a line without end", "AAAA", 2, {}},
      {"failure after a NUL", "AB\0C\n"s, 3, {}},
      {"failure while looking past a full record", k80 + "\r\nX\n", 80, {k80}},
      {"failure after the CR past a full record", k80 + "\r\nX\n", 81, {k80}},
      {"failure after a 0x1A is never met",
       "AB\x1A"
       "CD\n",
       3,
       {"AB"}},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    const bool reachesFailure = row.input.find('\x1A') == std::string::npos;
    const std::vector<std::string> expected = expectedReads(
        row.records, reachesFailure ? FileStatus::systemError(24) : FileStatus::endOfFile());
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      std::vector<std::string> fast =
          readContent(row.input, bufferSize, readRecord, 0, row.failAfter);
      std::vector<std::string> scalar =
          readContent(row.input, bufferSize, readRecordScalar, 0, row.failAfter);
      // The record area after a failure holds whatever was read; only its status counts.
      if (reachesFailure) {
        for (std::vector<std::string>* reads : {&fast, &scalar}) {
          ASSERT_GE(reads->size(), 2U);
          std::string& failed = (*reads)[reads->size() - 2];
          EXPECT_TRUE(failed.ends_with(" [9\\x18]")) << failed;
          failed = expected[expected.size() - 2];
        }
      }
      EXPECT_EQ(fast, expected);
      EXPECT_EQ(scalar, expected);
    }
  }
}

TEST(ReadRecord, ReadFailureSetsAtEnd) {
  FakeSystem system;
  system.addFile("IN", "ABC\nDEF\n");
  system.plan(Fault{Call::Read, EIO, "IN", 1, 4});
  TextRecordFile file(system, 2);
  file.name = "IN";
  ASSERT_EQ(openInput(file), FileStatus::success());
  Record record;
  EXPECT_EQ(readRecord(file, record), FileStatus::success());
  EXPECT_FALSE(file.atEnd);
  EXPECT_EQ(readRecord(file, record), FileStatus::systemError(24));
  EXPECT_TRUE(file.atEnd);
  EXPECT_EQ(readRecord(file, record), FileStatus::readAfterEnd());
  EXPECT_EQ(closeFile(file), FileStatus::success());
}

/// Random file contents made mostly of the bytes and line lengths the rules treat specially.
std::string randomContent(std::mt19937& random) {
  static constexpr std::array<std::size_t, 16> kRunLengths = {0,  1,  2,  7,  8,   71,  72,  73,
                                                              79, 80, 81, 82, 159, 160, 161, 3};
  static constexpr std::string_view kSpecials = "\n\r\t\0\x1A \f\xFF"sv;
  std::string content;
  const auto pieces = std::uniform_int_distribution<int>(0, 12)(random);
  for (int piece = 0; piece < pieces; ++piece) {
    const std::size_t run = kRunLengths[random() % kRunLengths.size()];
    for (std::size_t i = 0; i < run; ++i) {
      content += static_cast<char>('a' + random() % 26);
    }
    const auto specials = random() % 4;
    for (std::size_t i = 0; i < specials; ++i) {
      // 0x1A ends every file it is in, so it is kept rare to let the rest be exercised.
      char special = kSpecials[random() % kSpecials.size()];
      if (special == '\x1A' && random() % 4 != 0) {
        special = '\n';
      }
      content += special;
    }
  }
  return content;
}

/// The sample-th random file: mostly `randomContent`, and every fifth one any bytes at all, none
/// of them favoured.
std::string randomSample(std::mt19937& random, int sample) {
  std::string content = randomContent(random);
  if (sample % 5 == 0) {
    content.resize(random() % 400);
    for (char& c : content) {
      c = static_cast<char>(random() % 256);
    }
  }
  return content;
}

TEST(ReadRecord, FastReaderMatchesScalarReaderOnRandomFiles) {
  std::mt19937 random(20240611);
  for (int sample = 0; sample < 3000; ++sample) {
    const std::string content = randomSample(random, sample);
    SCOPED_TRACE(visible(content));
    const std::vector<std::string> reference = readContent(content, 1, readRecordScalar);
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      ASSERT_EQ(readContent(content, bufferSize, readRecord), reference);
    }
    ASSERT_EQ(readContent(content, 4096, readRecordScalar), reference);
    ASSERT_EQ(readContent(content, 4096, readRecord, 5), reference);
  }
}

TEST(ReadRecord, FastReaderMatchesScalarReaderWhenReadsFail) {
  std::mt19937 random(7);
  for (int sample = 0; sample < 500; ++sample) {
    const std::string content = randomContent(random);
    const std::size_t failAfter = content.empty() ? 0 : random() % (content.size() + 1);
    SCOPED_TRACE(visible(content) + " failing after " + std::to_string(failAfter));
    const std::vector<std::string> reference =
        readContent(content, 1, readRecordScalar, 0, failAfter);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      ASSERT_EQ(readContent(content, bufferSize, readRecord, 0, failAfter), reference);
    }
  }
}

TEST(FindSpecialByte, MatchesByteByByteSearchAtEveryOffset) {
  std::mt19937 random(99);
  static constexpr std::string_view kBytes = "abc \xFF\x80\x0B\x19\x1B\n\r\t\0\x1A"sv;
  for (int sample = 0; sample < 2000; ++sample) {
    std::string data(random() % 100, 'a');
    for (char& c : data) {
      // Mostly ordinary bytes, so that the special one falls anywhere in a 16-byte block.
      c = random() % 8 == 0 ? kBytes[random() % kBytes.size()]
                            : static_cast<char>(random() % 26 + 'A');
    }
    const std::size_t offset = data.empty() ? 0 : random() % data.size();
    const std::string_view view = std::string_view(data).substr(offset);
    std::size_t expected = view.size();
    for (std::size_t i = 0; i < view.size(); ++i) {
      const char c = view[i];
      if (c == '\n' || c == '\r' || c == '\t' || c == '\0' || c == '\x1A') {
        expected = i;
        break;
      }
    }
    ASSERT_EQ(findSpecialByte(view.data(), view.size()), expected) << visible(view);
  }
}

// The fast paths of the analysis: simple lines taken straight from the buffer, one by one or
// all at once, and every other record through readRecord. Both must read as readRecord alone.
FileStatus readTakingSimpleLine(TextRecordFile& file, Record& record) {
  if (const std::optional<std::string_view> line = takeSimpleLine(file)) {
    EXPECT_LE(line->size(), kRecordLength);
    EXPECT_EQ(file.status, FileStatus::success());
    record = Record(*line);
    return file.status;
  }
  return readRecord(file, record);
}

/// The reads of `content` when every run of simple lines is taken with takeSimpleLines, shown
/// as `readAll` shows them; `taken` counts the lines that came that way.
std::vector<std::string> readTakingSimpleLines(std::string_view content, std::size_t bufferSize,
                                               std::size_t chunkLimit, std::size_t* taken,
                                               std::optional<std::size_t> failAfter = {}) {
  OpenSource source(content, bufferSize, chunkLimit, failAfter);
  TextRecordFile& file = source.file;
  std::vector<std::string> reads;
  Record record;
  for (int guard = 0; guard < 100000; ++guard) {
    takeSimpleLines(file, [&](std::string_view line) {
      EXPECT_LE(line.size(), kRecordLength);
      reads.push_back(shown(padded(line), FileStatus::success()));
      ++*taken;
    });
    const FileStatus status = readRecord(file, record);
    reads.push_back(shown(record.view(), status));
    if (status != FileStatus::success() && status != FileStatus::escapeAtEnd()) {
      break;
    }
  }
  Record untouched(std::string_view("untouched"));
  takeSimpleLines(file, [&](std::string_view) { ADD_FAILURE() << "a line after the end"; });
  reads.push_back(shown(untouched.view(), readRecord(file, untouched)));
  return reads;
}

TEST(TakeSimpleLine, ReadsAsReadRecordByTheRecordRules) {
  std::size_t taken = 0;
  for (const ReadRow& row : readRows()) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> expected = expectedReads(row.records);
    for (const std::size_t bufferSize : kBufferSizes) {
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        EXPECT_EQ(readContent(row.input, bufferSize, readTakingSimpleLine, chunkLimit), expected);
        EXPECT_EQ(readTakingSimpleLines(row.input, bufferSize, chunkLimit, &taken), expected);
      }
    }
  }
  EXPECT_GT(taken, 50U);  // the fast path was taken, not only declined
}

struct SimpleRow {
  std::string_view name;
  std::string input;
  std::optional<std::string> line;  // empty: not simple
  std::string_view rest;            // what the next read begins with
};

TEST(TakeSimpleLine, TakesOnlySimpleLines) {
  const std::vector<SimpleRow> rows = {
      {"a line with LF", "ABC\nD", "ABC", "D"},
      {"a line with CR LF", "ABC\r\nD", "ABC", "D"},
      {"an empty line", "\nD", "", "D"},
      {"an empty CR LF line", "\r\nD", "", "D"},
      {"80 bytes with LF", k80 + "\nD", k80, "D"},
      {"80 bytes with CR LF", k80 + "\r\nD", k80, "D"},
      {"a form feed and other control bytes are ordinary", "A\f\x01\x19\x1B\x80\nD",
       "A\f\x01\x19\x1B\x80", "D"},
      {"81 bytes", k80 + "Z\n", std::nullopt, "8"},
      {"80 bytes then a lone CR", k80 + "\rX\n", std::nullopt, "8"},
      {"a lone CR inside", "A\rB\n", std::nullopt, "A"},
      {"CR CR LF", "A\r\r\n", std::nullopt, "A"},
      {"a tab", "A\tB\n", std::nullopt, "A"},
      {"a NUL", "A\0B\n"s, std::nullopt, "A"},
      {"a 0x1A stays unread", "A\x1A\n", std::nullopt, "A"},
      {"no line end", "ABC", std::nullopt, "A"},
      {"a CR at the end of the data", "ABC\r", std::nullopt, "A"},
      {"an empty file", "", std::nullopt, ""},
  };
  for (const SimpleRow& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.addFile("IN", row.input);
    TextRecordFile file(system, 4096);
    file.name = "IN";
    ASSERT_EQ(openInput(file), FileStatus::success());
    EXPECT_EQ(takeSimpleLine(file), std::nullopt);  // nothing is read before readRecord
    Record first;
    // The first read fills the buffer; read the whole row again through a second file after it.
    static_cast<void>(readRecord(file, first));
    EXPECT_EQ(closeFile(file), FileStatus::success());
    system.addFile("IN2", "\n" + row.input);
    file.name = "IN2";
    ASSERT_EQ(openInput(file), FileStatus::success());
    ASSERT_EQ(readRecord(file, first), FileStatus::success());
    const std::optional<std::string_view> line = takeSimpleLine(file);
    ASSERT_EQ(line.has_value(), row.line.has_value());
    if (line) {
      EXPECT_EQ(std::string(*line), *row.line);
    }
    Record next;
    const FileStatus status = readRecord(file, next);
    if (row.rest.empty()) {
      EXPECT_EQ(status, FileStatus::endOfFile());
    } else {
      EXPECT_EQ(next.view().substr(0, 1), row.rest);
    }
  }
}

TEST(TakeSimpleLine, NothingInTheWrongState) {
  FakeSystem system;
  system.addFile("IN", "ABC\nDEF\n");
  TextRecordFile file(system, 64);
  file.name = "IN";
  EXPECT_EQ(takeSimpleLine(file), std::nullopt);
  ASSERT_EQ(openInput(file), FileStatus::success());
  Record record;
  ASSERT_EQ(readRecord(file, record), FileStatus::success());
  ASSERT_EQ(takeSimpleLine(file), std::optional<std::string_view>("DEF"));
  EXPECT_EQ(takeSimpleLine(file), std::nullopt);
  ASSERT_EQ(readRecord(file, record), FileStatus::endOfFile());
  EXPECT_EQ(takeSimpleLine(file), std::nullopt);
  EXPECT_EQ(readRecord(file, record), FileStatus::readAfterEnd());
}

TEST(TakeSimpleLine, MatchesScalarReaderOnRandomFiles) {
  std::mt19937 random(20261222);
  std::size_t taken = 0;
  for (int sample = 0; sample < 1500; ++sample) {
    const std::string content = randomSample(random, sample);
    SCOPED_TRACE(visible(content));
    const std::vector<std::string> reference = readContent(content, 1, readRecordScalar);
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{5}, std::size_t{97}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        ASSERT_EQ(readContent(content, bufferSize, readTakingSimpleLine, chunkLimit), reference);
        ASSERT_EQ(readTakingSimpleLines(content, bufferSize, chunkLimit, &taken), reference);
      }
    }
  }
  EXPECT_GT(taken, 5000U);
}

TEST(TakeSimpleLine, MatchesScalarReaderWhenReadsFail) {
  std::mt19937 random(77);
  std::size_t taken = 0;
  for (int sample = 0; sample < 500; ++sample) {
    const std::string content = randomContent(random);
    const std::size_t failAfter = content.empty() ? 0 : random() % (content.size() + 1);
    SCOPED_TRACE(visible(content) + " failing after " + std::to_string(failAfter));
    const std::vector<std::string> reference =
        readContent(content, 1, readRecordScalar, 0, failAfter);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      ASSERT_EQ(readContent(content, bufferSize, readTakingSimpleLine, 0, failAfter), reference);
      ASSERT_EQ(readTakingSimpleLines(content, bufferSize, 0, &taken, failAfter), reference);
    }
  }
}

// Long runs of short lines cross many 64-byte blocks and buffer ends at every offset.
TEST(TakeSimpleLine, ManyShortLinesAcrossBlocksAndBufferEnds) {
  std::mt19937 random(5150);
  static constexpr std::array<std::string_view, 6> kEnds = {"\n",   "\r\n", "\n",
                                                            "\r\n", "\t\n", "\r"};
  for (int sample = 0; sample < 60; ++sample) {
    std::string content;
    while (content.size() < 3000) {
      content.append(random() % 82, static_cast<char>('A' + random() % 26));
      content += kEnds[random() % (sample % 3 == 0 ? kEnds.size() : 4)];
    }
    SCOPED_TRACE("sample " + std::to_string(sample));
    const std::vector<std::string> reference = readContent(content, 1, readRecordScalar);
    for (const std::size_t bufferSize :
         {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{200}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      std::size_t taken = 0;
      ASSERT_EQ(readTakingSimpleLines(content, bufferSize, 0, &taken), reference);
      EXPECT_GT(taken, 0U);
    }
  }
}

// Every read lands its bytes at the offset within 64 bytes of memory that they have in the file,
// which is where the kernel copies them fastest: after a peeked CR is kept, after short reads,
// and when the file is opened again.
TEST(ReadRecord, ReadsLandAtTheirFileOffsetWithin64Bytes) {
  std::mt19937 random(6464);
  std::string crLf;
  while (crLf.size() < 5000) {
    crLf.append(random() % 82, 'C');
    crLf += "\r\n";
  }
  std::string plain;
  for (int line = 0; line < 500; ++line) {
    plain += "SHORT LINE\n";
  }
  struct Case {
    const char* name;
    const std::string& content;
    std::size_t bufferSize;
    std::size_t chunkLimit;
  };
  for (const Case& c : {Case{"CR LF across buffer ends", crLf, 65, 0},
                        Case{"CR LF, one-byte buffer", crLf, 1, 0},
                        Case{"short reads", plain, 4096, 37},
                        Case{"short reads, CR LF", crLf, 100, 23}}) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFile("IN.CBL", c.content);
    system.setReadChunkLimit(c.chunkLimit);
    TextRecordFile file(system, c.bufferSize);
    for (int open = 0; open < 2; ++open) {
      file.name = "IN.CBL";
      ASSERT_EQ(openInput(file), FileStatus::success());
      Record record;
      while (readRecord(file, record).isSuccess()) {
      }
      closeFile(file);
    }
    bool unevenOffsets = false;
    for (const FakeSystem::ReadPlace& place : system.readPlaces()) {
      EXPECT_EQ((place.address - place.offset) % 64, 0U) << "offset " << place.offset;
      unevenOffsets = unevenOffsets || place.offset % 64 != 0;
    }
    EXPECT_TRUE(unevenOffsets);  // the case reached reads that do not begin on a 64-byte step
  }
}

TEST(ByteBlocks, VectorTestsMatchTheByteByByteOnes) {
  std::mt19937 random(1234);
  static constexpr std::string_view kBytes = "abc .\xFF\x80\x7F\x0B\x0C\x19\x1A\x1B\n\r\t\0"sv;
  std::array<char, kBlockSize> block{};
  for (int sample = 0; sample < 5000; ++sample) {
    for (char& c : block) {
      c = sample % 2 == 0 ? kBytes[random() % kBytes.size()] : static_cast<char>(random() % 256);
    }
    SCOPED_TRACE(visible(std::string_view(block.data(), block.size())));
    ASSERT_EQ(lowBytes(block.data()), portable::lowBytes(block.data()));
    ASSERT_EQ(spaces(block.data()), portable::spaces(block.data()));
    ASSERT_EQ(separators(block.data()), portable::separators(block.data()));
  }
  std::array<char, 4 * kBlockSize> chunk{};
  for (int sample = 0; sample < 1000; ++sample) {
    for (char& c : chunk) {
      c = kBytes[random() % kBytes.size()];
    }
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      if (static_cast<unsigned char>(chunk[i]) <= 0x1A) {
        expected |= std::uint64_t{1} << i;
      }
    }
    ASSERT_EQ(lowBytes64(chunk.data()), expected);
#if defined(__SSE2__)
    if (__builtin_cpu_supports("avx2") != 0) {
      ASSERT_EQ(Avx2Marks::low64(chunk.data()), expected);
    }
#endif
  }
}

// The reads as written against the runs the fast reader takes in one go: tabs at every column
// and past the last stop, escapes in long runs and cut by the buffer's end, between plain bytes.
TEST(ReadRecord, RunsOfTabsAndEscapesMatchTheScalarReader) {
  std::mt19937 random(1729);
  for (int sample = 0; sample < 1500; ++sample) {
    std::string content;
    const std::size_t pieces = random() % 12;
    for (std::size_t n = 0; n < pieces; ++n) {
      const std::size_t run = random() % 25;
      switch (random() % 6) {
        case 0:
        case 1:
          content.append(run, '\t');
          break;
        case 2:
          for (std::size_t i = 0; i < run; ++i) {
            content += '\0';
            content += "\0\t\n\x1A\rA "[random() % 7];
          }
          break;
        case 3:
          content.append(run % 9, static_cast<char>('A' + random() % 26));
          break;
        case 4:
          content += random() % 2 == 0 ? "\n" : "\r\n";
          break;
        default:
          content.append(run * 8, random() % 2 == 0 ? '\0' : '\t');
          break;
      }
    }
    if (random() % 5 == 0) {
      content += '\0';  // an escape at the end of the file
    }
    SCOPED_TRACE(visible(content));
    const std::vector<std::string> reference = readContent(content, 1, readRecordScalar);
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{3}, std::size_t{100}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        ASSERT_EQ(readContent(content, bufferSize, readRecord, chunkLimit), reference);
      }
    }
  }
}

struct WriteRow {
  std::string_view name;
  std::string record;
  std::string bytes;
};

TEST(WriteRecord, WritesTextWithoutTrailingSpacesAndEscapedControls) {
  std::string eightyControls;
  std::string eightyEscaped;
  for (int i = 0; i < 80; ++i) {
    eightyControls += static_cast<char>(i % 32);
    eightyEscaped += '\0';
    eightyEscaped += static_cast<char>(i % 32);
  }
  const std::vector<WriteRow> rows = {
      {"a record of spaces is an empty line", "", "\r\n"},
      {"trailing spaces are dropped", "X", "X\r\n"},
      {"leading and inner spaces stay", "  A  B", "  A  B\r\n"},
      {"a full record is 82 bytes", k80, k80 + "\r\n"},
      {"a form feed is escaped with a NUL", "ABCD\fEFG", "ABCD\0\fEFG\r\n"s},
      {"NUL, TAB, CR, LF and 0x1F are escaped", "\0\t\r\n\x1F"s, "\0\0\0\t\0\r\0\n\0\x1F\r\n"s},
      {"0x1A is escaped", "A\x1A", "A\0\x1A\r\n"s},
      {"0x7F and bytes above it are not escaped", "\x7F\x80\xFF", "\x7F\x80\xFF\r\n"},
      {"a record of control bytes doubles", eightyControls, eightyEscaped + "\r\n"},
  };
  for (const WriteRow& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    TextRecordFile file(system);
    file.name = "OUT.LTY";
    ASSERT_EQ(openOutput(file), FileStatus::success());
    Record record;
    record.put(1, row.record);
    EXPECT_EQ(writeRecord(file, record), FileStatus::success());
    EXPECT_EQ(closeFile(file), FileStatus::success());
    EXPECT_EQ(visible(system.content("OUT.LTY")), visible(row.bytes));
  }
}

/// Counts the calls the text record file makes and can store nothing on a chosen write.
class CountingSystem : public FakeSystem {
 public:
  platform::Result writeFile(int fd, const char* data, std::size_t size) override {
    ++writes;
    if (writes == zeroWrite) {
      return platform::Result{0, 0};
    }
    return FakeSystem::writeFile(fd, data, size);
  }
  platform::Result truncateFile(int fd, std::int64_t length) override {
    truncations.push_back(length);
    return FakeSystem::truncateFile(fd, length);
  }

  int writes = 0;
  int zeroWrite = 0;
  std::vector<std::int64_t> truncations;
};

TEST(WriteRecord, IssuesOneWritePerRecord) {
  CountingSystem system;
  TextRecordFile file(system);
  file.name = "OUT";
  ASSERT_EQ(openOutput(file), FileStatus::success());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(writeRecord(file, Record(std::string_view("LINE"))), FileStatus::success());
    EXPECT_EQ(system.writes, i + 1);
    EXPECT_EQ(system.content("OUT").size(), 6U * static_cast<std::size_t>(i + 1));
  }
  EXPECT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.truncations, (std::vector<std::int64_t>{0, 18}));
}

TEST(WriteRecord, NotOpenForOutputGives48) {
  FakeSystem system;
  system.addFile("IN", "X\n");
  TextRecordFile file(system);
  file.name = "IN";
  EXPECT_EQ(writeRecord(file, Record()), FileStatus::notOpenForOutput());
  ASSERT_EQ(openInput(file), FileStatus::success());
  EXPECT_EQ(writeRecord(file, Record()), FileStatus::notOpenForOutput());
  EXPECT_EQ(file.status, FileStatus::notOpenForOutput());
  EXPECT_EQ(system.content("IN"), "X\n");
}

struct WriteFaultRow {
  std::string_view name;
  Fault fault;
  std::size_t failingRecord;  // 1-based
  FileStatus status;
  std::string_view contentAfter;
};

TEST(WriteRecord, FailedWritesGiveTheirErrorNumbers) {
  const std::vector<WriteFaultRow> rows = {
      {"no space on the second write",
       {Call::Write, ENOSPC, "", 2},
       2,
       FileStatus::systemError(7),
       "AAAA\r\n"},
      {"short write, then no space",
       {Call::Write, ENOSPC, "", 1, 8},
       2,
       FileStatus::systemError(7),
       "AAAA\r\nBB"},
      {"quota exceeded", {Call::Write, EDQUOT, "", 1}, 1, FileStatus::systemError(7), ""},
      {"file too large",
       {Call::Write, EFBIG, "", 3},
       3,
       FileStatus::systemError(7),
       "AAAA\r\nBBBB\r\n"},
      {"I/O error", {Call::Write, EIO, "", 2}, 2, FileStatus::systemError(24), "AAAA\r\n"},
  };
  for (const WriteFaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.plan(row.fault);
    TextRecordFile file(system);
    file.name = "R.LTY";
    ASSERT_EQ(openOutput(file), FileStatus::success());
    const std::array<std::string_view, 3> texts = {"AAAA", "BBBB", "CCCC"};
    for (std::size_t i = 0; i < row.failingRecord; ++i) {
      const FileStatus status = writeRecord(file, Record(texts[i]));
      EXPECT_EQ(status, i + 1 == row.failingRecord ? row.status : FileStatus::success());
    }
    EXPECT_EQ(file.status, row.status);
    static_cast<void>(closeFile(file));
    EXPECT_EQ(file.mode, FileMode::Closed);
    EXPECT_EQ(visible(system.content("R.LTY")), visible(row.contentAfter));
  }
}

TEST(WriteRecord, WriteStoringNothingGives7) {
  CountingSystem system;
  system.zeroWrite = 2;
  TextRecordFile file(system);
  file.name = "R";
  ASSERT_EQ(openOutput(file), FileStatus::success());
  EXPECT_EQ(writeRecord(file, Record(std::string_view("A"))), FileStatus::success());
  EXPECT_EQ(writeRecord(file, Record(std::string_view("B"))), FileStatus::systemError(7));
}

TEST(WriteRecord, EveryRecordReadsBackIdentical) {
  std::mt19937 random(4242);
  static constexpr std::string_view kBytes = "ab \t\n\r\0\x1A\f\x1F\xFF\x80"sv;
  std::vector<Record> records(400);
  for (Record& record : records) {
    const std::size_t length = random() % 81;
    for (std::size_t i = 0; i < length; ++i) {
      record[i] = kBytes[random() % kBytes.size()];
    }
  }
  FakeSystem system;
  TextRecordFile output(system);
  output.name = "TRIP";
  ASSERT_EQ(openOutput(output), FileStatus::success());
  for (const Record& record : records) {
    ASSERT_EQ(writeRecord(output, record), FileStatus::success());
  }
  ASSERT_EQ(closeFile(output), FileStatus::success());

  for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE("buffer " + std::to_string(bufferSize));
    TextRecordFile input(system, bufferSize);
    input.name = "TRIP";
    ASSERT_EQ(openInput(input), FileStatus::success());
    Record back;
    for (const Record& record : records) {
      ASSERT_EQ(readRecord(input, back), FileStatus::success());
      ASSERT_EQ(visible(back.view()), visible(record.view()));
    }
    EXPECT_EQ(readRecord(input, back), FileStatus::endOfFile());
  }
}

struct OpenRow {
  std::string_view name;
  Fault fault;
  FileStatus status;
};

TEST(OpenInput, FailuresLeaveTheFileClosed) {
  const Fault none{Call::PathInfo, 0, "unused"};
  const std::vector<OpenRow> rows = {
      {"too many files", {Call::OpenForReading, EMFILE}, FileStatus::systemError(14)},
      {"too many files in the system", {Call::OpenForReading, ENFILE}, FileStatus::systemError(14)},
      {"permission denied", {Call::OpenForReading, EACCES}, FileStatus::systemError(21)},
      {"name too long", {Call::OpenForReading, ENAMETOOLONG}, FileStatus::systemError(4)},
      {"not a directory on the way", {Call::OpenForReading, ENOTDIR}, FileStatus::systemError(9)},
      {"device not ready", {Call::OpenForReading, ENXIO}, FileStatus::systemError(33)},
      {"other error", {Call::OpenForReading, EIO}, FileStatus::systemError(24)},
      {"does not exist", {Call::OpenForReading, ENOENT}, FileStatus::notFound()},
      {"status unknown", {Call::FileInfo, EIO}, FileStatus::systemError(24)},
      {"lock conflict", {Call::Lock, EWOULDBLOCK}, FileStatus::systemError(65)},
      {"lock fails otherwise", {Call::Lock, EBADF}, FileStatus::systemError(24)},
      {"no locks available", {Call::Lock, ENOLCK}, FileStatus::success()},
      {"locks not supported", {Call::Lock, EOPNOTSUPP}, FileStatus::success()},
      {"locks not supported here", {Call::Lock, EINVAL}, FileStatus::success()},
      {"no fault", none, FileStatus::success()},
  };
  for (const OpenRow& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.addFile("SRC.CBL", "A\n");
    system.plan(row.fault);
    TextRecordFile file(system);
    file.name = "SRC.CBL";
    EXPECT_EQ(openInput(file), row.status);
    EXPECT_EQ(file.status, row.status);
    if (row.status.isSuccess()) {
      EXPECT_EQ(file.mode, FileMode::Input);
      EXPECT_EQ(system.openDescriptors(), 1U);
      Record record;
      EXPECT_EQ(readRecord(file, record), FileStatus::success());
      EXPECT_EQ(record.trimmedRight(), "A");
    } else {
      EXPECT_EQ(file.mode, FileMode::Closed);
      EXPECT_EQ(system.openDescriptors(), 0U);
    }
  }
}

TEST(OpenInput, StatesAndFileKinds) {
  FakeSystem system;
  system.addFile("A.CBL", "A\n");
  system.addDirectory("DIR");
  system.addSpecial("FIFO");
  system.addFile("HELD.CBL", "H\n");
  system.lockByOtherProcess("HELD.CBL", true);
  system.addFile("READ.CBL", "R\n");
  system.lockByOtherProcess("READ.CBL", false);
  TextRecordFile file(system);

  file.name = "MISSING.CBL";
  EXPECT_EQ(openInput(file), FileStatus::notFound());
  EXPECT_EQ(file.mode, FileMode::Closed);
  file.name = "DIR";
  EXPECT_EQ(openInput(file), FileStatus::systemError(21));
  file.name = "FIFO";
  EXPECT_EQ(openInput(file), FileStatus::systemError(21));
  file.name = "HELD.CBL";
  EXPECT_EQ(openInput(file), FileStatus::systemError(65));
  EXPECT_EQ(file.status.text(), "9A");
  EXPECT_EQ(system.openDescriptors(), 0U);

  file.name = "READ.CBL";  // others reading it do not stop a reader
  ASSERT_EQ(openInput(file), FileStatus::success());
  EXPECT_EQ(openInput(file), FileStatus::alreadyOpen());
  EXPECT_EQ(file.mode, FileMode::Input);
  EXPECT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.openDescriptors(), 0U);
}

TEST(OpenInput, ReusedFileStartsAfresh) {
  // The first file stops at a 0x1A with bytes left in the buffer, the second is read in full.
  FakeSystem system;
  system.addFile("ONE",
                 "A\x1A"
                 "LEFT\n");
  system.addFile("TWO", "B\nC");
  for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{4096}}) {
    TextRecordFile file(system, bufferSize);
    Record record;
    file.name = "ONE";
    ASSERT_EQ(openInput(file), FileStatus::success());
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(readRecord(file, record), FileStatus::endOfFile());
    EXPECT_TRUE(file.atEnd);
    ASSERT_EQ(closeFile(file), FileStatus::success());
    file.name = "TWO";
    ASSERT_EQ(openInput(file), FileStatus::success());
    EXPECT_FALSE(file.atEnd);
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(record.trimmedRight(), "B");
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(record.trimmedRight(), "C");
    EXPECT_EQ(readRecord(file, record), FileStatus::endOfFile());
    ASSERT_EQ(closeFile(file), FileStatus::success());
  }
}

TEST(OpenOutput, FailuresLeaveAnExistingFileUntouched) {
  const std::vector<OpenRow> rows = {
      {"too many files", {Call::OpenForWriting, EMFILE}, FileStatus::systemError(14)},
      {"read-only file system", {Call::OpenForWriting, EROFS}, FileStatus::systemError(30)},
      {"permission denied", {Call::OpenForWriting, EACCES}, FileStatus::systemError(21)},
      {"operation not permitted", {Call::OpenForWriting, EPERM}, FileStatus::systemError(21)},
      {"no space for an entry", {Call::OpenForWriting, ENOSPC}, FileStatus::systemError(7)},
      {"no device", {Call::OpenForWriting, ENODEV}, FileStatus::systemError(33)},
      {"executable in use", {Call::OpenForWriting, ETXTBSY}, FileStatus::systemError(65)},
      {"lock conflict", {Call::Lock, EWOULDBLOCK}, FileStatus::systemError(65)},
      {"status unknown", {Call::FileInfo, EIO}, FileStatus::systemError(24)},
      {"emptying fails", {Call::Truncate, EIO}, FileStatus::systemError(24)},
  };
  for (const OpenRow& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.addFile("R.LTY", "OLD\r\n");
    system.plan(row.fault);
    TextRecordFile file(system);
    file.name = "R.LTY";
    EXPECT_EQ(openOutput(file), row.status);
    EXPECT_EQ(file.mode, FileMode::Closed);
    EXPECT_EQ(system.openDescriptors(), 0U);
    EXPECT_EQ(system.content("R.LTY"), "OLD\r\n");
  }
}

TEST(OpenOutput, CreatesEmptiesOrRefuses) {
  FakeSystem system;
  system.addFile("OLD.LTY", "OLD CONTENT\r\n");
  system.addFile("RO.LTY", "KEEP\r\n", false);
  system.addFile("HELD.LTY", "HELD\r\n");
  system.lockByOtherProcess("HELD.LTY", false);
  system.addDirectory("DIR");
  system.addSpecial("FIFO");
  TextRecordFile file(system);

  file.name = "NODIR/R.LTY";
  EXPECT_EQ(openOutput(file), FileStatus::systemError(9));
  EXPECT_FALSE(system.exists("NODIR/R.LTY"));
  file.name = "RO.LTY";
  EXPECT_EQ(openOutput(file), FileStatus::systemError(21));
  EXPECT_EQ(system.content("RO.LTY"), "KEEP\r\n");
  file.name = "HELD.LTY";
  EXPECT_EQ(openOutput(file), FileStatus::systemError(65));
  EXPECT_EQ(system.content("HELD.LTY"), "HELD\r\n");
  file.name = "DIR";
  EXPECT_EQ(openOutput(file), FileStatus::systemError(21));
  file.name = "FIFO";
  EXPECT_EQ(openOutput(file), FileStatus::systemError(21));
  EXPECT_EQ(system.openDescriptors(), 0U);
  EXPECT_EQ(file.mode, FileMode::Closed);

  file.name = "NEW.LTY";
  ASSERT_EQ(openOutput(file), FileStatus::success());
  EXPECT_EQ(file.mode, FileMode::Output);
  EXPECT_EQ(openOutput(file), FileStatus::alreadyOpen());
  EXPECT_EQ(openInput(file), FileStatus::alreadyOpen());
  ASSERT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.content("NEW.LTY"), "");

  file.name = "OLD.LTY";
  ASSERT_EQ(openOutput(file), FileStatus::success());
  EXPECT_EQ(system.content("OLD.LTY"), "");
  ASSERT_EQ(writeRecord(file, Record(std::string_view("N"))), FileStatus::success());
  ASSERT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.content("OLD.LTY"), "N\r\n");
}

TEST(OpenOutput, ReadOnlyRuleHoldsWhenTheFileCannotBeLookedAt) {
  FakeSystem system;
  system.addFile("RO.LTY", "KEEP\r\n", false);
  system.plan(Fault{Call::PathInfo, EACCES, "RO.LTY"});
  TextRecordFile file(system);
  file.name = "RO.LTY";
  EXPECT_EQ(openOutput(file), FileStatus::systemError(21));
  EXPECT_EQ(system.content("RO.LTY"), "KEEP\r\n");
  EXPECT_EQ(system.openDescriptors(), 0U);
}

TEST(OpenOutput, GoesOnWithoutLocksWhereThereAreNone) {
  for (const int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
    SCOPED_TRACE(error);
    FakeSystem system;
    system.addFile("R.LTY", "OLD\r\n");
    system.plan(Fault{Call::Lock, error});
    TextRecordFile file(system);
    file.name = "R.LTY";
    EXPECT_EQ(openOutput(file), FileStatus::success());
    EXPECT_EQ(system.content("R.LTY"), "");
  }
}

struct CloseRow {
  std::string_view name;
  Fault fault;
  bool output;
  FileStatus status;
};

TEST(CloseFile, ReleasesTheFileWhateverFails) {
  const std::vector<CloseRow> rows = {
      {"input closes", {Call::PathInfo, 0, "unused"}, false, FileStatus::success()},
      {"output closes", {Call::PathInfo, 0, "unused"}, true, FileStatus::success()},
      {"release of an input fails", {Call::Close, EIO}, false, FileStatus::systemError(23)},
      {"release of an output fails", {Call::Close, EIO}, true, FileStatus::systemError(23)},
      {"release fails with no space", {Call::Close, ENOSPC}, true, FileStatus::systemError(23)},
      {"cutting the output fails", {Call::Truncate, EIO, "", 2}, true, FileStatus::systemError(24)},
      {"cutting the output meets a size limit",
       {Call::Truncate, EFBIG, "", 2},
       true,
       FileStatus::systemError(7)},
  };
  for (const CloseRow& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.addFile("F", "X\n");
    system.plan(row.fault);
    TextRecordFile file(system);
    file.name = "F";
    ASSERT_EQ(row.output ? openOutput(file) : openInput(file), FileStatus::success());
    EXPECT_EQ(closeFile(file), row.status);
    EXPECT_EQ(file.status, row.status);
    EXPECT_EQ(file.mode, FileMode::Closed);
    EXPECT_EQ(system.openDescriptors(), 0U);
    EXPECT_EQ(closeFile(file), FileStatus::notOpen());
  }
}

TEST(CloseFile, CutsTheOutputAtItsWritePosition) {
  CountingSystem system;
  TextRecordFile file(system);
  file.name = "R";
  EXPECT_EQ(closeFile(file), FileStatus::notOpen());
  ASSERT_EQ(openOutput(file), FileStatus::success());
  ASSERT_EQ(writeRecord(file, Record(std::string_view("ABC"))), FileStatus::success());
  ASSERT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.truncations, (std::vector<std::int64_t>{0, 5}));
  EXPECT_EQ(system.content("R"), "ABC\r\n");
}

}  // namespace
}  // namespace loctaly::textio
