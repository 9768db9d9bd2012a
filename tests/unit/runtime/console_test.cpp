/*
 * Checks how a Console turns pieces of text into bytes on standard output, using a fake system
 * that stores what it is given. Lines and texts gather in a buffer that goes out on a flush, when
 * it fills, or, on a terminal, at the end of a line. CountingSystem sits between the two where the
 * number of writes matters, or where a write must come up short. A planned fault shows that output
 * after a failed write is dropped without a sign to the caller.
 */
#include "runtime/console.hpp"

#include "support/bytes.hpp"
#include "support/fake_system.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::runtime {
namespace {

using namespace std::literals;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::repeat;

/// Counts the writes to standard output and can store only part of each.
class CountingSystem : public FakeSystem {
 public:
  // The call is counted before the base class runs, so a write that fails through a planned fault
  // counts too. Cutting size here makes the base store just the first bytes, and the console has
  // to offer the rest again.
  platform::Result writeStandard(int fd, const char* data, std::size_t size) override {
    ++writes;
    if (partial > 0 && size > partial) {
      size = partial;
    }
    return FakeSystem::writeStandard(fd, data, size);
  }
  int writes = 0;
  // The most bytes one write may store; 0 sets no limit.
  std::size_t partial = 0;
};

struct Piece {
  bool line;  // displayLine, else displayText
  std::string text;
};

struct Row {
  std::string_view name;
  std::vector<Piece> pieces;
  std::string shown;
};

TEST(Console, ShowsTextsAndLines) {
  const std::vector<Row> rows = {
      {"a line loses its trailing spaces", {{true, "BANNER" + repeat(' ', 30)}}, "BANNER\n"},
      {"a 79-character line with 30 trailing spaces shows 49",
       {{true, repeat('x', 49) + repeat(' ', 30)}},
       repeat('x', 49) + "\n"},
      {"a text of spaces only is an empty line", {{true, "     "}}, "\n"},
      {"an empty line", {{true, ""}}, "\n"},
      {"a text keeps its trailing spaces", {{false, "AB   "}, {true, "Z"}}, "AB   Z\n"},
      {"leading spaces stay", {{true, "  A "}}, "  A\n"},
      {"control bytes go out unchanged", {{true, "A\r\x1A\0\tB"s}}, "A\r\x1A\0\tB\n"s},
      {"several lines", {{true, "ONE"}, {false, ""}, {true, "TWO  "}}, "ONE\nTWO\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    FakeSystem system;
    Console console(system);
    for (const Piece& piece : row.pieces) {
      if (piece.line) {
        console.displayLine(piece.text);
      } else {
        console.displayText(piece.text);
      }
    }
    // Without setTerminal the fake is buffered, so nothing could be compared before this flush.
    console.flush();
    EXPECT_EQ(testing::visible(system.standardOutput()), testing::visible(row.shown));
  }
}

TEST(Console, BuffersUntilFlushUnlessATerminal) {
  FakeSystem pipe;
  Console buffered(pipe);
  buffered.displayLine("ONE");
  buffered.displayText("TWO");
  EXPECT_EQ(pipe.standardOutput(), "");
  buffered.flush();
  EXPECT_EQ(pipe.standardOutput(), "ONE\nTWO");

  FakeSystem terminal;
  terminal.setTerminal(true);
  Console lines(terminal);
  lines.displayText("PART ");
  EXPECT_EQ(terminal.standardOutput(), "");
  lines.displayLine("LINE");
  EXPECT_EQ(terminal.standardOutput(), "PART LINE\n");
}

TEST(Console, FlushesWhenTheBufferIsFull) {
  CountingSystem system;
  Console console(system);
  const std::string block(1000, 'b');
  // Nine blocks make 9000 bytes: the ninth overfills the 8192-byte buffer and causes the one
  // write, and the 808 bytes left wait for the flush.
  for (int i = 0; i < 9; ++i) {
    console.displayText(block);
  }
  EXPECT_EQ(system.writes, 1);
  EXPECT_EQ(system.standardOutput().size(), 8U * 1024U);
  console.flush();
  EXPECT_EQ(system.standardOutput(), repeat('b', 9000));

  // A text larger than the buffer goes out whole.
  CountingSystem large;
  Console big(large);
  big.displayLine(repeat('x', 200000) + "   ");
  big.flush();
  EXPECT_EQ(large.standardOutput(), repeat('x', 200000) + "\n");
}

TEST(Console, PartialWritesAreCompleted) {
  CountingSystem system;
  // The eight letters and the newline are nine bytes, so three at a time takes exactly three
  // writes.
  system.partial = 3;
  Console console(system);
  console.displayLine("ABCDEFGH");
  console.flush();
  EXPECT_EQ(system.standardOutput(), "ABCDEFGH\n");
  EXPECT_EQ(system.writes, 3);
}

TEST(Console, FailedWriteDropsLaterOutputSilently) {
  for (const int error : {EPIPE, ENOSPC, EIO}) {
    SCOPED_TRACE(error);
    CountingSystem system;
    system.setTerminal(true);
    // The fault hits the second write: FIRST is stored, LOST meets the error, and the two later
    // texts are not offered to the system.
    system.plan(Fault{Call::WriteStandardOutput, error, "", 2});
    Console console(system);
    console.displayLine("FIRST");
    console.displayLine("LOST");
    console.displayLine("DROPPED");
    console.displayText("MORE");
    console.flush();
    EXPECT_EQ(system.standardOutput(), "FIRST\n");
    EXPECT_EQ(system.writes, 2);  // nothing is tried once the console is known broken
  }
}

}  // namespace
}  // namespace loctaly::runtime
