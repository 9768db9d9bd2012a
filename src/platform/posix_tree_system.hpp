#pragma once

#include "platform/tree_system.hpp"

namespace loctaly::platform {

/// The real operating system's directory calls. Calls interrupted by a signal are retried,
/// except close. Holds no state, so any number of threads may use one object.
class PosixTreeSystem final : public TreeSystem {
 public:
  Result openDirectoryAt(int directory, const char* name, bool followLink) override;
  Result listDirectory(int directory, DirectoryListing& listing) override;
  Result statAt(int directory, const char* name, bool followLink, NodeInfo& info) override;
  Result statOpen(int fd, NodeInfo& info) override;
  Result openFileAt(int directory, const char* name) override;
  Result openStreamAt(int directory, const char* name) override;
  Result copyStandardInput() override;
  Result closeDescriptor(int fd) override;
  /// Linux: a pidfd of the process, unshare(CLONE_FILES) and pidfd_getfd (Linux 5.6).
  Result openSharedTableHandle() override;
  Result leaveSharedTable() override;
  Result copySharedDescriptor(int handle, int fd) override;
};

}  // namespace loctaly::platform
