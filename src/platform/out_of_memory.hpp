#pragma once

#include <string_view>

namespace loctaly::platform {

/// What must be undone before a process out of memory ends; it must not allocate.
using OutOfMemoryCleanup = void (*)(void* context);

/// Makes a failed allocation anywhere in the process (a `std::bad_alloc` that nothing handles,
/// on any thread) end it through `endOutOfMemory`: installed as the terminate handler, which
/// runs before any stack is unwound, so the state the cleanup needs is still intact. `message`
/// must outlive the process; any other exception still aborts.
void installOutOfMemoryEnd(std::string_view message, int status);
/// Names what `endOutOfMemory` undoes first (nullptr for nothing); callable from any thread.
void setOutOfMemoryCleanup(OutOfMemoryCleanup cleanup, void* context);
/// Runs the cleanup, writes the message to standard error and ends the process with the status
/// given to `installOutOfMemoryEnd`; from any thread, without allocating.
[[noreturn]] void endOutOfMemory();

}  // namespace loctaly::platform
