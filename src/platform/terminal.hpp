#pragma once

#include <cstddef>

namespace loctaly::platform {

/// Whether the descriptor `fd` is a terminal (a failed check counts as not).
[[nodiscard]] bool isTerminal(int fd);

/// Whether the descriptors `a` and `b` lead to one file (one terminal, one pipe), whatever
/// names reached it; a failed check counts as not.
[[nodiscard]] bool isSameFile(int a, int b);

/// The columns of the terminal `fd` is, as it stands now; 0 when it is no terminal or does not
/// say.
[[nodiscard]] std::size_t terminalColumns(int fd);

}  // namespace loctaly::platform
