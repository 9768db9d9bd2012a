#pragma once

#include "platform/system.hpp"
#include "runtime/console.hpp"
#include "runtime/process.hpp"

#include <span>
#include <string_view>

namespace loctaly::run {

/// One whole run over `arguments` (argv[1] onward): the banner, the command line, the report, the
/// file loop, the totals and the closing of every file. Returns the exit status and leaves the
/// process running, so tests can drive a whole run in-process.
[[nodiscard]] runtime::ExitStatus runProgram(platform::System& system, runtime::Console& console,
                                             std::span<const std::string_view> arguments);

/// `runProgram`, then the end of the process with its exit status.
[[noreturn]] void runMain(platform::System& system, std::span<const std::string_view> arguments);

}  // namespace loctaly::run
