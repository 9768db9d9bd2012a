/*
 * Puts planned errors in front of real output calls and keeps what tests look at afterwards. Apart
 * from randomBits and writes to standard error, a call here first goes through plannedError, which
 * counts it and may give an error to return in place of the real outcome. Byte limits work
 * separately: writeFile applies them itself against the running total in bytesWritten_. No lock
 * guards the counts or the captured text, so calls must not overlap.
 */
#include "support/faulty_output_system.hpp"

#include <algorithm>

namespace loctaly::testing {

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

}  // namespace

// Counts the call before looking at the plan, so failed calls use up numbers too. The first fault
// in planning order that covers the number wins: with nth 2 and times 3, calls 2, 3 and 4 fail and
// call 5 passes. Faults with afterBytes are passed over, or they would fail a write before its
// limit is reached.
int FaultyOutputSystem::plannedError(OutputCall call) {
  const int number = ++counts_[static_cast<std::size_t>(call)];
  for (const OutputFault& fault : faults_) {
    if (fault.call != call || fault.afterBytes.has_value() || number < fault.nth) {
      continue;
    }
    if (fault.times == 0 || number < fault.nth + fault.times) {
      return fault.error;
    }
  }
  return 0;
}

platform::Result FaultyOutputSystem::pathDetails(const std::string& path,
                                                 platform::FileDetails& details) {
  if (const int error = plannedError(OutputCall::PathDetails)) {
    return platform::Result{0, error};
  }
  return real_.pathDetails(path, details);
}

platform::Result FaultyOutputSystem::fileDetails(int fd, platform::FileDetails& details) {
  if (const int error = plannedError(OutputCall::FileDetails)) {
    return platform::Result{0, error};
  }
  return real_.fileDetails(fd, details);
}

platform::Result FaultyOutputSystem::isSymbolicLink(const std::string& path, bool& link) {
  if (const int error = plannedError(OutputCall::IsSymbolicLink)) {
    // The real call is skipped, so the answer is set here rather than left at the caller's old
    // value.
    link = false;
    return platform::Result{0, error};
  }
  return real_.isSymbolicLink(path, link);
}

platform::Result FaultyOutputSystem::createNewFile(const std::string& path,
                                                   std::uint32_t permissions) {
  if (const int error = plannedError(OutputCall::CreateNewFile)) {
    return platform::Result{0, error};
  }
  // Recorded after the planned faults but before the real call: a planned failure leaves no entry,
  // a real one does.
  createdPermissions_.push_back(permissions);
  return real_.createNewFile(path, permissions);
}

platform::Result FaultyOutputSystem::openExistingFile(const std::string& path) {
  if (const int error = plannedError(OutputCall::OpenExistingFile)) {
    return platform::Result{0, error};
  }
  return real_.openExistingFile(path);
}

platform::Result FaultyOutputSystem::setPermissions(int fd, std::uint32_t permissions) {
  if (const int error = plannedError(OutputCall::SetPermissions)) {
    return platform::Result{0, error};
  }
  return real_.setPermissions(fd, permissions);
}

platform::Result FaultyOutputSystem::setOwner(int fd, std::uint32_t owner, std::uint32_t group) {
  if (const int error = plannedError(OutputCall::SetOwner)) {
    return platform::Result{0, error};
  }
  return real_.setOwner(fd, owner, group);
}

platform::Result FaultyOutputSystem::createScratchFile(const std::string& path) {
  if (const int error = plannedError(OutputCall::CreateScratchFile)) {
    return platform::Result{0, error};
  }
  return real_.createScratchFile(path);
}

platform::Result FaultyOutputSystem::readFileAt(int fd, std::uint64_t offset, char* data,
                                                std::size_t size) {
  if (const int error = plannedError(OutputCall::ReadAt)) {
    return platform::Result{0, error};
  }
  return real_.readFileAt(fd, offset, data, size);
}

platform::Result FaultyOutputSystem::writeFile(int fd, const char* data, std::size_t size) {
  // Diagnostics are what tests look at: no planned fault reaches them, nor counts them.
  if (fd == kStandardError) {
    standardError_.append(data, size);
    return platform::Result{static_cast<std::int64_t>(size), 0};
  }
  if (const int error = plannedError(OutputCall::Write)) {
    return platform::Result{0, error};
  }
  // A limit of 0 means no limit.
  if (writeChunkLimit_ > 0) {
    size = std::min(size, writeChunkLimit_);
  }
  // Each byte limit can only shrink the write further, so the tightest one decides. With
  // afterBytes 10 and 8 bytes already written, a write of 5 stores 2 and succeeds; the next one
  // finds nothing left and fails. nth and times play no part here.
  for (const OutputFault& fault : faults_) {
    if (fault.call == OutputCall::Write && fault.afterBytes.has_value()) {
      // The comparison keeps the unsigned subtraction from wrapping when a limit is planned below
      // what has already been written.
      const std::size_t left =
          *fault.afterBytes > bytesWritten_ ? *fault.afterBytes - bytesWritten_ : 0;
      if (left == 0) {
        return platform::Result{0, fault.error};
      }
      size = std::min(size, left);
    }
  }
  platform::Result result;
  if (fd == kStandardOutput) {
    standardOutput_.append(data, size);
    result = platform::Result{static_cast<std::int64_t>(size), 0};
  } else {
    result = real_.writeFile(fd, data, size);
  }
  // Adds what was really stored, which may be less than asked. Standard output and files share
  // this one total.
  if (result.ok()) {
    bytesWritten_ += static_cast<std::size_t>(result.value);
  }
  return result;
}

platform::Result FaultyOutputSystem::closeFile(int fd) {
  if (const int error = plannedError(OutputCall::Close)) {
    // The descriptor is released all the same, as close does on Linux.
    static_cast<void>(real_.closeFile(fd));
    return platform::Result{0, error};
  }
  return real_.closeFile(fd);
}

platform::Result FaultyOutputSystem::renameFile(const std::string& from, const std::string& to) {
  if (const int error = plannedError(OutputCall::Rename)) {
    return platform::Result{0, error};
  }
  return real_.renameFile(from, to);
}

platform::Result FaultyOutputSystem::removeFile(const std::string& path) {
  if (const int error = plannedError(OutputCall::Remove)) {
    return platform::Result{0, error};
  }
  return real_.removeFile(path);
}

platform::Result FaultyOutputSystem::createUnnamedFile(std::string& directory) {
  if (const int error = plannedError(OutputCall::CreateUnnamedFile)) {
    // Gives the caller a directory even though the real call is not made.
    directory = "/tmp";
    return platform::Result{0, error};
  }
  return real_.createUnnamedFile(directory);
}

// Neither counted nor open to faults. With two values set, the first two calls return them and the
// third asks the real system.
std::uint64_t FaultyOutputSystem::randomBits() {
  if (randomUsed_ < randomBits_.size()) {
    return randomBits_[randomUsed_++];
  }
  return real_.randomBits();
}

}  // namespace loctaly::testing
