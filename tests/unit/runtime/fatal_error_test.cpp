/*
 * Checks how a run that cannot go on is reported: a file status becomes an error number, the
 * number is written to standard error in a fixed message, and the caller gets
 * ExitStatus::FatalError back. reportFatalFileError takes the status and reportFatalError the
 * number, and both end in the same message. Each test gives them a Console over a FakeSystem,
 * since text still waiting in the console has to go out ahead of the message.
 */
#include "runtime/fatal_error.hpp"

#include "support/fake_system.hpp"
#include "textio/file_status.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::runtime {
namespace {

using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using textio::FileStatus;

struct NumberRow {
  std::string_view name;
  FileStatus status;
  int number;
};

// A status whose first character is 9 gives its second byte as the number, so 9 with A is 65. The
// others give 100 plus their two digits, as 41 gives 141, except 35, which gives 13.
TEST(ErrorNumberOf, TakesTheNumberFromTheStatus) {
  const std::vector<NumberRow> rows = {
      {"9 with 0x07", FileStatus::systemError(7), 7},
      {"9 with 0x09", FileStatus::systemError(9), 9},
      {"9 with A", FileStatus::systemError(65), 65},
      {"9 with 0xFF", FileStatus::systemError(255), 255},
      {"9 with NUL", FileStatus::systemError(0), 0},
      {"35 is 13", FileStatus::notFound(), 13},
      {"30", FileStatus::of('3', '0'), 130},
      {"39", FileStatus::of('3', '9'), 139},
      {"41", FileStatus::alreadyOpen(), 141},
      {"42", FileStatus::notOpen(), 142},
      {"46", FileStatus::readAfterEnd(), 146},
      {"48", FileStatus::notOpenForOutput(), 148},
      {"57", FileStatus::of('5', '7'), 157},
      {"89", FileStatus::of('8', '9'), 189},
  };
  for (const NumberRow& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(errorNumberOf(row.status), row.number);
  }
}

struct ReportRow {
  int number;
  std::string_view shown;
};

// Numbers are padded with zeros to three digits, so 7 shows as 007; the message starts on a new
// line and has a space before its newline.
TEST(ReportFatalError, WritesTheNumberInThreeDigits) {
  const std::vector<ReportRow> rows = {
      {7, "\nRun time error number: 007 \n"},   {9, "\nRun time error number: 009 \n"},
      {21, "\nRun time error number: 021 \n"},  {65, "\nRun time error number: 065 \n"},
      {155, "\nRun time error number: 155 \n"}, {0, "\nRun time error number: 000 \n"},
      {255, "\nRun time error number: 255 \n"},
  };
  for (const ReportRow& row : rows) {
    SCOPED_TRACE(row.number);
    FakeSystem system;
    Console console(system);
    EXPECT_EQ(reportFatalError(system, console, row.number), ExitStatus::FatalError);
    EXPECT_EQ(system.standardError(), row.shown);
    EXPECT_EQ(system.standardOutput(), "");
  }
}

TEST(ReportFatalError, FlushesTheConsoleFirstAndWritesOnce) {
  // Keeps the descriptor of each write in call order, which the two separate output texts of the
  // fake could not show.
  class Recording : public FakeSystem {
   public:
    platform::Result writeStandard(int fd, const char* data, std::size_t size) override {
      order.push_back(fd);
      return FakeSystem::writeStandard(fd, data, size);
    }
    std::vector<int> order;
  } system;
  Console console(system);
  // The fake is no terminal, so this line is still in the buffer when the error is reported.
  console.displayLine("SHOWN BEFORE");
  EXPECT_EQ(reportFatalFileError(system, console, FileStatus::systemError(9)),
            ExitStatus::FatalError);
  EXPECT_EQ(system.standardOutput(), "SHOWN BEFORE\n");
  EXPECT_EQ(system.standardError(), "\nRun time error number: 009 \n");
  // One write to descriptor 1, then one to 2: the message must go out in a single call, after the
  // flush.
  EXPECT_EQ(system.order, (std::vector<int>{1, 2}));
}

TEST(ReportFatalError, FailedStandardErrorStillEndsAsFatal) {
  FakeSystem system;
  // Both streams fail, so neither the flush nor the message succeeds, and the status returned must
  // still be the fatal one.
  system.plan(Fault{Call::WriteStandardError, EPIPE});
  system.plan(Fault{Call::WriteStandardOutput, EPIPE});
  Console console(system);
  console.displayLine("LOST");
  EXPECT_EQ(reportFatalFileError(system, console, FileStatus::notFound()), ExitStatus::FatalError);
  EXPECT_EQ(system.standardError(), "");
}

TEST(ReportFatalFileError, UsesTheStatusNumber) {
  FakeSystem system;
  Console console(system);
  EXPECT_EQ(reportFatalFileError(system, console, FileStatus::notFound()), ExitStatus::FatalError);
  EXPECT_EQ(system.standardError(), "\nRun time error number: 013 \n");
}

}  // namespace
}  // namespace loctaly::runtime
