#include "platform/termination_signals.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <utility>

namespace loctaly::platform {

namespace {

// Every signal whose default action ends the process and that another process may send to
// end it; SIGPIPE is ignored and met as EPIPE, where the output is written.
constexpr std::array<int, 7> kTerminationSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                                    SIGUSR1, SIGUSR2, SIGALRM};

// The signals to take: those the process was not started with ignored.
sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kTerminationSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&set, signal);
    }
  }
  return set;
}

void closeQuietly(int fd) {
  if (fd >= 0) {
    ::close(fd);
  }
}

// Waits for a signal on `signalFd` or for the wake-up on `wakeFd`; the signal, or 0 for the
// wake-up or an error that leaves nothing to wait for.
int nextSignal(int signalFd, int wakeFd) {
  for (;;) {
    std::array<pollfd, 2> watched = {{{signalFd, POLLIN, 0}, {wakeFd, POLLIN, 0}}};
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return 0;
    }
    // The wake-up is looked at first: if a signal is ready too, it stays pending until `stop`
    // unblocks it.
    if ((watched[1].revents & POLLIN) != 0) {
      return 0;
    }
    if ((watched[0].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      const ssize_t got = ::read(signalFd, &info, sizeof info);
      if (got == static_cast<ssize_t>(sizeof info)) {
        return static_cast<int>(info.ssi_signo);
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
        continue;
      }
      return 0;
    }
    // An error or hang-up without POLLIN would make the next poll return at once, so going on
    // would spin.
    if ((watched[0].revents | watched[1].revents) != 0) {
      return 0;
    }
  }
}

}  // namespace

Result TerminationSignals::start(std::function<bool(int signal)> onSignal) {
  if (started_) {
    return Result{0, EBUSY};
  }
  const sigset_t watched = watchedSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &watched, &previous);
  blockedHere_ = 0;
  for (const int signal : kTerminationSignals) {
    if (sigismember(&watched, signal) == 1 && sigismember(&previous, signal) == 0) {
      blockedHere_ |= 1U << static_cast<unsigned>(signal);
    }
  }
  signalFd_ = ::signalfd(-1, &watched, SFD_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  Result result;
  if (signalFd_ < 0 || wakeFd_ < 0) {
    result = Result{0, errno};
  } else {
    onSignal_ = std::move(onSignal);
    result = threads_->startThread([this] {
      for (int signal = nextSignal(signalFd_, wakeFd_); signal != 0;
           signal = nextSignal(signalFd_, wakeFd_)) {
        if (onSignal_(signal)) {
          endProcessBySignal(signal);
        }
      }
    });
  }
  if (!result.ok()) {
    closeQuietly(signalFd_);
    closeQuietly(wakeFd_);
    signalFd_ = -1;
    wakeFd_ = -1;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
  }
  thread_ = result.value;
  started_ = true;
  return Result{};
}

void TerminationSignals::stop() {
  if (!started_) {
    return;
  }
  const std::uint64_t one = 1;
  while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  threads_->joinThread(thread_);
  closeQuietly(signalFd_);
  closeQuietly(wakeFd_);
  signalFd_ = -1;
  wakeFd_ = -1;
  started_ = false;
  if (heldToEnd_.load()) {
    return;
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : kTerminationSignals) {
    if ((blockedHere_ & (1U << static_cast<unsigned>(signal))) != 0) {
      sigaddset(&blocked, signal);
    }
  }
  pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
}

void endProcessBySignal(int signal) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  // The default action is set before the signal is unblocked, or one already pending would still
  // go to the old handler.
  sigaction(signal, &defaultAction, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Raised at the calling thread, which is the one thread sure to have it unblocked.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // Only a signal whose default is not to end the process gets here.
  ::_exit(128 + signal);
}

}  // namespace loctaly::platform
