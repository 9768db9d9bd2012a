#include "platform/processor_count.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace loctaly::platform {
namespace {

TEST(UsableProcessorCount, FollowsTheAffinityMask) {
  const std::size_t all = usableProcessorCount();
  EXPECT_GE(all, 1U);
  // The mask belongs to the thread that asks: narrowed to one processor in a thread of its own,
  // as `taskset -c 0` narrows a whole process.
  std::size_t narrowed = 0;
  std::thread([&] {
    cpu_set_t current;
    CPU_ZERO(&current);
    ASSERT_EQ(sched_getaffinity(0, sizeof current, &current), 0);
    std::size_t first = 0;
    while (CPU_ISSET(first, &current) == 0) {
      ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    narrowed = usableProcessorCount();
  }).join();
  EXPECT_EQ(narrowed, 1U);
}

}  // namespace
}  // namespace loctaly::platform
