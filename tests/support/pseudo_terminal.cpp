/*
 * Runs a program in a child process with its error output on a pseudo-terminal, gathers what
 * arrives there, and replays such bytes into the lines a screen would show. The constructor sets
 * the terminal up and forks; waiting, timed reading and finishing all go through `readSome`, which
 * appends to one growing text. Nothing is read between those calls, so the text is only as new as
 * the last of them. `finish` comes last, as it reaps the process, while `applyToScreen` needs no
 * running program.
 */
#include "support/pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

namespace loctaly::testing {

namespace {

void setColumns(int fd, unsigned short columns) {
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = columns;
  (void)::ioctl(fd, TIOCSWINSZ, &size);
}

}  // namespace

TerminalRun::TerminalRun(const std::vector<std::string>& command,
                         const std::filesystem::path& directory, unsigned short columns,
                         const std::filesystem::path& outputFile) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // `ptsname` may return storage that a later call overwrites, so the name is copied at once.
  const std::string slaveName = ::ptsname(master_);
  // The terminal passes bytes as they are written: no LF made CR LF, so the test sees the
  // program's own bytes.
  const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    throw std::runtime_error("pseudo-terminal not opened");
  }
  struct termios modes {};
  if (::tcgetattr(slave, &modes) == 0) {
    ::cfmakeraw(&modes);
    (void)::tcsetattr(slave, TCSANOW, &modes);
  }
  // Set before the fork, so the program finds the chosen width at its first query.
  setColumns(master_, columns);
  std::vector<char*> argv;
  for (const std::string& argument : command) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  // `execv` finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    // A signal mask survives exec, so signals blocked in the test process would stay blocked in
    // the program.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = ::open("/dev/null", O_RDONLY);
    const int output =
        outputFile.empty() ? slave : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || ::chdir(directory.c_str()) != 0 || ::dup2(input, 0) < 0 ||
        ::dup2(output, 1) < 0 || ::dup2(slave, 2) < 0) {
      ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
}

TerminalRun::~TerminalRun() {
  // After `finish`, `pid_` is -1, and `kill` with -1 would signal every process it may reach.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    (void)::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) {
    ::close(master_);
  }
}

bool TerminalRun::readSome(std::chrono::milliseconds wait) {
  pollfd watched{master_, POLLIN, 0};
  const int ready = ::poll(&watched, 1, static_cast<int>(wait.count()));
  if (ready <= 0) {
    // A timeout or an interrupted wait does not mean the terminal has closed, so the caller may go
    // on reading.
    return ready == 0 || errno == EINTR;
  }
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof(buffer));
  if (got <= 0) {
    return got < 0 && errno == EINTR;  // EIO: every writer has closed the terminal
  }
  received_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool TerminalRun::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The whole text is searched each time, so a match may date from before this call or span two
  // reads.
  while (received_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end || !readSome(std::chrono::milliseconds(20))) {
      return received_.find(text) != std::string::npos;
    }
  }
  return true;
}

void TerminalRun::readFor(std::chrono::milliseconds period) {
  const auto end = std::chrono::steady_clock::now() + period;
  while (std::chrono::steady_clock::now() < end && readSome(std::chrono::milliseconds(10))) {
  }
}

void TerminalRun::resize(unsigned short columns) {
  setColumns(master_, columns);
}

int TerminalRun::finish(std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Reading goes on while the program runs, since a full terminal buffer would block its writes
  // and keep it from exiting.
  while (std::chrono::steady_clock::now() < end && readSome(std::chrono::milliseconds(50))) {
  }
  if (std::chrono::steady_clock::now() >= end) {
    ::kill(pid_, SIGKILL);
  }
  int status = 0;
  (void)::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// State stays in `screen` between calls, so output can be applied in parts, but each ESC [ K must
// lie whole within one `bytes`.
void applyToScreen(TerminalScreen& screen, const std::string& bytes, std::size_t columns) {
  if (screen.lines.empty()) {
    screen.lines.emplace_back();
  }
  std::size_t& column = screen.column;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Taken anew for each byte, as adding a line may move the strings.
    std::string& line = screen.lines.back();
    const char c = bytes[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      screen.lines.emplace_back();
      column = 0;
    } else if (c == '\x1b' && bytes.compare(i, 3, "\x1b[K") == 0) {
      line.resize(std::min(line.size(), column));
      i += 2;
    } else {
      // With 80 columns, a character at 0-based column 78 still fits and one at 79 sets the flag.
      if (column + 1 >= columns) {
        screen.overflowed = true;
      }
      // CR moves back without erasing, so "abc", CR, "X" leaves "Xbc"; the line grows only when
      // the column is past its text.
      if (line.size() <= column) {
        line.resize(column + 1, ' ');
      }
      line[column++] = c;
    }
  }
}

}  // namespace loctaly::testing
