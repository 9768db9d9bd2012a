#include "runtime/process.hpp"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace loctaly::runtime {

namespace {

constexpr int kLargestExitStatus = 255;

/// The two low-order decimal digits of `value`, for a date field.
void putTwoDigits(DateText& date, std::size_t index, int value) {
  const int digits = ((value % 100) + 100) % 100;
  date[index] = static_cast<char>('0' + digits / 10);
  date[index + 1] = static_cast<char>('0' + digits % 10);
}

}  // namespace

std::optional<CommandLineText> readCommandLine(std::span<const std::string_view> arguments) {
  std::string tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) {
      tail += ' ';
    }
    tail += arguments[i];
  }
  std::string_view rest = tail;
  const auto skipSpaces = [&rest] {
    const std::size_t first = rest.find_first_not_of(' ');
    rest.remove_prefix(first == std::string_view::npos ? rest.size() : first);
  };
  skipSpaces();
  // A "(" alone at the end, or "()", is ordinary text; any other leading "(" opens a group of
  // settings that is not part of the command line.
  if (rest.size() >= 2 && rest[0] == '(' && rest[1] != ')') {
    const std::size_t close = rest.find(')', 1);
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    rest.remove_prefix(close + 1);
    skipSpaces();
  }
  return CommandLineText(rest);
}

DateText currentDate(platform::System& system) {
  const platform::LocalDate date = system.localDate();
  DateText text;
  putTwoDigits(text, 0, date.year);
  putTwoDigits(text, 2, date.month);
  putTwoDigits(text, 4, date.day);
  return text;
}

void endProcess(platform::System& system, Console& console, int status) {
  console.flush();
  const bool inRange = status >= 0 && status <= kLargestExitStatus;
  system.exitProcess(inRange ? status : kLargestExitStatus);
  // Not reached: the compiler cannot see that a call through the interface does not return.
  std::abort();
}

}  // namespace loctaly::runtime
