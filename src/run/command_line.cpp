/*
 * Cuts the command line into three space-filled words and reads the options from them by position:
 * the first is the help request or the target, the second may ask for detail, and the third is not
 * looked at.
 */
#include "run/command_line.hpp"

#include <cstddef>
#include <string_view>

namespace loctaly::run {

namespace {

constexpr std::string_view kHelpRequest = "/?";

bool wordIs(const CommandWord& word, std::string_view text) {
  return word.trimmedRight() == text;
}

}  // namespace

std::array<CommandWord, 3> splitCommandLine(const runtime::CommandLineText& line) {
  std::array<CommandWord, 3> words;
  const std::string_view text = line.view();
  std::size_t position = 0;
  for (CommandWord& word : words) {
    if (position >= text.size()) {
      break;
    }
    const std::size_t start = position;
    while (position < text.size() && text[position] != ' ') {
      ++position;
    }
    // A word longer than the field keeps its head; what follows it is still the next word.
    word.put(1, text.substr(start, position - start));
    // Skipping the whole run, the fill after the last word included, keeps a wide gap from giving
    // an empty word.
    while (position < text.size() && text[position] == ' ') {
      ++position;
    }
  }
  return words;
}

bool asksForHelp(const std::array<CommandWord, 3>& words) {
  return wordIs(words[0], "") || wordIs(words[0], kHelpRequest);
}

RunOptions parseCommandLine(const runtime::CommandLineText& line) {
  const std::array<CommandWord, 3> words = splitCommandLine(line);
  RunOptions options;
  if (asksForHelp(words)) {
    options.help = true;
    return options;
  }
  options.target = words[0];
  // Position matters: "/D" as the third word leaves detail off.
  options.detail = wordIs(words[1], "/D") || wordIs(words[1], "/d");
  return options;
}

}  // namespace loctaly::run
