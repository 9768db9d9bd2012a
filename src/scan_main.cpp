#include "platform/out_of_memory.hpp"
#include "platform/posix_output_system.hpp"
#include "platform/posix_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "platform/processor_count.hpp"
#include "platform/standard_descriptors.hpp"
#include "platform/terminal.hpp"
#include "platform/termination_signals.hpp"
#include "scan/cli/run_end.hpp"
#include "scan/cli/scan_run.hpp"

#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  using namespace loctaly;
  // First of all: a closed standard output must stay closed to writes, not be taken by a file.
  platform::holdStandardDescriptors();
  // Before anything allocates: a failed allocation on any thread ends the run in one line.
  platform::installOutOfMemoryEnd("loctaly-scan: out of memory\n", scan::kFailedStatus);
  platform::PosixSystem reads;
  platform::PosixTreeSystem tree;
  platform::PosixOutputSystem output;
  platform::PosixThreadSystem threads;
  platform::TerminationSignals signals(threads);
  // A reader of standard output that goes away shows as EPIPE, which ends the run quietly.
  reads.ignoreBrokenPipeAndFileSizeSignals();
  scan::ScanSystems systems{reads,
                            tree,
                            output,
                            threads,
                            &signals,
                            platform::isTerminal(1),
                            platform::isTerminal(2),
                            platform::usableProcessorCount(),
                            platform::openFileLimit(),
                            platform::isSameFile(1, 2),
                            [] { return platform::terminalColumns(2); }};
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const scan::ScanEnd end = scan::runScan(systems, arguments);
  signals.stop();
  if (end.brokenPipe) {
    platform::endProcessBySignal(SIGPIPE);
  }
  return end.status;
}
