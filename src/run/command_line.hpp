#pragma once

#include "textio/console.hpp"
#include "textio/fixed_text.hpp"
#include "textio/process.hpp"

#include <array>
#include <cstddef>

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
[[nodiscard]] std::array<CommandWord, 3> splitCommandLine(const textio::CommandLineText& line);

/// Whether the words ask for the help text: a first word that is empty or exactly "/?".
[[nodiscard]] bool asksForHelp(const std::array<CommandWord, 3>& words);

/// Splits `line` into `RunOptions`, or shows the help text and sets `helpShown`.
[[nodiscard]] RunOptions parseCommandLine(const textio::CommandLineText& line,
                                          textio::Console& console, bool& helpShown);

}  // namespace loctaly::run
