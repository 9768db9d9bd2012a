#include "textio/read_buffer.hpp"

#include "support/fake_system.hpp"
#include "textio/record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>

namespace loctaly::textio {
namespace {

using testing::Call;
using testing::FakeSystem;
using testing::Fault;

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
  for (const Case& c :
       {Case{"CR LF across buffer ends", crLf, 65, 0}, Case{"CR LF, one-byte buffer", crLf, 1, 0},
        Case{"short reads", plain, 4096, 37}, Case{"short reads, CR LF", crLf, 100, 23}}) {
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

// Records what it is shown, one string per file.
class RecordingObserver final : public ReadObserver {
 public:
  void observe(const char* bytes, std::size_t count) override { seen.append(bytes, count); }
  std::string seen;
};

// An observer sees every byte of a file exactly once and in order, however much of it the
// records took before the rest was skipped: the reads that fill the buffer ahead, short reads,
// and a file whose 0x1A ends the records long before its end. The skip keeps each byte at its
// file offset within 64 bytes of memory, as the records' reads do.
TEST(ReadObserver, SeesEveryByteOnceWhenTheRestIsSkipped) {
  std::string content;
  for (int line = 0; line < 300; ++line) {
    content += "LINE " + std::to_string(line) + (line % 7 == 0 ? "\r\n" : "\n");
  }
  const std::string stopped = "AB\n\x1a" + content;
  struct Case {
    const char* name;
    const std::string& content;
    std::size_t bufferSize;
    std::size_t chunkLimit;
    std::size_t records;  // read before the rest is skipped
  };
  for (const Case& c :
       {Case{"records to the end, then nothing to skip", content, 4096, 0, 1000},
        Case{"a few records, the rest skipped", content, 100, 0, 3},
        Case{"short reads", content, 512, 37, 10}, Case{"a one-byte buffer", content, 1, 0, 2},
        Case{"nothing read before the skip", content, 64, 0, 0},
        Case{"records ended by 0x1A", stopped, 256, 0, 1000}}) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFile("IN.CBL", c.content);
    system.addFile("NEXT.CBL", "SECOND");
    system.setReadChunkLimit(c.chunkLimit);
    TextRecordFile file(system, c.bufferSize);
    RecordingObserver observer;
    file.readBuffer().observeReads(&observer);
    file.name = "IN.CBL";
    ASSERT_EQ(openInput(file), FileStatus::success());
    Record record;
    for (std::size_t n = 0; n < c.records && readRecord(file, record).isSuccess(); ++n) {
    }
    EXPECT_TRUE(file.readBuffer().skipToEnd());
    EXPECT_EQ(file.readBuffer().bytesRead(), c.content.size());
    EXPECT_EQ(observer.seen, c.content);
    EXPECT_TRUE(file.readBuffer().skipToEnd());  // at the end already: nothing more is seen
    EXPECT_EQ(observer.seen, c.content);
    closeFile(file);
    // The observer stays for the next file.
    observer.seen.clear();
    file.name = "NEXT.CBL";
    ASSERT_EQ(openInput(file), FileStatus::success());
    EXPECT_TRUE(file.readBuffer().skipToEnd());
    EXPECT_EQ(observer.seen, "SECOND");
    closeFile(file);
    // The skip reads land where the kernel copies fastest too.
    for (const FakeSystem::ReadPlace& place : system.readPlaces()) {
      EXPECT_EQ((place.address - place.offset) % 64, 0U) << "offset " << place.offset;
    }
  }
}

// A read that fails while the rest is skipped is told, like one that fails under the records;
// the observer has seen what was read before it.
TEST(ReadObserver, AFailedReadEndsTheSkip) {
  FakeSystem system;
  system.addFile("IN", std::string(10000, 'x'));
  system.plan(Fault{Call::Read, EIO, "IN", 1, 5000});
  TextRecordFile file(system, 1000);
  RecordingObserver observer;
  file.readBuffer().observeReads(&observer);
  file.name = "IN";
  ASSERT_EQ(openInput(file), FileStatus::success());
  EXPECT_FALSE(file.readBuffer().skipToEnd());
  EXPECT_EQ(file.readBuffer().readError(), EIO);
  EXPECT_EQ(observer.seen, std::string(5000, 'x'));
  EXPECT_FALSE(file.readBuffer().skipToEnd());
  closeFile(file);
}

// A read that comes back short exactly at the size the file's status gave ends the file with no
// further read, so bytes written after it stay unread; every other read is followed by more as
// for any file: one that filled what it asked for, one that passed the size (the file grew before
// it was read), one short of it (the file shrank). Files grow by `grown` bytes after their first
// read.
TEST(TrustSize, AShortReadAtTheTrustedSizeEndsTheFile) {
  struct Case {
    const char* name;
    std::size_t size;
    std::uint64_t trusted;
    std::size_t grown;
    std::uint64_t bytes;
  };
  for (const Case& c : {
           Case{"short read at the size: the end, growth after it unseen", 100, 100, 10, 100},
           Case{"size reached over several reads", 2500, 2500, 0, 2500},
           Case{"grown between reads: read to its end", 2500, 2500, 10, 2510},
           Case{"no size trusted: read to the end", 100, 0, 10, 110},
           Case{"a read that fills its room reads on", 1000, 1000, 10, 1010},
           Case{"grown before the read: read to its end", 150, 100, 10, 160},
           Case{"shrunk before the read: read to its end", 80, 100, 10, 90},
       }) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.addFile("IN", std::string(c.size, 'x'));
    system.appendAfterRead("IN", 1, std::string(c.grown, 'y'));
    TextRecordFile file(system, 1000);
    file.name = "IN";
    ASSERT_EQ(openInput(file), FileStatus::success());
    file.readBuffer().trustSize(c.trusted);
    EXPECT_TRUE(file.readBuffer().skipToEnd());
    EXPECT_EQ(file.readBuffer().bytesRead(), c.bytes);
    closeFile(file);
  }
}

}  // namespace
}  // namespace loctaly::textio
