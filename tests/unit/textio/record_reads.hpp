#pragma once

// Reading whole contents record by record, as the tests of the record readers compare them.
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "textio/file_status.hpp"
#include "textio/fixed_text.hpp"
#include "textio/record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::textio::reads {

using namespace std::literals;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::repeat;
using testing::visible;

using Reader = FileStatus (*)(TextRecordFile&, Record&);

inline constexpr std::array<std::size_t, 7> kBufferSizes = {
    1, 2, 7, 81, 4096, 65536, kDefaultBufferSize};

/// `text` padded with spaces to a whole record.
inline std::string padded(std::string_view text) {
  std::string record(text);
  record.resize(kRecordLength, ' ');
  return record;
}

inline std::string shown(std::string_view record, FileStatus status) {
  return visible(record) + " [" + visible(status.text()) + "]";
}

/// Every read of `file` up to and including the first that delivers no record, then the read
/// after it, each shown as record and status.
inline std::vector<std::string> readAll(TextRecordFile& file, Reader reader) {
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
inline std::vector<std::string> readContent(std::string_view content, std::size_t bufferSize,
                                            Reader reader, std::size_t chunkLimit = 0,
                                            std::optional<std::size_t> failAfter = std::nullopt) {
  OpenSource source(content, bufferSize, chunkLimit, failAfter);
  return readAll(source.file, reader);
}

/// What `readAll` gives for records delivered as `records`, then end of file.
inline std::vector<std::string> expectedReads(const std::vector<std::string>& records,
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

inline const std::string k72 = repeat('7', 72);
inline const std::string k75 = repeat('5', 75);
inline const std::string k79 = repeat('9', 79);
inline const std::string k80 = repeat('8', 80);
inline const std::string k80b = repeat('b', 80);

inline const std::vector<ReadRow>& readRows() {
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

/// Random file contents made mostly of the bytes and line lengths the rules treat specially.
inline std::string randomContent(std::mt19937& random) {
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
inline std::string randomSample(std::mt19937& random, int sample) {
  std::string content = randomContent(random);
  if (sample % 5 == 0) {
    content.resize(random() % 400);
    for (char& c : content) {
      c = static_cast<char>(random() % 256);
    }
  }
  return content;
}

// The fast path of the analysis: simple lines taken straight from the buffer, and every other
// record through readRecord. It must read as readRecord alone.
/// The reads of `content` when every run of simple lines is taken with takeSimpleLines, shown
/// as `readAll` shows them; `taken` counts the lines that came that way.
inline std::vector<std::string> readTakingSimpleLines(std::string_view content,
                                                      std::size_t bufferSize,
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

}  // namespace loctaly::textio::reads
