#pragma once

#include "platform/system.hpp"
#include "runtime/console.hpp"
#include "runtime/process.hpp"
#include "textio/file_status.hpp"

namespace loctaly::runtime {

/// The error number a failed status stands for: the byte after a "9", "35" as 13, any other
/// "3x" to "8x" as 100 + 10 x + y.
[[nodiscard]] int errorNumberOf(textio::FileStatus status);

/// Flushes the console, writes LF "Run time error number: " NNN " " LF to standard error and
/// returns the exit status 32; the caller closes what is open and ends the process.
[[nodiscard]] ExitStatus reportFatalError(platform::System& system, Console& console, int number);

/// `reportFatalError` with the error number of `status`, the failed status of a report operation.
[[nodiscard]] ExitStatus reportFatalFileError(platform::System& system, Console& console,
                                              textio::FileStatus status);

}  // namespace loctaly::runtime
