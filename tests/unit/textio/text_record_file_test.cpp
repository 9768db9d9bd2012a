/*
 * Checks how 80-byte records are written to and read from text files, with a fake system standing
 * in for the real one so that any call can be made to fail. Most tests build a fresh system, give
 * it files, locks or a planned fault, then open, read or write, and close through one file object.
 * They compare the returned status, the status and mode kept in the file, the count of open
 * descriptors and the stored bytes. A planned fault must be set before the call it is to hit.
 * Tables hold the cases that differ only in data, and each row runs under its own trace name.
 */
#include "textio/text_record_file.hpp"

#include "support/bytes.hpp"
#include "support/fake_system.hpp"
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

// Fills the whole record and ends in a non-space, so a writer has nothing to trim from it.
const std::string k80 = repeat('8', 80);

// The record and bytes own their characters because some rows are built at run time, such as k80 +
// "\r\n", where a view would dangle.
struct WriteRow {
  std::string_view name;
  std::string record;
  std::string bytes;
};

TEST(WriteRecord, WritesTextWithoutTrailingSpacesAndEscapedControls) {
  std::string eightyControls;
  std::string eightyEscaped;
  // The values 0 to 31 repeat, and 80 is 2 * 32 + 16, so the last byte is 0x0F. No byte is a
  // space, so nothing is trimmed. Each one gains a NUL in front: i = 33 adds 0x01 to the record
  // and 0x00 0x01 to the expected text, which ends at 160 bytes before its CR LF.
  for (int i = 0; i < 80; ++i) {
    eightyControls += static_cast<char>(i % 32);
    eightyEscaped += '\0';
    eightyEscaped += static_cast<char>(i % 32);
  }
  // Literals with a NUL inside need the s suffix. Without it the string would be built from a
  // plain pointer and stop at the first NUL, so "ABCD\0\fEFG\r\n" would shrink to "ABCD".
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
    // put counts positions from 1, unlike the index operator, which starts at 0. Columns it does
    // not reach stay spaces, which is why the empty row writes only the line end.
    record.put(1, row.record);
    EXPECT_EQ(writeRecord(file, record), FileStatus::success());
    EXPECT_EQ(closeFile(file), FileStatus::success());
    EXPECT_EQ(visible(system.content("OUT.LTY")), visible(row.bytes));
  }
}

/// Counts the calls the text record file makes and can store nothing on a chosen write.
class CountingSystem : public FakeSystem {
 public:
  // The count goes up before the comparison, so zeroWrite is 1-based and its default of 0 never
  // matches. The chosen call reports no error and stores nothing, since it returns without
  // reaching the base class.
  platform::Result writeFile(int fd, const char* data, std::size_t size) override {
    ++writes;
    if (writes == zeroWrite) {
      return platform::Result{0, 0};
    }
    return FakeSystem::writeFile(fd, data, size);
  }
  // The length is noted before the call is passed on, so a truncation that fails would be listed
  // too.
  platform::Result truncateFile(int fd, std::int64_t length) override {
    truncations.push_back(length);
    return FakeSystem::truncateFile(fd, length);
  }

  int writes = 0;
  int zeroWrite = 0;
  std::vector<std::int64_t> truncations;
};

// Each record reaches the system during its own writeRecord call. Were it held back until the
// close, the counts and sizes checked inside the loop would lag behind. "LINE" takes 4 + 2 bytes,
// so the file grows 6, 12, 18.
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
  // The 0 comes from the open, which empties the file, and the 18 from the close, which cuts it at
  // the end of the third record.
  EXPECT_EQ(system.truncations, (std::vector<std::int64_t>{0, 18}));
}

// A closed file and one open for input refuse a write with the same status, and the refusal is
// kept in the file as well as returned.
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
  // Writing stops at this record, so it also sets how many records the row tries.
  std::size_t failingRecord;  // 1-based
  FileStatus status;
  std::string_view contentAfter;
};

// Errors that mean no room (ENOSPC, EDQUOT, EFBIG) share status 7, while EIO gives 24. In the
// short write row 8 bytes fit in all: 6 for the first record and 2 of the second, so "BB" stays in
// the file even after the close.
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
      // The index starts at 0 and failingRecord at 1. With failingRecord 2, i = 0 must succeed and
      // i = 1 must give the row's status.
      EXPECT_EQ(status, i + 1 == row.failingRecord ? row.status : FileStatus::success());
    }
    EXPECT_EQ(file.status, row.status);
    // The result is dropped because the row is about the write. What matters here is that the file
    // ends up closed after a failed write.
    static_cast<void>(closeFile(file));
    EXPECT_EQ(file.mode, FileMode::Closed);
    EXPECT_EQ(visible(system.content("R.LTY")), visible(row.contentAfter));
  }
}

// A write that stores nothing and reports no error counts as a lack of room, with the same status
// as ENOSPC. It must not be tried again: only write 2 stores nothing, so a retry would be write 3,
// would succeed, and this test would see success.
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
  // The fixed seed and the plain remainder, with no library distribution, give the same records on
  // every run.
  std::mt19937 random(4242);
  // The sv suffix keeps all 12 bytes. Without it the view would end at the NUL, after 6, and the
  // bytes that most need escaping would never be tried.
  static constexpr std::string_view kBytes = "ab \t\n\r\0\x1A\f\x1F\xFF\x80"sv;
  std::vector<Record> records(400);
  for (Record& record : records) {
    // Lengths run from 0 to 80, so empty and full records both can occur, and the highest index
    // used is 79. Columns past the length stay spaces.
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

  // With a buffer of 1 every escape pair and every CR LF is split between two reads. With 7 the
  // splits fall at shifting places, and with 4096 many records share one read.
  for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE("buffer " + std::to_string(bufferSize));
    TextRecordFile input(system, bufferSize);
    input.name = "TRIP";
    ASSERT_EQ(openInput(input), FileStatus::success());
    // One record is reused for all reads, so columns left over from a longer record would show up
    // in a shorter one after it.
    Record back;
    for (const Record& record : records) {
      ASSERT_EQ(readRecord(input, back), FileStatus::success());
      // The whole record is compared, trailing spaces included. The writer dropped them, so the
      // reader has to fill them in again.
      ASSERT_EQ(visible(back.view()), visible(record.view()));
    }
    // One read more must find the end, which shows that the last line end does not yield an extra
    // empty record.
    EXPECT_EQ(readRecord(input, back), FileStatus::endOfFile());
  }
}

// Shared by the tests of opening for input and for output.
struct OpenRow {
  std::string_view name;
  Fault fault;
  FileStatus status;
};

// A lock refused because another holds it fails the open with 65, but ENOLCK, EOPNOTSUPP and
// EINVAL mean that locks cannot be had there, and the open goes on without one.
TEST(OpenInput, FailuresLeaveTheFileClosed) {
  // The error is 0 and the path is one no test opens, so the row runs as if no fault were planned.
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
    // A successful open holds exactly one descriptor and can be read. A failed one holds none,
    // whichever step failed, so an error after the descriptor was obtained has to release it.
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

// One file object goes through all the failures in turn. Each must leave it closed, or the next
// open would answer that it is already open.
TEST(OpenInput, StatesAndFileKinds) {
  FakeSystem system;
  system.addFile("A.CBL", "A\n");
  system.addDirectory("DIR");
  system.addSpecial("FIFO");
  system.addFile("HELD.CBL", "H\n");
  // The flag makes the other lock exclusive, which shuts out readers. With false, as for READ.CBL,
  // the lock is shared and stops only a writer.
  system.lockByOtherProcess("HELD.CBL", true);
  system.addFile("READ.CBL", "R\n");
  system.lockByOtherProcess("READ.CBL", false);
  TextRecordFile file(system);

  file.name = "MISSING.CBL";
  EXPECT_EQ(openInput(file), FileStatus::notFound());
  EXPECT_EQ(file.mode, FileMode::Closed);
  file.name = "DIR";
  // A directory and a FIFO get the same status as a denied permission.
  EXPECT_EQ(openInput(file), FileStatus::systemError(21));
  file.name = "FIFO";
  EXPECT_EQ(openInput(file), FileStatus::systemError(21));
  file.name = "HELD.CBL";
  EXPECT_EQ(openInput(file), FileStatus::systemError(65));
  // The second status character holds the error number as a byte: 65 is 'A' in ASCII.
  EXPECT_EQ(file.status.text(), "9A");
  EXPECT_EQ(system.openDescriptors(), 0U);

  file.name = "READ.CBL";  // others reading it do not stop a reader
  ASSERT_EQ(openInput(file), FileStatus::success());
  // The refused second open leaves the first one alone: the mode stays Input, and a single close
  // brings the descriptors back to 0.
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
  // With 4096 the bytes after the 0x1A are already in memory when the file is closed, and must not
  // leak into the next one. With 1 they are never fetched.
  for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{4096}}) {
    TextRecordFile file(system, bufferSize);
    Record record;
    file.name = "ONE";
    ASSERT_EQ(openInput(file), FileStatus::success());
    // "A" has no line end of its own, yet the 0x1A that follows it completes the record. The end
    // shows only on the next read.
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(readRecord(file, record), FileStatus::endOfFile());
    EXPECT_TRUE(file.atEnd);
    ASSERT_EQ(closeFile(file), FileStatus::success());
    file.name = "TWO";
    ASSERT_EQ(openInput(file), FileStatus::success());
    EXPECT_FALSE(file.atEnd);
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(record.trimmedRight(), "B");
    // The last line lacks a line end and still counts as a record.
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(record.trimmedRight(), "C");
    EXPECT_EQ(readRecord(file, record), FileStatus::endOfFile());
    ASSERT_EQ(closeFile(file), FileStatus::success());
  }
}

// A descriptor opened elsewhere (by a walk of a tree, say) is read as openInput's would be,
// but nothing is asked of it first: no lock, no look at what it is.
TEST(OpenInputDescriptor, ReadsTheDescriptorAndClosesItAtTheEnd) {
  FakeSystem system;
  system.addFile("HELD.CBL", "A\nB");
  system.lockByOtherProcess("HELD.CBL", true);  // openInput would refuse it ("9" + 65)
  for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{4096}}) {
    TextRecordFile file(system, bufferSize);
    const platform::Result opened = system.openForReading("HELD.CBL");
    ASSERT_TRUE(opened.ok());
    // The file takes over the descriptor, so closeFile releases it and the test never closes it
    // itself. The name stays empty because no path was given.
    ASSERT_EQ(openInputDescriptor(file, static_cast<int>(opened.value)), FileStatus::success());
    EXPECT_EQ(file.mode, FileMode::Input);
    EXPECT_TRUE(file.name.empty());
    Record record;
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(record.trimmedRight(), "A");
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(record.trimmedRight(), "B");
    EXPECT_EQ(readRecord(file, record), FileStatus::endOfFile());
    // Zero tells a true end of the file from one caused by a failed read.
    EXPECT_EQ(file.readBuffer().readError(), 0);
    EXPECT_EQ(closeFile(file), FileStatus::success());
    EXPECT_EQ(system.openDescriptors(), 0U);
  }
  // Only the open of the path shows: the descriptor is never opened again, nor locked.
  EXPECT_EQ(system.openLog(), (std::vector<std::string>{"r:HELD.CBL", "r:HELD.CBL"}));
}

TEST(OpenInputDescriptor, AnOpenFileRefusesAndClosesTheDescriptor) {
  FakeSystem system;
  system.addFile("ONE", "1\n");
  system.addFile("TWO", "2\n");
  TextRecordFile file(system);
  file.name = "ONE";
  ASSERT_EQ(openInput(file), FileStatus::success());
  const platform::Result other = system.openForReading("TWO");
  ASSERT_TRUE(other.ok());
  // The descriptor is taken over even when the call is refused. It is closed at once, leaving only
  // the one for ONE, so a caller must not close it again after alreadyOpen.
  EXPECT_EQ(openInputDescriptor(file, static_cast<int>(other.value)), FileStatus::alreadyOpen());
  EXPECT_EQ(system.openDescriptors(), 1U);
  Record record;  // the file open before goes on as it was
  EXPECT_EQ(readRecord(file, record), FileStatus::success());
  EXPECT_EQ(record.trimmedRight(), "1");
  EXPECT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.openDescriptors(), 0U);
}

// The errno of the read that failed stays with the file until it is opened again, so that a
// caller can say why in the system's words; the status says only "9" + 24.
TEST(ReadRecord, FailedReadKeepsItsErrno) {
  for (const int error : {EIO, ESTALE, EISDIR, ENOMEM}) {
    SCOPED_TRACE(error);
    FakeSystem system;
    system.addFile("IN", "ABC\nDEF\nGHI\n");
    system.addFile("NEXT", "N\n");
    // The read delivers 5 bytes in all before it fails. With a buffer of 3 that is "ABC", then
    // "\nD", then the error: the first record is complete, and the second breaks off after "D" and
    // gives the error status instead of a partial record.
    system.plan(Fault{Call::Read, error, "IN", 1, 5});
    TextRecordFile file(system, 3);
    const platform::Result opened = system.openForReading("IN");
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(openInputDescriptor(file, static_cast<int>(opened.value)), FileStatus::success());
    Record record;
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(file.readBuffer().readError(), 0);
    EXPECT_EQ(readRecord(file, record), FileStatus::systemError(24));
    EXPECT_EQ(file.readBuffer().readError(), error);
    // After a failed read the file counts as ended, so another try gives readAfterEnd and leaves
    // the kept errno alone.
    EXPECT_EQ(readRecord(file, record), FileStatus::readAfterEnd());
    EXPECT_EQ(file.readBuffer().readError(), error);
    EXPECT_EQ(closeFile(file), FileStatus::success());
    EXPECT_EQ(system.openDescriptors(), 0U);
    file.name = "NEXT";
    ASSERT_EQ(openInput(file), FileStatus::success());
    // The new open clears the errno. The planned fault names IN, so NEXT reads normally.
    EXPECT_EQ(file.readBuffer().readError(), 0);
    EXPECT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(closeFile(file), FileStatus::success());
  }
}

// ETXTBSY shares 65 with a lock conflict, since in both cases the file is in use by someone else.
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
    // The old bytes survive because emptying the file comes after the lock and the look at its
    // status. Emptying it as part of the open call would destroy the content before a conflict
    // could be seen.
    EXPECT_EQ(system.content("R.LTY"), "OLD\r\n");
  }
}

TEST(OpenOutput, CreatesEmptiesOrRefuses) {
  FakeSystem system;
  system.addFile("OLD.LTY", "OLD CONTENT\r\n");
  system.addFile("RO.LTY", "KEEP\r\n", false);
  system.addFile("HELD.LTY", "HELD\r\n");
  // A shared lock is enough to refuse a writer, though it lets a reader in.
  system.lockByOtherProcess("HELD.LTY", false);
  system.addDirectory("DIR");
  system.addSpecial("FIFO");
  TextRecordFile file(system);

  file.name = "NODIR/R.LTY";
  // A missing directory on the way gives 9, and no file is created. A missing file in an existing
  // directory, as with NEW.LTY below, is simply made.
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
  // While the file is open, both kinds of open are refused, whatever mode it is in.
  EXPECT_EQ(openOutput(file), FileStatus::alreadyOpen());
  EXPECT_EQ(openInput(file), FileStatus::alreadyOpen());
  ASSERT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.content("NEW.LTY"), "");

  file.name = "OLD.LTY";
  ASSERT_EQ(openOutput(file), FileStatus::success());
  // The old content is gone as soon as the open returns, before any record is written.
  EXPECT_EQ(system.content("OLD.LTY"), "");
  ASSERT_EQ(writeRecord(file, Record(std::string_view("N"))), FileStatus::success());
  ASSERT_EQ(closeFile(file), FileStatus::success());
  EXPECT_EQ(system.content("OLD.LTY"), "N\r\n");
}

// A failed look at the path must not be taken as permission to write: the read-only file is still
// refused and keeps its bytes.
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

// These errors say that locking is not available, not that someone holds the file, so the open
// succeeds and still empties it.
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
  // Picks openOutput when true and openInput when false.
  bool output;
  FileStatus status;
};

// A failed release gives 23 whatever its errno, while a failed cut is told apart by errno: 24 for
// EIO, 7 for EFBIG. The truncate faults are set for the second call, because the first is made by
// openOutput and would stop the test there.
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
    // Even when the cut or the release fails, the descriptor is given up.
    EXPECT_EQ(system.openDescriptors(), 0U);
    // A failed close is final. The file is no longer open, so calling again gives notOpen and does
    // not touch a descriptor number that may since belong to another file.
    EXPECT_EQ(closeFile(file), FileStatus::notOpen());
  }
}

TEST(CloseFile, CutsTheOutputAtItsWritePosition) {
  CountingSystem system;
  TextRecordFile file(system);
  file.name = "R";
  // Closing a file that was never opened cuts nothing, so the list checked below starts with the
  // open's 0.
  EXPECT_EQ(closeFile(file), FileStatus::notOpen());
  ASSERT_EQ(openOutput(file), FileStatus::success());
  ASSERT_EQ(writeRecord(file, Record(std::string_view("ABC"))), FileStatus::success());
  ASSERT_EQ(closeFile(file), FileStatus::success());
  // The 5 is the write position after "ABC" and its CR LF.
  EXPECT_EQ(system.truncations, (std::vector<std::int64_t>{0, 5}));
  EXPECT_EQ(system.content("R"), "ABC\r\n");
}

}  // namespace
}  // namespace loctaly::textio
