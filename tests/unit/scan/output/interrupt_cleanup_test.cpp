/*
 * Checks what a termination signal does to output that is half written. A forked child installs
 * the handling and writes slowly to its output file; the parent waits until the temporary file
 * holds something, sends the signal, and then looks at how the child ended and what is left in the
 * directory. The last test stays in one process and checks that the signal mask is changed by
 * start and given back by stop.
 */
#include "scan/output/interrupt_cleanup.hpp"

#include "platform/posix_output_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/termination_signals.hpp"
#include "scan/output/output_file.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// What the child does: install the handling, then write to the output file slowly until a signal
// ends the process. Never returns into the test framework.
[[noreturn]] void writeUntilSignalled(const std::string& path, bool ignoreInterrupt) {
  // This has to come before the handling is installed, which is when an ignored signal must be
  // noticed and left alone.
  if (ignoreInterrupt) {
    std::signal(SIGINT, SIG_IGN);
  }
  platform::PosixOutputSystem system;
  platform::PosixThreadSystem threads;
  platform::TerminationSignals signals(threads);
  PendingRemoval removal;
  // Installed before the file is opened, so once the parent sees a temporary, the handling is in
  // place. Each failure has its own exit code, and _exit skips the exit handlers and buffers
  // inherited from the test process.
  if (!installInterruptCleanup(signals, removal, system).ok()) {
    ::_exit(10);
  }
  // Shares removal with the signal handling, which is how the two sides deal with the same
  // temporary file.
  OutputFile file(system, &removal);
  if (!file.open(path).ok()) {
    ::_exit(11);
  }
  const std::string chunk(4096, 'r');
  // At 1 ms or more a round this lasts at least 30 seconds, longer than the parent's two waits of
  // about ten seconds together, so the child does not run out of work before the signal.
  for (int round = 0; round < 30000; ++round) {
    if (!file.write(chunk)) {
      ::_exit(12);
    }
    std::this_thread::sleep_for(1ms);
  }
  ::_exit(13);  // no signal came
}

// The temporary beside "out.csv", once it holds something.
bool temporaryHoldsOutput(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    std::error_code error;
    // The file can vanish between the listing and this call, so the form that reports an error
    // instead of throwing is used. On failure the size returned is huge, not 0, which is why error
    // is tested after it.
    if (name.starts_with(".out.csv.") && fs::file_size(entry.path(), error) > 0 && !error) {
      return true;
    }
  }
  return false;
}

// How the child ended, waiting at most ten seconds; -1 if it had not ended by then.
int waitForChild(pid_t child) {
  for (int tries = 0; tries < 2000; ++tries) {
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child is still running, so the loop can
    // give up after 2000 waits of 5 ms.
    if (::waitpid(child, &status, WNOHANG) == child) {
      return status;
    }
    std::this_thread::sleep_for(5ms);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -1;
}

// The order of a directory listing is unspecified, so compare the result only where at most one
// name is expected.
std::vector<std::string> entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Waits, up to ten seconds, until the child's temporary file beside `dir`'s output holds output.
bool waitUntilWriting(const fs::path& dir) {
  for (int tries = 0; tries < 2000; ++tries) {
    if (temporaryHoldsOutput(dir)) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

class InterruptCleanupTest : public ::testing::TestWithParam<int> {};

TEST_P(InterruptCleanupTest, ASignalDuringALongWriteRemovesTheTemporaryAndEndsByIt) {
  const int signal = GetParam();
  TempDir dir;
  // The child writes to the same name, so this shows that an interrupted write leaves the earlier
  // output untouched.
  dir.write("out.csv", "old rows\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writeUntilSignalled((dir.path() / "out.csv").string(), false);
  }
  // Without this wait the signal could arrive before the handling is installed, and there would be
  // no temporary to remove.
  ASSERT_TRUE(waitUntilWriting(dir.path()));
  ::kill(child, signal);
  const int status = waitForChild(child);
  // Ending by the signal itself, not by an exit code, lets a shell or other parent see that the
  // program was interrupted.
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_EQ(dir.read("out.csv"), "old rows\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.csv"});
}

INSTANTIATE_TEST_SUITE_P(EachTerminationSignal, InterruptCleanupTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(InterruptCleanup, ASignalIgnoredAtStartStaysIgnored) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writeUntilSignalled((dir.path() / "out.csv").string(), true);
  }
  ASSERT_TRUE(waitUntilWriting(dir.path()));
  ::kill(child, SIGINT);
  // Gives a child that wrongly reacts to SIGINT time to end before it is looked at.
  std::this_thread::sleep_for(200ms);
  int status = 0;
  // A result of 0 means the child is still running.
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "ended by an ignored SIGINT";
  ::kill(child, SIGTERM);
  status = waitForChild(child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // SIGTERM is still handled with SIGINT ignored, and there was no out.csv beforehand, so nothing
  // at all may be left.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(TerminationSignals, StopGivesTheSignalsBack) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  // SIGINT must be unblocked at the start, or the checks after stop would prove nothing.
  ASSERT_EQ(sigismember(&before, SIGINT), 0);
  platform::PosixThreadSystem threads;
  platform::TerminationSignals signals(threads);
  ASSERT_TRUE(signals.start([](int) { return true; }).ok());
  // A second start while the first is active is refused.
  EXPECT_EQ(signals.start([](int) { return true; }).error, EBUSY);
  sigset_t during;
  pthread_sigmask(SIG_SETMASK, nullptr, &during);
  // start blocks the three signals in the calling thread.
  EXPECT_EQ(sigismember(&during, SIGINT), 1);
  EXPECT_EQ(sigismember(&during, SIGTERM), 1);
  EXPECT_EQ(sigismember(&during, SIGHUP), 1);
  signals.stop();
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EQ(sigismember(&after, signal), 0) << signal;
  }
  signals.stop();  // twice is harmless
}

}  // namespace
}  // namespace loctaly::scan
