#pragma once

#include "platform/system.hpp"

#include <cerrno>
#include <cstdint>

namespace loctaly::platform::posix {

/// Bits that differ from run to run, for names nobody else is using: the kernel's random pool,
/// or, without it (early at boot, an old kernel), the clock and the process id, which still
/// differ between two runs; a name made from them is created exclusively, which keeps it safe.
[[nodiscard]] std::uint64_t unpredictableBits();

/// The Result of a call that returns -1 (or any negative value) and sets errno on failure.
inline Result fromCall(std::int64_t value) {
  if (value < 0) {
    return Result{0, errno};
  }
  return Result{value, 0};
}

/// Makes `call` again for as long as a signal interrupts it (EINTR). Not for close, which must
/// never be retried: the descriptor may be gone already and its number given to another file.
template <typename Call>
Result retrying(Call call) {
  for (;;) {
    const auto value = static_cast<std::int64_t>(call());
    if (value >= 0 || errno != EINTR) {
      return fromCall(value);
    }
  }
}

}  // namespace loctaly::platform::posix
