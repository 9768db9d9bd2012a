#pragma once

#include "platform/posix_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"

namespace loctaly::testing {

/// The real systems under a test's fault plan, working inside a fresh directory for as long as
/// the object lives.
struct FaultableSystems {
  TempDir dir;
  WorkingDirectory inside{dir.path()};
  platform::PosixSystem posixReads;
  platform::PosixTreeSystem posixTree;
  FaultyTreeSystem tree{posixTree};
  FaultyReadSystem reads{posixReads, [this](int fd) { return tree.descriptorName(fd); }};
};

}  // namespace loctaly::testing
