#pragma once

#include "scan/cli/options.hpp"
#include "scan/cli/scan_run.hpp"
#include "scan/rows/row_plan.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/walk/file_identity.hpp"

#include <functional>
#include <string>
#include <vector>

namespace loctaly::scan {

/// How measuring the trees ended.
enum class TreesEnd {
  /// Every input was measured.
  Measured,
  /// Some input could not be measured, a file that was no text (see FileReading) included.
  SomeNotMeasured,
  /// The walk met the `-o` file among its inputs, which was said on standard error; the output
  /// must be given up.
  OutputIsInput,
  /// The rows a sort holds back could not be kept: the output lacks them and its end, and a
  /// line on standard error has said why.
  RowsNotKept,
};

/// The line that refuses `outputPath` as the run's output, one of its inputs.
[[nodiscard]] std::string outputIsInputLine(const std::string& outputPath);

/// Walks the PATHs of `options` with its selection and reading options, measures their files
/// over `-j` workers and hands `output` the rows in walk order (begin, the rows as `plan` and
/// `--sort` give them, end with the totals and errors), saying each input that could not be
/// measured on standard error at its place in the walk, with the progress display `--progress`
/// asks for. Files of `neverMeasure` (the `-o` file and its temporary) are never measured. Stops
/// early, without the end, once `outputFailed` says so, or where the walk meets the `-o` file as
/// it stands (after the inputs before it, which nothing is written of). The rows a sort by a
/// figure holds back wait in a temporary file of `systems.output`.
TreesEnd measureTrees(ScanSystems& systems, const ScanOptions& options, const RowPlan& plan,
                      const RowOutput& output, const std::vector<FileIdentity>& neverMeasure,
                      const std::function<bool()>& outputFailed);

}  // namespace loctaly::scan
