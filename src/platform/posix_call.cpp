/*
 * Draws 64 bits from the kernel's random pool, falling back to clock and process id.
 */
#include "platform/posix_call.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <ctime>

namespace loctaly::platform::posix {

std::uint64_t unpredictableBits() {
  std::uint64_t number = 0;
  const Result drawn = retrying([&] { return ::getrandom(&number, sizeof number, GRND_NONBLOCK); });
  if (drawn.ok() && drawn.value == static_cast<std::int64_t>(sizeof number)) {
    return number;
  }
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds stay below 2^30, so the shifted seconds do not overlap them; the process id is
  // mixed in from bit 48.
  return (static_cast<std::uint64_t>(now.tv_sec) << 30) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
         (static_cast<std::uint64_t>(::getpid()) << 48);
}

}  // namespace loctaly::platform::posix
