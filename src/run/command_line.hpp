#pragma once

#include "textio/fixed_text.hpp"

#include <array>
#include <cstddef>

#include "runtime/console.hpp"
#include "runtime/process.hpp"

namespace loctaly::run {

inline constexpr std::size_t kTargetLength = 50;
using CommandWord = textio::FixedText<kTargetLength>;

/// The parsed command line: the target (first word, cut or space-filled to 50) and "/D".
struct RunOptions {
  CommandWord target;
  bool detail = false;
};

/// The first three words of the command line, split at runs of spaces (a tab is part of a
/// word); each cut to 50 characters; words the line does not reach are all spaces.
[[nodiscard]] std::array<CommandWord, 3> splitCommandLine(const runtime::CommandLineText& line);

/// Whether the words ask for the help text: a first word that is empty or exactly "/?".
[[nodiscard]] bool asksForHelp(const std::array<CommandWord, 3>& words);

/// Splits `line` into `RunOptions`, or shows the help text and sets `helpShown`.
[[nodiscard]] RunOptions parseCommandLine(const runtime::CommandLineText& line,
                                          runtime::Console& console, bool& helpShown);

}  // namespace loctaly::run
