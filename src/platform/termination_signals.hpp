#pragma once

#include "platform/system.hpp"
#include "platform/thread_system.hpp"

#include <atomic>
#include <cstdint>
#include <functional>

namespace loctaly::platform {

/// Takes the signals that end a process by default (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1,
/// SIGUSR2, SIGALRM) on a thread of its own, where what they must undo runs as
/// ordinary code rather than in an asynchronous handler. A signal the process was started with
/// ignored (`nohup`, a background job) stays ignored.
class TerminationSignals {
 public:
  explicit TerminationSignals(ThreadSystem& threads) : threads_(&threads) {}
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;
  ~TerminationSignals() { stop(); }

  /// Blocks the signals in the calling thread, so that every thread it starts afterwards
  /// inherits the block: call it before any other thread starts. Then starts the thread that
  /// waits for them; when one comes, `onSignal` runs there with its number and, when it returns
  /// true, the process ends by that signal, as if it had never been caught; when it returns
  /// false, the signal is taken as done with and the thread waits on. Fails with the raw error,
  /// the signals left as they were.
  Result start(std::function<bool(int signal)> onSignal);
  /// Ends the waiting thread and unblocks the signals again (one that came meanwhile then takes
  /// its default action), unless `holdToEnd` was called. Nothing to do when not started.
  void stop();
  /// Keeps the signals blocked past `stop`, to the end of the process: once the run's outcome
  /// is settled, no signal may change how it ends. Callable from any thread.
  void holdToEnd() { heldToEnd_.store(true); }

 private:
  ThreadSystem* threads_;
  std::function<bool(int)> onSignal_;
  std::int64_t thread_ = 0;
  int signalFd_ = -1;
  int wakeFd_ = -1;
  // The signals that `start` blocked, one bit each, which `stop` unblocks.
  std::uint32_t blockedHere_ = 0;
  bool started_ = false;
  std::atomic<bool> heldToEnd_{false};
};

/// Ends the process by `signal` with its default action, from any thread: the way a process
/// that has cleaned up after a signal reports that signal to its parent (status 128 + signal in
/// a shell).
[[noreturn]] void endProcessBySignal(int signal);

}  // namespace loctaly::platform
