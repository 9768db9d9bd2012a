#pragma once

#include "platform/system.hpp"
#include "runtime/console.hpp"
#include "textio/fixed_text.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace loctaly::runtime {

using CommandLineText = textio::FixedText<128>;
/// The date as YYMMDD, all digits.
using DateText = textio::FixedText<6>;

enum class ExitStatus : int { Success = 0, FatalError = 32 };

/// What a step of the run that may end it returns: empty when the run goes on; otherwise the
/// status the run ends with, whatever ended it (a message, a fatal error) being out already.
/// The caller returns it at once.
using RunEnd = std::optional<ExitStatus>;

/// The error number of a "(" at the start of the command tail that no ")" closes.
inline constexpr int kUnmatchedParenthesisError = 155;

/// The command line from the program's arguments (argv[1] onward, joined with one space):
/// leading spaces skipped, a leading settings group "(...)" and the spaces after it removed, cut
/// or space-filled to 128. Empty when a "(" opens a group that no ")" closes.
[[nodiscard]] std::optional<CommandLineText> readCommandLine(
    std::span<const std::string_view> arguments);

/// Today's local date as YYMMDD.
[[nodiscard]] DateText currentDate(platform::System& system);

/// Flushes the console and ends the process with `status`, or 255 for a status above 255.
[[noreturn]] void endProcess(platform::System& system, Console& console, int status);

}  // namespace loctaly::runtime
