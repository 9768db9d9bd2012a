#include "runtime/fatal_error.hpp"

#include "textio/error_number.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace loctaly::runtime {

namespace {

// Standard error texts below are byte-exact output.
constexpr std::string_view kReportStart = "\nRun time error number: ";
constexpr std::string_view kReportEnd = " \n";

// The number "35", a file that does not exist, stands for.
constexpr int kNotFoundNumber = 13;
constexpr int kStandardError = 2;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int errorNumberOf(textio::FileStatus status) {
  const char first = status.first();
  const char second = status.second();
  if (first == '9') {
    return static_cast<unsigned char>(second);
  }
  if (status == textio::FileStatus::notFound()) {
    return kNotFoundNumber;
  }
  if (first >= '3' && first <= '8' && isDigit(second)) {
    return 100 + 10 * (first - '0') + (second - '0');
  }
  // Not a failure status at all; should one arrive, it still ends the run as a failure.
  return textio::error_number::kDeviceFailure;
}

ExitStatus reportFatalError(platform::System& system, Console& console, int number) {
  console.flush();
  const int shown = number < 0 ? 0 : (number > 999 ? 999 : number);
  std::array<char, kReportStart.size() + 3 + kReportEnd.size()> message{};
  std::size_t length = kReportStart.copy(message.data(), kReportStart.size());
  message[length++] = static_cast<char>('0' + shown / 100);
  message[length++] = static_cast<char>('0' + shown / 10 % 10);
  message[length++] = static_cast<char>('0' + shown % 10);
  length += kReportEnd.copy(message.data() + length, kReportEnd.size());

  // Nothing more can be done when standard error cannot be written; the run ends as it would.
  std::size_t written = 0;
  while (written < length) {
    const platform::Result result =
        system.writeStandard(kStandardError, message.data() + written, length - written);
    if (!result.ok() || result.value <= 0) {
      break;
    }
    written += static_cast<std::size_t>(result.value);
  }
  return ExitStatus::FatalError;
}

ExitStatus reportFatalFileError(platform::System& system, Console& console,
                                textio::FileStatus status) {
  return reportFatalError(system, console, errorNumberOf(status));
}

}  // namespace loctaly::runtime
