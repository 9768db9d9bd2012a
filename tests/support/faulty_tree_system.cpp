/*
 * Records calls by kind and name, delays or fails the planned ones, and tracks which name each
 * open descriptor has. Calls other than closeDescriptor go through enterCall first and reach the
 * real system only if it returns 0; successful opens then go to opened, which feeds the name
 * lookups for calls that have only a descriptor. One mutex guards all the shared state. It is not
 * recursive, so it is released before a helper that locks it is called, and it is not held during
 * real calls or waits.
 */
#include "support/faulty_tree_system.hpp"

#include <algorithm>
#include <thread>

namespace loctaly::testing {

using platform::NodeType;
using platform::Result;

// A second plan for the same call and name replaces the first error.
void FaultyTreeSystem::fail(TreeCall call, std::string name, int error) {
  const std::lock_guard lock(mutex_);
  failures_[{call, std::move(name)}] = error;
}

void FaultyTreeSystem::delay(TreeCall call, Delay delay) {
  const std::lock_guard lock(mutex_);
  delays_[call] = std::move(delay);
}

void FaultyTreeSystem::hideEntryTypes() {
  const std::lock_guard lock(mutex_);
  hideTypes_ = true;
}

int FaultyTreeSystem::openDescriptors() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(openNames_.size());
}

int FaultyTreeSystem::peakOpenDescriptors() const {
  const std::lock_guard lock(mutex_);
  return peak_;
}

std::vector<std::string> FaultyTreeSystem::namesGiven(TreeCall call) const {
  const std::lock_guard lock(mutex_);
  const auto found = given_.find(call);
  return found == given_.end() ? std::vector<std::string>{} : found->second;
}

// The name is recorded before any wait or failure, so namesGiven shows the order in which calls
// arrived, not the order in which they finished. A call planned to fail still waits its delay
// first.
int FaultyTreeSystem::enterCall(TreeCall call, const std::string& name) {
  Delay delay;
  int error = 0;
  {
    const std::lock_guard lock(mutex_);
    given_[call].push_back(name);
    if (const auto found = failures_.find({call, name}); found != failures_.end()) {
      error = found->second;
    }
    if (const auto found = delays_.find(call); found != delays_.end()) {
      delay = found->second;
    }
  }
  // Runs on a copy, outside the lock, so other threads can go on meanwhile and the delay function
  // may itself query this object.
  if (delay) {
    std::this_thread::sleep_for(delay(name));
  }
  return error;
}

std::string FaultyTreeSystem::nameOf(int fd) const {
  const std::lock_guard lock(mutex_);
  const auto found = openNames_.find(fd);
  return found == openNames_.end() ? std::string() : found->second;
}

void FaultyTreeSystem::opened(const Result& result, const char* name) {
  if (!result.ok()) {
    return;
  }
  const std::lock_guard lock(mutex_);
  // Assignment rather than insertion, so a reused descriptor number takes its new name.
  openNames_[static_cast<int>(result.value)] = name;
  peak_ = std::max(peak_, static_cast<int>(openNames_.size()));
}

Result FaultyTreeSystem::openDirectoryAt(int directory, const char* name, bool followLink) {
  if (const int error = enterCall(TreeCall::OpenDirectory, name); error != 0) {
    return Result{0, error};
  }
  const Result result = real_.openDirectoryAt(directory, name, followLink);
  opened(result, name);
  return result;
}

Result FaultyTreeSystem::listDirectory(int directory, platform::DirectoryListing& listing) {
  if (const int error = enterCall(TreeCall::ListDirectory, nameOf(directory)); error != 0) {
    // Drops entries left from an earlier use of the same listing, which the caller could otherwise
    // take for this directory's.
    listing.clear();
    return Result{0, error};
  }
  const Result result = real_.listDirectory(directory, listing);
  bool hide = false;
  {
    const std::lock_guard lock(mutex_);
    hide = hideTypes_;
  }
  if (hide) {
    for (platform::ListedEntry& entry : listing.entries()) {
      entry.type = NodeType::Unknown;
    }
  }
  return result;
}

// Only the name is matched, not the directory: a fault for "a" hits "a" under every parent.
Result FaultyTreeSystem::statAt(int directory, const char* name, bool followLink,
                                platform::NodeInfo& info) {
  if (const int error = enterCall(TreeCall::StatAt, name); error != 0) {
    return Result{0, error};
  }
  return real_.statAt(directory, name, followLink, info);
}

Result FaultyTreeSystem::statOpen(int fd, platform::NodeInfo& info) {
  if (const int error = enterCall(TreeCall::StatOpen, nameOf(fd)); error != 0) {
    return Result{0, error};
  }
  return real_.statOpen(fd, info);
}

Result FaultyTreeSystem::openFileAt(int directory, const char* name) {
  if (const int error = enterCall(TreeCall::OpenFile, name); error != 0) {
    return Result{0, error};
  }
  const Result result = real_.openFileAt(directory, name);
  opened(result, name);
  return result;
}

Result FaultyTreeSystem::openStreamAt(int directory, const char* name) {
  if (const int error = enterCall(TreeCall::OpenFile, name); error != 0) {
    return Result{0, error};
  }
  const Result result = real_.openStreamAt(directory, name);
  opened(result, name);
  return result;
}

Result FaultyTreeSystem::copyStandardInput() {
  if (const int error = enterCall(TreeCall::OpenFile, "-"); error != 0) {
    return Result{0, error};
  }
  const Result result = real_.copyStandardInput();
  opened(result, "-");
  return result;
}

Result FaultyTreeSystem::closeDescriptor(int fd) {
  {
    // Forgotten before the real close: once the number is free, another thread may open a file and
    // get it, and erasing afterwards would remove that new entry.
    const std::lock_guard lock(mutex_);
    openNames_.erase(fd);
  }
  return real_.closeDescriptor(fd);
}

}  // namespace loctaly::testing
