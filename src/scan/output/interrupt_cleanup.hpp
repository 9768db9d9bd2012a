#pragma once

#include "platform/output_system.hpp"
#include "platform/termination_signals.hpp"

#include <mutex>
#include <string>

namespace loctaly::scan {

/// The temporary file that must not outlive a run ended by a signal. Creating, renaming and
/// removing it happen under the same lock that the signal's removal takes, so a signal either
/// removes the temporary before the rename or finds nothing left to remove, and no file of the
/// same name that somebody else creates is ever removed.
class PendingRemoval {
 public:
  /// Held while the temporary is created, renamed or removed.
  [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
  /// Names the file to remove on a signal (empty for none); only under `lock()`.
  void setLocked(std::string path) { path_ = std::move(path); }
  /// Tells that the temporary has replaced the file; only under `lock()`. From then on a
  /// signal changes nothing: the run ends with its own status.
  void placedLocked();
  /// Whether the output is in place; otherwise removes the named file, if any, and keeps the
  /// lock for good: nothing creates or renames the temporary again while the process ends.
  [[nodiscard]] bool removeForSignal(platform::OutputSystem& system);
  /// The signals to hold to the end once the output is in place.
  void holdSignalsOnPlacement(platform::TerminationSignals* signals) { signals_ = signals; }
  /// As `removeForSignal`, for a process that ends out of memory: the lock may be held by the
  /// very thread that ran out (it allocates a name under it, before any file exists), so it is
  /// only tried.
  void removeForEnd(platform::OutputSystem& system);

 private:
  std::mutex mutex_;
  std::string path_;
  bool placed_ = false;
  platform::TerminationSignals* signals_ = nullptr;
};

/// Makes the signals that end a process remove the file `removal` names and then end the
/// process by the same signal (status 128 + signal), until the output is in place; after that
/// they are taken and the run ends with its own status. Call at the start of the run, before any other thread
/// starts; fails with the raw error when the signal thread cannot start.
/// Makes a run that ends out of memory remove the file `removal` names first, until the guard
/// returned goes.
class OutOfMemoryRemoval {
 public:
  OutOfMemoryRemoval(PendingRemoval& removal, platform::OutputSystem& system);
  OutOfMemoryRemoval(const OutOfMemoryRemoval&) = delete;
  OutOfMemoryRemoval& operator=(const OutOfMemoryRemoval&) = delete;
  ~OutOfMemoryRemoval();

 private:
  PendingRemoval* removal_;
  platform::OutputSystem* system_;
};

[[nodiscard]] platform::Result installInterruptCleanup(platform::TerminationSignals& signals,
                                                       PendingRemoval& removal,
                                                       platform::OutputSystem& system);

}  // namespace loctaly::scan
