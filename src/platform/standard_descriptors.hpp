#pragma once

#include <cstdint>

namespace loctaly::platform {

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that nothing opened
/// later takes one of them and output meant for a closed standard output reaches no other
/// file. The stand-in cannot be used for its stream (standard input opened for writing, the
/// outputs for reading), so that using it fails with EBADF, as the closed descriptor would.
/// Call first thing in main, before anything else is opened.
void holdStandardDescriptors();

/// The most descriptors the process may have open (RLIMIT_NOFILE's soft limit); the largest
/// value when there is no limit or it cannot be read.
[[nodiscard]] std::uint64_t openFileLimit();

}  // namespace loctaly::platform
