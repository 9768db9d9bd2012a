#pragma once

namespace loctaly::platform {

/// Whether the descriptor `fd` is a terminal (a failed check counts as not).
[[nodiscard]] bool isTerminal(int fd);

}  // namespace loctaly::platform
