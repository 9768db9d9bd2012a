#pragma once

#include "scan/walk/file_identity.hpp"
#include "scan/cli/options.hpp"
#include "scan/rows/row_plan.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/cli/scan_run.hpp"

#include <functional>
#include <vector>

namespace loctaly::scan {

/// How measureTrees ended.
struct TreesMeasured {
  /// Some input could not be measured, a file that was no text (see FileReading) included.
  bool anyError = false;
  /// The rows a sort holds back could not be kept: the output lacks them and its end, and a line
  /// on standard error has said why.
  bool failed = false;
};

/// Walks the PATHs of `options` with its selection and reading options, measures their files
/// over `-j` workers and hands `output` the rows in walk order (begin, the rows as `plan` and
/// `--sort` give them, end with the totals and errors), saying each input that could not be
/// measured on standard error at its place in the walk, with the progress display `--progress`
/// asks for. Files of `neverMeasure` (the `-o` file and its temporary) are never measured. Stops
/// early, without the end, once `outputFailed` says so. The rows a sort by a figure holds back
/// wait in a temporary file of `systems.output`.
TreesMeasured measureTrees(ScanSystems& systems, const ScanOptions& options, const RowPlan& plan,
                           const RowOutput& output, const std::vector<FileIdentity>& neverMeasure,
                           const std::function<bool()>& outputFailed);

}  // namespace loctaly::scan
