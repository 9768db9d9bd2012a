#include "scan/output/interrupt_cleanup.hpp"

namespace loctaly::scan {

void PendingRemoval::removeForSignal(platform::OutputSystem& system) {
  // Never unlocked: the process ends by the signal right after this returns.
  mutex_.lock();  // NOLINT(bugprone-unused-return-value)
  if (!path_.empty()) {
    static_cast<void>(system.removeFile(path_));
    path_.clear();
  }
}

platform::Result installInterruptCleanup(platform::TerminationSignals& signals,
                                         PendingRemoval& removal, platform::OutputSystem& system) {
  return signals.start([&removal, &system](int /*signal*/) { removal.removeForSignal(system); });
}

}  // namespace loctaly::scan
