#include "textio/read_buffer.hpp"

#include "support/fake_system.hpp"
#include "textio/record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace loctaly::textio {
namespace {

using testing::FakeSystem;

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

}  // namespace
}  // namespace loctaly::textio
