#pragma once

#include <array>
#include <string_view>

namespace loctaly::textio {

/// The two-character result of every file operation: "00" success, "04" record delivered with a
/// dangling escape, "10" end of file, "35" not found, "4x" wrong state, "9" + error-number byte.
struct FileStatus {
  std::array<char, 2> code{'0', '0'};

  static constexpr FileStatus of(char first, char second) { return FileStatus{{first, second}}; }
  static constexpr FileStatus success() { return of('0', '0'); }
  static constexpr FileStatus escapeAtEnd() { return of('0', '4'); }
  static constexpr FileStatus endOfFile() { return of('1', '0'); }
  static constexpr FileStatus notFound() { return of('3', '5'); }
  static constexpr FileStatus alreadyOpen() { return of('4', '1'); }
  static constexpr FileStatus notOpen() { return of('4', '2'); }
  static constexpr FileStatus readAfterEnd() { return of('4', '6'); }
  static constexpr FileStatus notOpenForInput() { return of('4', '7'); }
  static constexpr FileStatus notOpenForOutput() { return of('4', '8'); }
  /// "9" followed by the byte whose value is `errorNumber` (not a digit: 65 is 'A').
  static constexpr FileStatus systemError(unsigned char errorNumber) {
    return of('9', static_cast<char>(errorNumber));
  }

  [[nodiscard]] constexpr char first() const { return code[0]; }
  [[nodiscard]] constexpr char second() const { return code[1]; }
  [[nodiscard]] constexpr bool isSuccess() const { return code[0] == '0'; }
  [[nodiscard]] constexpr bool isEndOfFile() const { return code[0] == '1'; }
  /// A failure of the file or device, or an operation in the wrong state ('3' and above).
  [[nodiscard]] constexpr bool isFailure() const {
    return static_cast<unsigned char>(code[0]) >= static_cast<unsigned char>('3');
  }
  /// Both characters as they are, for messages that show the status.
  [[nodiscard]] constexpr std::string_view text() const { return {code.data(), 2}; }

  friend constexpr bool operator==(const FileStatus&, const FileStatus&) = default;
};

}  // namespace loctaly::textio
