#include "platform/processor_count.hpp"

#include <sched.h>
#include <unistd.h>

#include <cerrno>

namespace loctaly::platform {

std::size_t usableProcessorCount() {
  // The mask must be at least as large as the kernel's: grow it until the call accepts it.
  for (std::size_t processors = 1024; processors <= (std::size_t{1} << 20); processors *= 2) {
    cpu_set_t* mask = CPU_ALLOC(processors);
    if (mask == nullptr) {
      break;
    }
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, mask);
    const int result = sched_getaffinity(0, size, mask);
    const int error = errno;
    const int count = result == 0 ? CPU_COUNT_S(size, mask) : 0;
    CPU_FREE(mask);
    if (result == 0) {
      return count > 0 ? static_cast<std::size_t>(count) : 1;
    }
    if (error != EINVAL) {
      break;
    }
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace loctaly::platform
