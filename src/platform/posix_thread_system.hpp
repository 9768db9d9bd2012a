/*
 * Declares the POSIX implementation of ThreadSystem; each handle from startThread must be joined
 * exactly once.
 */
#pragma once

#include "platform/thread_system.hpp"

namespace loctaly::platform {

/// POSIX threads.
class PosixThreadSystem final : public ThreadSystem {
 public:
  Result startThread(std::function<void()> body) override;
  void joinThread(std::int64_t handle) override;
};

}  // namespace loctaly::platform
