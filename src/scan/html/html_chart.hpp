#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loctaly::scan {

/// One bar of a chart. The value is a magnitude and a sign, so that every 64-bit count and its
/// negation (a change) fit; `attributes` are written on the bar's group beside `data-value`,
/// their values any bytes (escaped). A muted bar stands apart from the others (the rest,
/// summed).
struct ChartBar {
  std::string label;
  std::uint64_t magnitude = 0;
  bool negative = false;
  std::vector<std::pair<std::string_view, std::string>> attributes;
  std::string tooltip;
  bool muted = false;
};

/// Where a bar's label stands: on a line of its own above the bar, for long labels such as
/// paths; or in a column to its left, for short ones such as verbs.
enum class LabelPlace { Above, Beside };

/// A horizontal bar chart: its accessible name, its labels' place and its bars, drawn in the
/// order given.
struct BarChart {
  std::string_view name;
  LabelPlace place = LabelPlace::Beside;
  std::vector<ChartBar> bars;
  /// Beside: the width of the labels' column, in pixels.
  int labelWidth = 96;
};

/// The length of `magnitude` on a scale where `largest` is `span` long, rounded down; 0 when
/// `largest` is 0. `magnitude` must not exceed `largest`; any 64-bit values are taken, so a
/// bar of a count near 2^64 is drawn as surely as one of 10.
[[nodiscard]] std::uint64_t scaledLength(std::uint64_t magnitude, std::uint64_t largest,
                                         std::uint64_t span);

/// Appends `chart` as an inline `<svg class="chart">` as wide as its box, each bar a
/// `<g class="bar" data-value="N" ...>` with a `<title>`, its label, its bar scaled to the
/// largest magnitude and its value, at the right, written with grouped digits (signed when
/// some bar is negative). Negative bars go left of an axis placed so that both sides share one
/// scale. Bars are sized in shares of the width and the text in pixels, so the text keeps its
/// size at every width.
void appendBarChart(std::string& out, const BarChart& chart);

/// A histogram: one column per bin, in order, and the labels of the bins' bounds (one more
/// than the bins), written under the columns' edges.
struct ColumnChart {
  std::string_view name;
  std::vector<ChartBar> columns;
  std::vector<std::string> bounds;
};

/// Appends `chart` as an inline `<svg class="chart columns">` as wide as its box: each column
/// a `<g class="bar" data-value="N" ...>` with a `<title>`, its height scaled to the largest
/// value (negative values are drawn as 0) and its value above it.
void appendColumnChart(std::string& out, const ColumnChart& chart);

}  // namespace loctaly::scan
