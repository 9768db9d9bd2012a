#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace loctaly::testing {

/// How a child process ended and what it wrote.
struct ChildOutcome {
  /// The exit status, or -1 when a signal ended the process.
  int exitStatus = -1;
  /// The signal that ended the process, 0 when it exited.
  int signal = 0;
  std::string out;
  std::string err;
  /// The process outlived its deadline and was killed.
  bool timedOut = false;

  /// The status as a shell shows it: the exit status, or 128 + the signal.
  [[nodiscard]] int shellStatus() const { return signal != 0 ? 128 + signal : exitStatus; }
};

/// A program run in a directory of its own, standard input from /dev/null, both outputs to
/// pipes. It starts with SIGINT, SIGTERM and SIGPIPE at their default actions and no signal
/// blocked, whatever the test process has set, so that it meets signals as a shell's child does.
class ChildProcess {
 public:
  /// Starts `command` (its first word looked up in PATH) in `directory`.
  ChildProcess(const std::vector<std::string>& command, const std::filesystem::path& directory);
  /// Kills and reaps the process if `finish` has not.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }
  /// Reads standard output up to and including its first LF (or its end), as `head -1` does.
  [[nodiscard]] std::string readLine();
  /// Closes the reading end of standard output: the child's next write meets a broken pipe.
  void closeOutput();
  /// Reads what is left of both outputs to their end and waits for the process; kills it once
  /// `timeout` has passed.
  ChildOutcome finish(std::chrono::seconds timeout = std::chrono::seconds(60));

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string pendingOut_;  // read past the line readLine gave
};

/// Runs `command` in `directory` to its end (see ChildProcess).
ChildOutcome runChild(const std::vector<std::string>& command,
                      const std::filesystem::path& directory,
                      std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace loctaly::testing
