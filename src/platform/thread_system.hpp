#pragma once

#include "platform/system.hpp"

#include <cstdint>
#include <functional>

namespace loctaly::platform {

/// Starting and joining threads. An interface of its own so that tests can refuse a start, as a
/// system out of threads or memory would.
class ThreadSystem {
 public:
  virtual ~ThreadSystem() = default;

  /// Runs `body` on a new thread that starts with every signal blocked, so that signals reach
  /// only the thread that waits for them; value: a handle for `joinThread`. Fails with the raw
  /// error (EAGAIN when the system has no thread to spare); `body` is then not run.
  virtual Result startThread(std::function<void()> body) = 0;
  /// Waits until the thread of `handle` has returned from its body and releases the handle.
  virtual void joinThread(std::int64_t handle) = 0;
};

}  // namespace loctaly::platform
