#pragma once

#include "platform/output_system.hpp"
#include "platform/system.hpp"
#include "platform/termination_signals.hpp"
#include "platform/thread_system.hpp"
#include "platform/tree_system.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string_view>

namespace loctaly::scan {

/// Everything a run of loctaly-scan asks of the system, so that tests can run it whole
/// in-process and fail any call.
struct ScanSystems {
  platform::System& reads;
  platform::TreeSystem& tree;
  platform::OutputSystem& output;
  platform::ThreadSystem& threads;
  /// Takes SIGINT and SIGTERM; none in tests that run in-process.
  platform::TerminationSignals* signals = nullptr;
  bool standardOutputIsTerminal = false;
  bool standardErrorIsTerminal = false;
  /// What `-j` means when it is not given.
  std::size_t processors = 1;
  /// The most descriptors the process may hold open.
  std::uint64_t openFileLimit = std::numeric_limits<std::uint64_t>::max();
  /// Standard output and standard error lead to one file (one terminal, say).
  bool standardOutputIsStandardError = false;
  /// The columns of the terminal standard error is, asked at each use (the terminal may be
  /// resized); none, or 0, where it is no terminal or does not say.
  std::function<std::size_t()> standardErrorColumns = nullptr;
};

/// How a run ended: its exit status, or a reader of standard output that went away, which
/// ends the process quietly.
struct ScanEnd {
  int status = 0;
  bool brokenPipe = false;
};

/// One whole run over `arguments` (argv[1] onward): 0 when every input was measured, 1 when
/// some could not be (the output is complete for the rest), 2 when the command line was bad or
/// the output could not be written.
[[nodiscard]] ScanEnd runScan(ScanSystems& systems, std::span<const std::string_view> arguments);

}  // namespace loctaly::scan
