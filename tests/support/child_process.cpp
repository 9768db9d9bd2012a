/*
 * Runs a program with both its outputs on pipes and gathers what it writes and how it ends. The
 * constructor forks, readLine and closeOutput may then act on standard output, and finish drains
 * both pipes together before it reaps the child. A descriptor or pid of -1 means that there is
 * nothing left to close or reap.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <utility>

namespace loctaly::testing {

namespace {

constexpr int kExecFailed = 127;

void closeIfOpen(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::filesystem::path& directory) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the child from holding the reading ends, with which it would never meet a
  // broken pipe. The copies dup2 makes lack the flag and so outlive exec.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    throw std::runtime_error("pipe failed");
  }
  // Built before the fork, because allocating memory is not async-signal-safe.
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  const std::string where = directory.string();

  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    if (::chdir(where.c_str()) != 0) {
      ::_exit(kExecFailed);
    }
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    // An ignored signal stays ignored across exec, so the defaults are set here.
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE, SIGHUP}) {
      ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(kExecFailed);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (pid_ < 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    throw std::runtime_error("fork failed");
  }
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
}

ChildProcess::~ChildProcess() {
  closeIfOpen(outFd_);
  closeIfOpen(errFd_);
  // finish sets pid_ to -1 after reaping, so a pid the system may have given out again is not
  // killed here.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

std::string ChildProcess::readLine() {
  for (;;) {
    const std::size_t end = pendingOut_.find('\n');
    if (end != std::string::npos) {
      std::string line = pendingOut_.substr(0, end + 1);
      pendingOut_.erase(0, end + 1);
      return line;
    }
    char chunk[4096];
    const ssize_t got = outFd_ < 0 ? 0 : ::read(outFd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // At the end of the output or on an error the unfinished line is returned, possibly empty.
    if (got <= 0) {
      return std::exchange(pendingOut_, std::string());
    }
    pendingOut_.append(chunk, static_cast<std::size_t>(got));
  }
}

void ChildProcess::closeOutput() {
  closeIfOpen(outFd_);
  pendingOut_.clear();
}

ChildOutcome ChildProcess::finish(std::chrono::seconds timeout) {
  ChildOutcome outcome;
  outcome.out = std::exchange(pendingOut_, std::string());
  int* fds[2] = {&outFd_, &errFd_};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pollfd polled[2];
    nfds_t count = 0;
    int which[2];
    for (int i = 0; i < 2; ++i) {
      if (*fds[i] >= 0) {
        polled[count] = {*fds[i], POLLIN, 0};
        // Closed pipes are left out, so `which` leads back to the sink: after closeOutput,
        // polled[0] is standard error and which[0] is 1.
        which[count++] = i;
      }
    }
    if (count == 0) {
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timedOut = true;
      ::kill(pid_, SIGKILL);
      break;
    }
    // An interrupted poll leaves revents at 0, so the loop below reads nothing and the next round
    // works out the time left anew.
    if (::poll(polled, count, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // A hang-up is read too: bytes may still be waiting, and only a read of 0 shows the end.
      if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
      char chunk[65536];
      const ssize_t got = ::read(polled[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[which[i]]->append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        closeIfOpen(*fds[which[i]]);
      }
    }
  }
  closeIfOpen(outFd_);
  closeIfOpen(errFd_);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  } else {
    outcome.exitStatus = WEXITSTATUS(status);
  }
  return outcome;
}

ChildOutcome runChild(const std::vector<std::string>& command,
                      const std::filesystem::path& directory, std::chrono::seconds timeout) {
  ChildProcess child(command, directory);
  return child.finish(timeout);
}

}  // namespace loctaly::testing
