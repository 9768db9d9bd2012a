#pragma once

#include "scan/walk/file_identity.hpp"
#include "scan/cli/options.hpp"
#include "scan/output/run_output.hpp"
#include "scan/cli/scan_run.hpp"
#include "scan/cli/output_forms.hpp"

#include <vector>

namespace loctaly::scan {

/// Compares OLD and NEW, the two PATHs of `options`, and writes the comparison to `output` in
/// `form`. Each side is a directory, measured now as a run would measure it (the
/// sides one after the other, each over `-j` workers; files of `neverMeasure` never measured),
/// or else a JSON output of an earlier run, read back. A side that cannot be used (missing,
/// unreadable, refused, or listing a file twice) is one line on standard error each and status
/// 2, with nothing written to `output` (nor put in place: a `-o` file stays as it was). The
/// inputs inside a measured side that cannot be read are said on standard error in walk order,
/// listed in JSON's errors, and give status 1 once the rest is written.
[[nodiscard]] ScanEnd runComparison(ScanSystems& systems, const ScanOptions& options,
                                    const OutputForm& form, RunOutput& output,
                                    const std::vector<FileIdentity>& neverMeasure);

}  // namespace loctaly::scan
