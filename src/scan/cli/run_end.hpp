#pragma once

#include "platform/output_system.hpp"
#include "scan/cli/options.hpp"
#include "scan/cli/scan_run.hpp"
#include "scan/output/run_output.hpp"

#include <string_view>

namespace loctaly::scan {

/// The exit status of a run that could not measure some input, its output complete for the rest.
inline constexpr int kPartialStatus = 1;
/// The exit status of a run that failed: its output could not be written, or an input it
/// needed whole could not be used.
inline constexpr int kFailedStatus = 2;

/// Writes `text` to standard error as far as it goes: a lost diagnostic must not end the run.
void writeStandardError(platform::OutputSystem& output, std::string_view text);

/// Ends the run's output (puts a `-o` file in place) and tells how the run ends: `status` once
/// everything is written, a quiet end for a reader that went away, and for an output that failed
/// one line on standard error naming it and kFailedStatus.
[[nodiscard]] ScanEnd finishOutput(ScanSystems& systems, const ScanOptions& options,
                                   RunOutput& output, int status);

}  // namespace loctaly::scan
