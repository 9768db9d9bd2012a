#include "platform/out_of_memory.hpp"

#include "platform/posix_thread_system.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

namespace loctaly::platform {
namespace {

// Stands for the run's `-o` temporary, which the end must remove.
void removeNamedFile(void* path) { ::unlink(static_cast<const char*>(path)); }

[[noreturn]] void throwOutOfMemory() { throw std::bad_alloc(); }
[[noreturn]] void throwOther() { throw std::logic_error("other"); }

class OutOfMemoryEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::ofstream(temporary_) << "partial";
  }
  void TearDown() override { std::filesystem::remove(temporary_); }

  // The process's own end, set up as loctaly-scan's main sets it up.
  void installEnd() {
    installOutOfMemoryEnd("loctaly-scan: out of memory\n", 2);
    setOutOfMemoryCleanup(removeNamedFile, const_cast<char*>(temporary_.c_str()));
  }

  // Named after the test alone: the death test's child runs the test again in a process of its
  // own, and must find the same file.
  std::string temporary_ =
      (std::filesystem::temp_directory_path() /
       (std::string("loctaly_") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".partial"))
          .string();
};

// Wherever the allocation fails (a worker thread, or the thread that runs the run, where nothing
// catches it), the process ends with one line and status 2, and what it must undo is undone.
TEST_F(OutOfMemoryEnd, EndsTheRunInOneLineFromAnyThread) {
  EXPECT_EXIT(
      {
        installEnd();
        PosixThreadSystem threads;
        const Result started = threads.startThread([] { throwOutOfMemory(); });
        threads.joinThread(started.value);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(2), "^loctaly-scan: out of memory\n$");
  EXPECT_FALSE(std::filesystem::exists(temporary_));
  std::ofstream(temporary_) << "partial";
  EXPECT_EXIT(
      {
        installEnd();
        []() noexcept { throwOutOfMemory(); }();
      },
      ::testing::ExitedWithCode(2), "^loctaly-scan: out of memory\n$");
  EXPECT_FALSE(std::filesystem::exists(temporary_));
}

// Any other exception that nothing catches still aborts, as it did before.
TEST_F(OutOfMemoryEnd, LeavesOtherFailuresToAbort) {
  EXPECT_DEATH(
      {
        installEnd();
        []() noexcept { throwOther(); }();
      },
      "");
  EXPECT_TRUE(std::filesystem::exists(temporary_));
}

}  // namespace
}  // namespace loctaly::platform
