#pragma once

// Whole runs of loctaly-scan in-process, on the real systems under a test's fault plans.
#include "platform/posix_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "scan/cli/scan_run.hpp"
#include "support/faulty_output_system.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace loctaly::testing {

/// Five lines: four of code, one comment; two statements, MOVE and STOP, both after the header,
/// and the comment there too.
inline std::string program(std::string_view name) {
  return "       PROGRAM-ID. " + std::string(name) +
         ".\n"
         "       PROCEDURE DIVISION.\n"
         "           MOVE A TO B.\n"
         "      * NOTE\n"
         "           STOP RUN.\n";
}

/// What a run left: how it ended, its standard output and its standard error.
struct RunResult {
  scan::ScanEnd end;
  std::string out;
  std::string err;
};

/// One run's systems: the real ones under the fault plans of a test.
struct Scan {
  platform::PosixSystem posixReads;
  platform::PosixTreeSystem posixTree;
  FaultyTreeSystem tree{posixTree};
  FaultyReadSystem reads{posixReads, [this](int fd) { return tree.descriptorName(fd); }};
  FaultyOutputSystem output;
  platform::PosixThreadSystem threads;

  RunResult run(const std::vector<std::string>& arguments) {
    scan::ScanSystems systems{reads, tree, output, threads, nullptr, false, false, 4};
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const scan::ScanEnd end = scan::runScan(systems, views);
    return RunResult{end, output.standardOutput(), output.standardError()};
  }
};

}  // namespace loctaly::testing
