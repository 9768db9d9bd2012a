#pragma once

#include "scan/compare/comparison.hpp"
#include "scan/text/sink.hpp"

#include <string_view>

namespace loctaly::scan {

/// The most bars the chart of the largest changes draws.
inline constexpr std::size_t kMostChangeBars = 20;

/// Writes `comparison` as one self-contained HTML page with the frame, style and script of the
/// measurement's page: a header naming OLD and NEW and where each came from; a summary of the
/// totals before, after and their change, and of the files added, removed, changed and
/// unchanged; a signed bar chart of the files whose lines changed most; one of the verbs whose
/// total changed, with their counts; the table of the comparison's rows in its order, sortable
/// and filterable by path; the inputs that could not be read; a footer saying how files are
/// matched. A change shows its sign and an arrow or a word, never its colour alone; every
/// number shown carries its exact value (`data-value`, `data-v`, `data-before`, `data-after`,
/// `data-change`). `generator` names this program ("loctaly-scan X.Y.Z").
void writeComparisonPage(const Comparison& comparison, std::string_view generator, Sink& sink);

}  // namespace loctaly::scan
