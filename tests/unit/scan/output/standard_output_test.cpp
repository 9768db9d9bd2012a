/*
 * Pushes text through the buffered standard output and compares what reached the fake system with
 * what was written, byte for byte. The flag given at construction chooses between gathering writes
 * and letting each ended line out at once. finish() closes the sequence and reports the outcome,
 * and a write after it, or after a failure, is refused.
 */
#include "scan/output/standard_output.hpp"

#include "support/faulty_output_system.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

using testing::FaultyOutputSystem;
using testing::OutputCall;
using testing::OutputFault;

TEST(StandardOutputWrite, GathersSmallWritesIntoFewCalls) {
  FaultyOutputSystem system;
  StandardOutput output(system, false);
  std::string expected;
  for (int row = 0; row < 10000; ++row) {
    const std::string line = "row " + std::to_string(row) + "\n";
    ASSERT_TRUE(output.write(line));
    expected += line;
  }
  // The rows add up to 88890 bytes, and at most two system writes may have carried them before
  // finish() is called.
  EXPECT_LT(system.calls(OutputCall::Write), 3);
  EXPECT_TRUE(output.finish().isWritten());
  EXPECT_EQ(system.standardOutput(), expected);
  EXPECT_FALSE(output.write("after the end"));
}

TEST(StandardOutputWrite, OnATerminalEveryEndedLineGoesOutAtOnce) {
  FaultyOutputSystem system;
  StandardOutput output(system, true);
  ASSERT_TRUE(output.write("header "));
  // Without a newline the text stays in the buffer; the next write completes the line and both
  // parts go out together.
  EXPECT_EQ(system.standardOutput(), "");
  ASSERT_TRUE(output.write("line\n"));
  EXPECT_EQ(system.standardOutput(), "header line\n");
  ASSERT_TRUE(output.write("row\n"));
  EXPECT_EQ(system.standardOutput(), "header line\nrow\n");
  EXPECT_TRUE(output.finish().isWritten());
}

TEST(StandardOutputWrite, WritesLargerThanTheBufferAndShortWritesArriveWhole) {
  FaultyOutputSystem system;
  system.setWriteChunkLimit(1000);
  StandardOutput output(system, false);
  // The 17 extra bytes keep the size from being a multiple of the capacity, so a remainder is left
  // after any full buffers.
  const std::string big(3 * BufferedOutput::kCapacity + 17, 'x');
  ASSERT_TRUE(output.write("head\n"));
  ASSERT_TRUE(output.write(big));
  ASSERT_TRUE(output.write("tail\n"));
  EXPECT_TRUE(output.finish().isWritten());
  EXPECT_EQ(system.standardOutput(), "head\n" + big + "tail\n");
}

TEST(StandardOutputWrite, AClosedReaderIsABrokenPipeAndOtherErrorsAreFailures) {
  struct Row {
    const char* name;
    OutputFault fault;
    OutputOutcome::Kind kind;
  };
  const std::vector<Row> rows = {
      {"reader gone", {OutputCall::Write, EPIPE}, OutputOutcome::Kind::BrokenPipe},
      {"reader gone after some output",
       {OutputCall::Write, EPIPE, 1, 0, 70000},
       OutputOutcome::Kind::BrokenPipe},
      {"disk full behind a redirection", {OutputCall::Write, ENOSPC}, OutputOutcome::Kind::Failed},
      {"I/O error", {OutputCall::Write, EIO, 2}, OutputOutcome::Kind::Failed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FaultyOutputSystem system;
    system.plan(row.fault);
    StandardOutput output(system, false);
    bool accepted = true;
    // The loop stops at the first refused write; the bound of 1000 pieces, 500000 bytes, only
    // keeps it finite if none is refused.
    for (int piece = 0; piece < 1000 && accepted; ++piece) {
      accepted = output.write(std::string(500, 'r'));
    }
    EXPECT_FALSE(accepted);
    // Taken before finish(), so the comparison below shows that neither finish() nor another write
    // calls the system again.
    const int calls = system.calls(OutputCall::Write);
    const OutputOutcome outcome = output.finish();
    EXPECT_EQ(outcome.kind, row.kind);
    EXPECT_EQ(outcome.error, row.fault.error);
    // Once failed, nothing more is tried.
    EXPECT_FALSE(output.write("more"));
    EXPECT_EQ(system.calls(OutputCall::Write), calls);
  }
}

}  // namespace
}  // namespace loctaly::scan
