#pragma once

#include <cstddef>

namespace loctaly::platform {

/// The number of processors this process may run on (its affinity mask, which `taskset` and
/// container limits narrow), or the processors online when the mask cannot be read; at least 1.
[[nodiscard]] std::size_t usableProcessorCount();

}  // namespace loctaly::platform
