#pragma once

#include "runtime/process.hpp"
#include "textio/fixed_text.hpp"

#include <array>
#include <cstddef>

namespace loctaly::run {

inline constexpr std::size_t kTargetLength = 50;
using CommandWord = textio::FixedText<kTargetLength>;

/// The parsed command line: a request for the help text, or the target (first word, cut or
/// space-filled to 50) and "/D".
struct RunOptions {
  bool help = false;
  CommandWord target;
  bool detail = false;
};

/// The first three words of the command line, split at runs of spaces (a tab is part of a
/// word); each cut to 50 characters; words the line does not reach are all spaces.
[[nodiscard]] std::array<CommandWord, 3> splitCommandLine(const runtime::CommandLineText& line);

/// Whether the words ask for the help text: a first word that is empty or exactly "/?".
[[nodiscard]] bool asksForHelp(const std::array<CommandWord, 3>& words);

/// The options `line` gives; shows nothing.
[[nodiscard]] RunOptions parseCommandLine(const runtime::CommandLineText& line);

}  // namespace loctaly::run
