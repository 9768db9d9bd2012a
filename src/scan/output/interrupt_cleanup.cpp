/*
 * Removes the temporary output when a signal or lack of memory ends the run. The signal path waits
 * for the lock, so it sees a rename either done or not begun; the out-of-memory path only tries
 * it.
 */
#include "scan/output/interrupt_cleanup.hpp"

#include "platform/out_of_memory.hpp"

namespace loctaly::scan {

void PendingRemoval::placedLocked() {
  placed_ = true;
  if (signals_ != nullptr) {
    signals_->holdToEnd();
  }
}

bool PendingRemoval::removeForSignal(platform::OutputSystem& system) {
  mutex_.lock();  // NOLINT(bugprone-unused-return-value)
  if (placed_) {
    mutex_.unlock();
    return true;
  }
  // Never unlocked: the process ends by the signal right after this returns.
  if (!path_.empty()) {
    static_cast<void>(system.removeFile(path_));
    path_.clear();
  }
  return false;
}

void PendingRemoval::removeForEnd(platform::OutputSystem& system) {
  if (!mutex_.try_lock()) {
    return;
  }
  // The lock stays held on return, so no other thread can take it to create or rename the
  // temporary.
  if (!path_.empty()) {
    static_cast<void>(system.removeFile(path_));
  }
}

OutOfMemoryRemoval::OutOfMemoryRemoval(PendingRemoval& removal, platform::OutputSystem& system)
    : removal_(&removal), system_(&system) {
  platform::setOutOfMemoryCleanup(
      [](void* self) {
        auto* guard = static_cast<OutOfMemoryRemoval*>(self);
        guard->removal_->removeForEnd(*guard->system_);
      },
      this);
}

OutOfMemoryRemoval::~OutOfMemoryRemoval() { platform::setOutOfMemoryCleanup(nullptr, nullptr); }

platform::Result installInterruptCleanup(platform::TerminationSignals& signals,
                                         PendingRemoval& removal, platform::OutputSystem& system) {
  // Set before start(), as the signal thread may run from then on.
  removal.holdSignalsOnPlacement(&signals);
  return signals.start(
      [&removal, &system](int /*signal*/) { return !removal.removeForSignal(system); });
}

}  // namespace loctaly::scan
