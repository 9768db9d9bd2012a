/*
 * Holds readRecord, takeSimpleLines and readEveryRecord to one set of record rules. Table rows
 * with written-out results fix the rules for readRecord and readRecordScalar alike; after that,
 * the scalar reader working through a one-byte buffer supplies the reference for random contents.
 * The records and statuses must depend on the content alone, so the same list is expected for each
 * buffer size and read length. FakeSystem supplies the files, the short reads and the failing
 * reads. takeSimpleLines hands on only what an earlier readRecord has brought into the buffer, so
 * the tests use the two in turn.
 */
#include "textio/record_reader.hpp"

#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/scalar_record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unit/textio/record_reads.hpp"

namespace loctaly::textio {
namespace {

using namespace std::literals;
using namespace reads;
using testing::readRecordScalar;

TEST(ReadRecord, FollowsTheRecordRules) {
  for (const ReadRow& row : readRows()) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> expected = expectedReads(row.records);
    // Each size cuts the input at other places, so that line ends and escapes also fall across the
    // end of the buffer.
    for (const std::size_t bufferSize : kBufferSizes) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      EXPECT_EQ(readContent(row.input, bufferSize, readRecord), expected);
      EXPECT_EQ(readContent(row.input, bufferSize, readRecordScalar), expected);
    }
    SCOPED_TRACE("reads of 1 and 3 bytes");
    // Here the last argument limits what one read delivers, so the data arrives in small pieces
    // although the buffer has plenty of room. A reader that takes a short read for the end of the
    // file fails here.
    EXPECT_EQ(readContent(row.input, 4096, readRecord, 1), expected);
    EXPECT_EQ(readContent(row.input, 4096, readRecord, 3), expected);
  }
}

TEST(ReadRecord, FileWithoutLineEndsReadsAsFullRecordsWithBoundedBuffer) {
  // A megabyte with no line end: 80-character records, through a buffer that never grows.
  std::string content;
  // The 26 letters do not divide the 80-character record evenly, so neighbouring records differ:
  // the one after a record that starts with A starts with C. A record skipped or read twice is
  // therefore noticed.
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
    // 1048576 bytes make 13107 full records and 16 bytes more, so the last comparison needs the
    // padding.
    ASSERT_EQ(record.view(), padded(std::string_view(content).substr(offset, kRecordLength)));
    offset += kRecordLength;
  }
  EXPECT_EQ(file.status, FileStatus::endOfFile());
  // Rounds the size up to whole records, here 13108 * 80 = 1048640, because the offset moves on by
  // a full record even for the last, partly filled one.
  EXPECT_EQ(offset, (content.size() + kRecordLength - 1) / kRecordLength * kRecordLength);
}

TEST(ReadRecord, WrongStateLeavesRecordAsItWas) {
  FakeSystem system;
  system.addFile("IN", "ABC\n");
  system.addFile("OUT", "");
  TextRecordFile file(system, 64);
  // Recognisable content, so that a reader that clears the record before it checks the state of
  // the file is caught.
  const Record before(std::string_view("before"));
  Record record = before;

  // The file has a name but was not opened, which both readers must refuse.
  file.name = "IN";
  EXPECT_EQ(readRecord(file, record), FileStatus::notOpenForInput());
  EXPECT_EQ(readRecordScalar(file, record), FileStatus::notOpenForInput());
  EXPECT_EQ(record, before);

  // Now the file is open, but for output; reading must be refused in the same way as from a file
  // that is not open.
  file.name = "OUT";
  ASSERT_EQ(openOutput(file), FileStatus::success());
  EXPECT_EQ(readRecord(file, record), FileStatus::notOpenForInput());
  // The refusal is kept in the file as well as returned, so callers that look at the status field
  // see it too.
  EXPECT_EQ(file.status, FileStatus::notOpenForInput());
  EXPECT_EQ(record, before);
}

struct FailureRow {
  std::string_view name;
  std::string input;
  // Bytes delivered from the start of the file before the read fails.
  std::size_t failAfter;
  // Only the records complete before the failure; the line it cuts short is not among them.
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
    // A 0x1A ends the records, so a failure planned behind it is not met and the file ends in the
    // ordinary way.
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
        // The failed read is the last entry but one, hence the size check before the indexing. Its
        // status, 9 followed by 0x18, which is 24, is checked on its own. The entry is then
        // replaced by the expected one, so that the lists can still be compared as a whole below.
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
  // The fault comes after 4 bytes, exactly ABC and its line end, so the first record is delivered
  // and the second read meets the error.
  system.plan(Fault{Call::Read, EIO, "IN", 1, 4});
  TextRecordFile file(system, 2);
  file.name = "IN";
  ASSERT_EQ(openInput(file), FileStatus::success());
  Record record;
  EXPECT_EQ(readRecord(file, record), FileStatus::success());
  EXPECT_FALSE(file.atEnd);
  EXPECT_EQ(readRecord(file, record), FileStatus::systemError(24));
  // A failure sets the flag just as the end of the file does, so a loop that tests only atEnd
  // stops instead of reading on.
  EXPECT_TRUE(file.atEnd);
  // The error is reported once; a further read is answered as a read after the end and does not
  // repeat it.
  EXPECT_EQ(readRecord(file, record), FileStatus::readAfterEnd());
  EXPECT_EQ(closeFile(file), FileStatus::success());
}

TEST(ReadRecord, FastReaderMatchesScalarReaderOnRandomFiles) {
  // The fixed seed gives the same samples on each run, so a failing one can be met again.
  std::mt19937 random(20240611);
  for (int sample = 0; sample < 3000; ++sample) {
    const std::string content = randomSample(random, sample);
    SCOPED_TRACE(visible(content));
    const std::vector<std::string> reference = readContent(content, 1, readRecordScalar);
    // Size 7 cuts records at shifting places, 81 is one byte more than a full record, and the
    // large sizes hold many records at once.
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      ASSERT_EQ(readContent(content, bufferSize, readRecord), reference);
    }
    // The scalar reader is also run with a large buffer, so the reference is known not to depend
    // on its one-byte buffer.
    ASSERT_EQ(readContent(content, 4096, readRecordScalar), reference);
    ASSERT_EQ(readContent(content, 4096, readRecord, 5), reference);
  }
}

TEST(ReadRecord, FastReaderMatchesScalarReaderWhenReadsFail) {
  std::mt19937 random(7);
  for (int sample = 0; sample < 500; ++sample) {
    const std::string content = randomContent(random);
    // The remainder runs from 0 up to the size itself, so the failure can also take the place of
    // the read that would have found the end.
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
  // Besides the five special bytes this holds near misses: 0x0B follows the line feed, 0x19 and
  // 0x1B enclose 0x1A. 0x80 and 0xFF are negative where char is signed and would show a comparison
  // made with the wrong sign.
  static constexpr std::string_view kBytes = "abc \xFF\x80\x0B\x19\x1B\n\r\t\0\x1A"sv;
  for (int sample = 0; sample < 2000; ++sample) {
    std::string data(random() % 100, 'a');
    for (char& c : data) {
      // Mostly ordinary bytes, so that the special one falls anywhere in a 16-byte block.
      c = random() % 8 == 0 ? kBytes[random() % kBytes.size()]
                            : static_cast<char>(random() % 26 + 'A');
    }
    // A random start shifts the data against block boundaries, and lengths below 100 leave tails
    // shorter than a block.
    const std::size_t offset = data.empty() ? 0 : random() % data.size();
    const std::string_view view = std::string_view(data).substr(offset);
    // When nothing special is found, the length of the data is the answer, not a separate marker.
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

TEST(TakeSimpleLines, ReadsAsReadRecordByTheRecordRules) {
  // Added up over all rows and sizes. Equal records alone would not show whether any line went
  // through the fast path, since one that declines everything also reads correctly.
  std::size_t taken = 0;
  for (const ReadRow& row : readRows()) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> expected = expectedReads(row.records);
    for (const std::size_t bufferSize : kBufferSizes) {
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        EXPECT_EQ(readTakingSimpleLines(row.input, bufferSize, chunkLimit, &taken), expected);
      }
    }
  }
  EXPECT_GT(taken, 50U);  // the fast path was taken, not only declined
}

/// The simple lines one call of takeSimpleLines hands on, from the read position.
std::vector<std::string> simpleLines(TextRecordFile& file) {
  std::vector<std::string> lines;
  // Each view is copied into a string, so the result does not depend on what later reads do to the
  // buffer.
  takeSimpleLines(file, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// One line and how it is to be treated. When it is taken, the rest begins behind it; when it is
// declined, the rest is the line's own first byte, which shows that none of it was used up.
struct SimpleRow {
  std::string_view name;
  std::string input;
  std::optional<std::string> line;  // empty: not simple
  std::string_view rest;            // what the next read begins with
};

TEST(TakeSimpleLines, TakesOnlySimpleLines) {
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
    EXPECT_EQ(simpleLines(file), std::vector<std::string>{});  // nothing is read before readRecord
    Record first;
    // The first read fills the buffer; read the whole row again through a second file after it.
    static_cast<void>(readRecord(file, first));
    EXPECT_EQ(closeFile(file), FileStatus::success());
    // The empty line in front is there to be read first: that read brings the whole row into the
    // 4096-byte buffer and leaves the read position at the row's first byte, where takeSimpleLines
    // begins.
    system.addFile("IN2", "\n" + row.input);
    file.name = "IN2";
    ASSERT_EQ(openInput(file), FileStatus::success());
    ASSERT_EQ(readRecord(file, first), FileStatus::success());
    const std::vector<std::string> lines = simpleLines(file);
    // One line at most, because the D behind a taken line has no line end. A declined line also
    // stops the run: in "A\rB\n" nothing after it may be handed on.
    ASSERT_EQ(lines.size(), row.line.has_value() ? 1U : 0U);
    if (row.line) {
      EXPECT_EQ(lines.front(), *row.line);
    }
    Record next;
    const FileStatus status = readRecord(file, next);
    // With nothing left, the next read must report the end; otherwise the first byte of the next
    // record shows where the read position stands.
    if (row.rest.empty()) {
      EXPECT_EQ(status, FileStatus::endOfFile());
    } else {
      EXPECT_EQ(next.view().substr(0, 1), row.rest);
    }
  }
}

TEST(TakeSimpleLines, NothingInTheWrongState) {
  FakeSystem system;
  system.addFile("IN", "ABC\nDEF\n");
  TextRecordFile file(system, 64);
  file.name = "IN";
  using Lines = std::vector<std::string>;
  // Before the file is opened there is nothing to hand on, and the call must simply give no lines.
  EXPECT_EQ(simpleLines(file), Lines{});
  ASSERT_EQ(openInput(file), FileStatus::success());
  Record record;
  ASSERT_EQ(readRecord(file, record), FileStatus::success());
  // The read before this brought all 8 bytes into the 64-byte buffer and used up ABC, so DEF is
  // ready to be taken.
  ASSERT_EQ(simpleLines(file), Lines{"DEF"});
  EXPECT_EQ(file.status, FileStatus::success());
  // The buffer is used up now. The call gives nothing and leaves it to the next readRecord to find
  // the end.
  EXPECT_EQ(simpleLines(file), Lines{});
  ASSERT_EQ(readRecord(file, record), FileStatus::endOfFile());
  EXPECT_EQ(simpleLines(file), Lines{});
  // Asking for simple lines after the end changed nothing, so this read is answered as one after
  // the end.
  EXPECT_EQ(readRecord(file, record), FileStatus::readAfterEnd());
}

TEST(TakeSimpleLines, MatchesScalarReaderOnRandomFiles) {
  std::mt19937 random(20261222);
  std::size_t taken = 0;
  for (int sample = 0; sample < 1500; ++sample) {
    const std::string content = randomSample(random, sample);
    SCOPED_TRACE(visible(content));
    const std::vector<std::string> reference = readContent(content, 1, readRecordScalar);
    for (const std::size_t bufferSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
      // Limits of 5 and 97 bytes leave lines half in the buffer, which must then be finished by
      // readRecord without losing or repeating a byte.
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{5}, std::size_t{97}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        ASSERT_EQ(readTakingSimpleLines(content, bufferSize, chunkLimit, &taken), reference);
      }
    }
  }
  EXPECT_GT(taken, 5000U);
}

TEST(TakeSimpleLines, MatchesScalarReaderWhenReadsFail) {
  std::mt19937 random(77);
  std::size_t taken = 0;
  for (int sample = 0; sample < 500; ++sample) {
    const std::string content = randomContent(random);
    // The failure may fall anywhere from before the first byte to behind the last one. Lines taken
    // ahead of it must still be delivered, and the error must come at the same record as in the
    // reference.
    const std::size_t failAfter = content.empty() ? 0 : random() % (content.size() + 1);
    SCOPED_TRACE(visible(content) + " failing after " + std::to_string(failAfter));
    const std::vector<std::string> reference =
        readContent(content, 1, readRecordScalar, 0, failAfter);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      ASSERT_EQ(readTakingSimpleLines(content, bufferSize, 0, &taken, failAfter), reference);
    }
  }
}

// Long runs of short lines cross many 64-byte blocks and buffer ends at every offset.
TEST(TakeSimpleLines, ManyShortLinesAcrossBlocksAndBufferEnds) {
  std::mt19937 random(5150);
  // The first four entries are plain line ends, the last two add a tab before the end and a lone
  // CR, which are not simple and force a change to readRecord.
  static constexpr std::array<std::string_view, 6> kEnds = {"\n",   "\r\n", "\n",
                                                            "\r\n", "\t\n", "\r"};
  for (int sample = 0; sample < 60; ++sample) {
    std::string content;
    while (content.size() < 3000) {
      // Lengths run from 0 to 81, so empty lines, full records and lines one byte too long all
      // occur.
      content.append(random() % 82, static_cast<char>('A' + random() % 26));
      // Each third sample draws from all six ends, the others from the first four only.
      content += kEnds[random() % (sample % 3 == 0 ? kEnds.size() : 4)];
    }
    SCOPED_TRACE("sample " + std::to_string(sample));
    const std::vector<std::string> reference = readContent(content, 1, readRecordScalar);
    for (const std::size_t bufferSize :
         {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{200}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      std::size_t taken = 0;
      ASSERT_EQ(readTakingSimpleLines(content, bufferSize, 0, &taken), reference);
      // Checked for each buffer size by itself, so that a size at which the fast path never runs
      // cannot hide behind the others.
      EXPECT_GT(taken, 0U);
    }
  }
}

/// Every record of `source` and the status of the read that ended them, read one by one with
/// `readRecordScalar`, or with `readEveryRecord` when `every` is set.
std::pair<std::vector<std::string>, FileStatus> recordsOf(OpenSource& source, bool every) {
  std::vector<std::string> records;
  if (every) {
    const auto keep = [&records](std::string_view line) {
      // A handed-on line may be shorter than a record but not longer. The cut below keeps the
      // comparison going after this check has failed.
      EXPECT_LE(line.size(), kRecordLength);
      records.push_back(padded(line.substr(0, kRecordLength)));
    };
    // The first callable takes runs of simple lines straight from the buffer, the second receives
    // the other records one by one. Both end in the same keep, so the list stays in file order
    // whichever way a record came.
    const FileStatus last = readEveryRecord(
        source.file, [&keep](TextRecordFile& file) { takeSimpleLines(file, keep); }, keep);
    return {records, last};
  }
  Record record;
  for (;;) {
    const FileStatus status = readRecordScalar(source.file, record);
    // escapeAtEnd still delivers a record, so it is kept and the loop goes on; the read after it
    // brings the status that ends the list.
    if (status != FileStatus::success() && status != FileStatus::escapeAtEnd()) {
      return {records, status};
    }
    records.emplace_back(record.view());
  }
}

TEST(ReadEveryRecord, HandsOnTheRecordsOfTheScalarReader) {
  std::mt19937 random(2027);
  for (int sample = 0; sample < 1500; ++sample) {
    const std::string content = randomSample(random, sample);
    // Each third sample gets a failing read, placed anywhere up to and including the end of the
    // content; the others end normally.
    const std::optional<std::size_t> failAfter =
        sample % 3 == 0 ? std::optional<std::size_t>(random() % (content.size() + 1))
                        : std::nullopt;
    SCOPED_TRACE(visible(content));
    OpenSource reference(content, 1, 0, failAfter);
    const auto expected = recordsOf(reference, false);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{5}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        OpenSource source(content, bufferSize, chunkLimit, failAfter);
        // The pair is compared as a whole, so the closing status has to agree as well as the
        // records.
        ASSERT_EQ(recordsOf(source, true), expected);
        // Nothing is read after the read that ended them.
        Record after;
        EXPECT_EQ(readRecord(source.file, after), FileStatus::readAfterEnd());
      }
    }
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
      // Runs of 0 to 24; the cases below shorten or stretch them to suit the kind of piece.
      const std::size_t run = random() % 25;
      switch (random() % 6) {
        case 0:
        case 1:
          content.append(run, '\t');
          break;
        case 2:
          // Writes pairs of a NUL and the byte it escapes, among them another NUL, line ends and
          // 0x1A, which lose their usual meaning there. The index reaches all seven bytes of the
          // literal, the leading NUL included.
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
          // Up to 192 equal bytes, so a run of tabs or NULs goes on well past the end of one
          // 80-character record.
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
      // Limits of 3 and 100 bytes cut the runs at places other than the buffer sizes do, for
      // instance between a NUL and the byte that belongs to it.
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{3}, std::size_t{100}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of at most " +
                     std::to_string(chunkLimit));
        ASSERT_EQ(readContent(content, bufferSize, readRecord, chunkLimit), reference);
      }
    }
  }
}

}  // namespace
}  // namespace loctaly::textio
