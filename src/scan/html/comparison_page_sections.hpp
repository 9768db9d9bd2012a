#pragma once

#include "scan/compare/comparison.hpp"
#include "scan/text/sink.hpp"

#include <string>
#include <string_view>

namespace loctaly::scan {

// The parts of the page of a comparison (see comparison_page.hpp) that show its rows and
// verbs, and how they write a change.

/// Appends after - before exactly, for an attribute a test or the sort reads: "12", "-3", "0".
void appendExactChange(std::string& out, const FigureChange& change);

/// Appends after - before as the page shows it: grouped, with "+" or a minus sign (U+2212):
/// "+1,234", "−3", "0".
void appendShownChange(std::string& out, const FigureChange& change);

/// The class of a change by its direction: "up", "down" or "same".
[[nodiscard]] std::string_view changeDirection(const FigureChange& change);

/// Appends the section "Largest changes": a signed bar (`data-path`, `data-value` the change)
/// for each of the kMostChangeBars files whose lines changed most, largest first, ties in key
/// order; files whose lines did not change are left out.
void appendLargestChangesSection(std::string& out, const Comparison& comparison);

/// Appends the section "Verbs": a signed bar (`data-verb`, `data-value`, `data-before`,
/// `data-after`) and a table row for each verb whose total changed, the largest change first,
/// ties in verb order; a sentence instead when none did.
void appendVerbChangesSection(std::string& out, const Comparison& comparison);

/// Writes the section "Files" to `sink` through `out`: the filter box and the table of every
/// row of `comparison`, in its order, `<tr data-path data-status>`; a sentence instead of the
/// table when there is no row, and one above it when nothing changed.
void writeFileChangesSection(std::string& out, Sink& sink, const Comparison& comparison);

}  // namespace loctaly::scan
