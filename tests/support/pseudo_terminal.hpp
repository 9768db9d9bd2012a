#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace loctaly::testing {

/// A program run with standard error on a pseudo-terminal of a chosen width, and standard
/// output on that same terminal or in a file; standard input from /dev/null. Everything the
/// terminal receives is kept, in order, so that a test can see what a user's screen was sent.
class TerminalRun {
 public:
  /// Starts `command` (an absolute path, then its arguments) in `directory` on a terminal of
  /// `columns`; standard output goes to the terminal when `outputFile` is empty, else to that
  /// file (created or emptied).
  TerminalRun(const std::vector<std::string>& command, const std::filesystem::path& directory,
              unsigned short columns, const std::filesystem::path& outputFile = {});
  /// Kills and reaps the process if `finish` has not.
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  /// Reads what the terminal received until `text` is among it or `timeout` has passed;
  /// whether it was seen.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout);
  /// Reads what the terminal receives for `period`.
  void readFor(std::chrono::milliseconds period);
  /// Gives the terminal a new width, as a window that is resized does (SIGWINCH included).
  void resize(unsigned short columns);
  /// Everything the terminal has received so far.
  [[nodiscard]] const std::string& received() const { return received_; }
  /// Reads to the end and waits for the process; its exit status, or -1 when a signal ended
  /// it or it outlived `timeout` and was killed.
  int finish(std::chrono::seconds timeout = std::chrono::seconds(60));

 private:
  // Reads whatever is there within `wait`; false once the terminal has no writer left.
  bool readSome(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string received_;
};

/// What a terminal of `columns` shows after `bytes`: each line as it stands, with the escapes
/// a progress display uses (CR, LF, ESC [ K) applied. `overflowed` is set when a character was
/// written in the last column or past it, where a terminal would wrap.
struct TerminalScreen {
  std::vector<std::string> lines;
  std::size_t column = 0;
  bool overflowed = false;
};
void applyToScreen(TerminalScreen& screen, const std::string& bytes, std::size_t columns);

}  // namespace loctaly::testing
