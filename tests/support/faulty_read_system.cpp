/*
 * Makes planned files fail or change while they are read. readFile asks nameOf_ for the name
 * behind the descriptor, runs a pending action with the mutex released, applies the byte limit and
 * only then calls the real system. Limits are planned per name, but delivered bytes are counted
 * per descriptor until closeFile.
 */
#include "support/faulty_read_system.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace loctaly::testing {

void FaultyReadSystem::failAfter(std::string name, std::size_t bytes, int error) {
  const std::lock_guard lock(mutex_);
  failures_[std::move(name)] = Failure{bytes, error};
}

void FaultyReadSystem::beforeFirstRead(std::string name, std::function<void()> action) {
  const std::lock_guard lock(mutex_);
  firstReadActions_[std::move(name)] = std::move(action);
}

platform::Result FaultyReadSystem::readFile(int fd, char* buffer, std::size_t size) {
  const std::string name = nameOf_(fd);
  std::function<void()> action;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = firstReadActions_.find(name); found != firstReadActions_.end()) {
      action = std::move(found->second);
      firstReadActions_.erase(found);
    }
  }
  if (action) {
    action();
  }
  std::size_t allowed = size;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = failures_.find(name); found != failures_.end()) {
      const std::size_t done = delivered_[fd];
      if (done >= found->second.bytes) {
        return platform::Result{0, found->second.error};
      }
      // With a limit of 10 and 8 bytes delivered, a request for 4 is cut to 2; the next read finds
      // 10 delivered and returns the error.
      allowed = std::min(size, found->second.bytes - done);
    }
  }
  const platform::Result result = real_.readFile(fd, buffer, allowed);
  if (result.ok()) {
    const std::lock_guard lock(mutex_);
    if (failures_.count(name) != 0) {
      delivered_[fd] += static_cast<std::size_t>(result.value);
    }
  }
  return result;
}

void FaultyReadSystem::exitProcess(int status) {
  real_.exitProcess(status);
  std::abort();  // not reached: the call above ends the process
}

platform::Result FaultyReadSystem::closeFile(int fd) {
  {
    const std::lock_guard lock(mutex_);
    // Dropped before the real close, since the number may be reused at once and the next file's
    // count must start at zero.
    delivered_.erase(fd);
  }
  return real_.closeFile(fd);
}

}  // namespace loctaly::testing
