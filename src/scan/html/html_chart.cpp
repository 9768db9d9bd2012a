#include "scan/html/html_chart.hpp"

#include "scan/html/html_page.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/utf8.hpp"

#include <algorithm>
#include <limits>

namespace loctaly::scan {
namespace {

// Places along the plot are in hundredths of a percent of it.
constexpr std::uint64_t kFullWidth = 10000;
// A count that is not 0 gets a sliver, so that it never looks like nothing.
constexpr std::uint64_t kThinnest = 40;
// Above: the label's line leaves the value this much of the width.
constexpr std::uint64_t kAboveLabelWidth = 7800;
// Beside: the column of values at the right, sized for the longest value.
constexpr int kValueMargin = 14;
constexpr int kDigitWidth = 7;
// Above: as many characters as the narrowest page's label box shows.
constexpr std::size_t kLongestAbove = 34;
constexpr std::size_t kLongestBeside = 16;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kMinus = "\xE2\x88\x92";

struct Geometry {
  int rowHeight;
  int barTop;
  int barHeight;
  int labelBaseline;
  int valueBaseline;
};
constexpr Geometry kAbove{38, 20, 10, 14, 14};
constexpr Geometry kBeside{24, 5, 14, 16, 16};
constexpr int kPadding = 4;

void appendPercentOfWidth(std::string& out, std::uint64_t length) {
  appendNumber(out, length / 100);
  if (length % 100 != 0) {
    out += '.';
    out += static_cast<char>('0' + length % 100 / 10);
    out += static_cast<char>('0' + length % 10);
  }
  out += '%';
}

// `label` cut to `longest` characters by an ellipsis in its middle, at character boundaries:
// a path keeps where it starts and its last names, which tell `app/cpy` from `app/cpy-bms`,
// and a label never loses both ends. The end gets the larger half.
std::string shortened(std::string_view label, std::size_t longest) {
  std::vector<std::size_t> starts;
  for (std::size_t index = 0; index < label.size();) {
    starts.push_back(index);
    index += std::max<std::size_t>(utf8SequenceLength(label.substr(index)), 1);
  }
  std::string shown;
  if (starts.size() <= longest) {
    appendHtmlEscaped(shown, label);
    return shown;
  }
  const std::size_t head = (longest - 1) / 3;
  const std::size_t tail = longest - 1 - head;
  appendHtmlEscaped(shown, label.substr(0, starts[head]));
  shown += kEllipsis;
  appendHtmlEscaped(shown, label.substr(starts[starts.size() - tail]));
  return shown;
}

void appendSigned(std::string& out, const ChartBar& bar, bool signedValues) {
  if (signedValues && bar.magnitude != 0) {
    out += bar.negative ? kMinus : "+";
  }
  appendGrouped(out, bar.magnitude);
}

void appendNumberAttribute(std::string& out, std::string_view name, int value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += std::to_string(value);
  out += '"';
}

// Appends a place (in hundredths of a percent of the plot) as a decimal fraction: "0.4321".
void appendShare(std::string& out, std::uint64_t place) {
  if (place == 0 || place >= kFullWidth) {
    out += place == 0 ? '0' : '1';
    return;
  }
  out += "0.";
  const std::string digits = std::to_string(kFullWidth + place);
  out.append(digits, 1, 4);
}

// Where bars are drawn. Above, the plot is the chart's whole width, and places are
// percentages of it. Beside, it runs from the labels' column to the values' column, both in
// pixels, so that the text keeps its room at any width: its places are CSS lengths (SVG 2
// geometry properties), and the attributes beside them, for a renderer without those, take
// the plot for three quarters of the width.
struct Plot {
  bool beside;
  int labelWidth;
  int valueWidth;

  // Appends the x and width of a span from `left`, `length` long.
  void appendSpan(std::string& out, std::uint64_t left, std::uint64_t length,
                  bool withWidth) const {
    if (!beside) {
      out += " x=\"";
      appendPercentOfWidth(out, left);
      if (withWidth) {
        out += "\" width=\"";
        appendPercentOfWidth(out, length);
      }
      out += '"';
      return;
    }
    const std::uint64_t fallbackStart = 2000;
    const std::uint64_t fallbackRoom = 7500;
    out += " x=\"";
    appendPercentOfWidth(out, fallbackStart + scaledLength(left, kFullWidth, fallbackRoom));
    if (withWidth) {
      out += "\" width=\"";
      appendPercentOfWidth(out, scaledLength(length, kFullWidth, fallbackRoom));
    }
    const std::string room = "(100% - " + std::to_string(labelWidth + valueWidth) + "px)";
    out += "\" style=\"x:calc(" + std::to_string(labelWidth) + "px + " + room + " * ";
    appendShare(out, left);
    out += ')';
    if (withWidth) {
      out += ";width:calc(" + room + " * ";
      appendShare(out, length);
      out += ')';
    }
    out += '"';
  }
};
}  // namespace

std::uint64_t scaledLength(std::uint64_t magnitude, std::uint64_t largest, std::uint64_t span) {
  if (largest == 0) {
    return 0;
  }
  // magnitude * span / largest, exact, though the product need not fit in 64 bits: span is
  // taken bit by bit from the top, doubling the quotient and its remainder (always below
  // `largest`) at each bit and adding magnitude / largest where the bit is set.
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = std::numeric_limits<std::uint64_t>::digits - 1; bit >= 0; --bit) {
    quotient <<= 1;
    if (remainder >= largest - remainder) {
      remainder -= largest - remainder;
      ++quotient;
    } else {
      remainder += remainder;
    }
    if (((span >> bit) & 1U) == 0) {
      continue;
    }
    if (magnitude == largest) {
      ++quotient;
    } else if (remainder >= largest - magnitude) {
      remainder -= largest - magnitude;
      ++quotient;
    } else {
      remainder += magnitude;
    }
  }
  return quotient;
}

void appendBarChart(std::string& out, const BarChart& chart) {
  const bool beside = chart.place == LabelPlace::Beside;
  const Geometry& shape = beside ? kBeside : kAbove;
  std::uint64_t largestPositive = 0;
  std::uint64_t largestNegative = 0;
  for (const ChartBar& bar : chart.bars) {
    std::uint64_t& largest = bar.negative ? largestNegative : largestPositive;
    largest = std::max(largest, bar.magnitude);
  }
  const bool signedValues = largestNegative != 0;
  std::size_t longestValue = 1;
  for (const ChartBar& bar : chart.bars) {
    std::string value;
    appendSigned(value, bar, signedValues);
    longestValue = std::max(longestValue, value.size());
  }
  // Both sides on one scale: the plot is shared in proportion to each side's largest bar.
  // Where the two largest do not fit in one sum, every magnitude is halved.
  const unsigned shift =
      largestPositive > std::numeric_limits<std::uint64_t>::max() - largestNegative ? 1 : 0;
  const std::uint64_t scale = (largestPositive >> shift) + (largestNegative >> shift);
  const std::uint64_t axis = scaledLength(largestNegative >> shift, scale, kFullWidth);
  const Plot plot{beside, chart.labelWidth,
                  kValueMargin + kDigitWidth * static_cast<int>(longestValue)};

  const int height = 2 * kPadding + static_cast<int>(chart.bars.size()) * shape.rowHeight;
  out += beside ? "<svg class=\"chart beside\"" : "<svg class=\"chart above\"";
  out += " width=\"100%\"";
  appendNumberAttribute(out, "height", height);
  out += " role=\"img\" aria-label=\"";
  appendHtmlEscaped(out, chart.name);
  out += "\">\n";
  if (signedValues) {
    out += "<rect class=\"axis\" y=\"0\" width=\"1\"";
    appendNumberAttribute(out, "height", height);
    plot.appendSpan(out, axis, 0, false);
    out += "/>\n";
  }
  int top = kPadding;
  for (const ChartBar& bar : chart.bars) {
    std::uint64_t length = scaledLength(bar.magnitude >> shift, scale, kFullWidth);
    if (bar.magnitude != 0) {
      length = std::max(length, kThinnest);
    }
    const std::uint64_t left = bar.negative ? axis - std::min(length, axis) : axis;
    const std::uint64_t right = bar.negative ? axis : std::min(axis + length, kFullWidth);

    out += "<g class=\"bar";
    out += bar.muted ? " muted" : "";
    out += bar.negative ? " negative\"" : "\"";
    for (const auto& [name, value] : bar.attributes) {
      out += ' ';
      out += name;
      out += "=\"";
      appendHtmlEscaped(out, value);
      out += '"';
    }
    out += " data-value=\"";
    out += bar.negative && bar.magnitude != 0 ? "-" : "";
    appendNumber(out, bar.magnitude);
    out += "\" transform=\"translate(0 ";
    out += std::to_string(top);
    out += ")\"><title>";
    appendHtmlEscaped(out, bar.tooltip);
    out += "</title>";

    // The label in a box of its own, which clips what its width cannot hold.
    const std::string label = shortened(bar.label, beside ? kLongestBeside : kLongestAbove);
    out += "<svg class=\"label\" width=\"";
    if (beside) {
      out += std::to_string(chart.labelWidth);
    } else {
      appendPercentOfWidth(out, kAboveLabelWidth);
    }
    out += '"';
    appendNumberAttribute(out, "height", shape.rowHeight);
    out += beside ? "><text x=\"100%\" dx=\"-8\" text-anchor=\"end\"" : "><text x=\"0\"";
    appendNumberAttribute(out, "y", shape.labelBaseline);
    out += '>';
    out += label;
    out += "</text></svg>";

    if (!beside) {
      out += "<rect class=\"track\" x=\"0\" width=\"100%\"";
      appendNumberAttribute(out, "y", shape.barTop);
      appendNumberAttribute(out, "height", shape.barHeight);
      out += " rx=\"2\"/>";
    }
    out += "<rect class=\"fill\"";
    appendNumberAttribute(out, "y", shape.barTop);
    appendNumberAttribute(out, "height", shape.barHeight);
    out += " rx=\"2\"";
    plot.appendSpan(out, left, right - left, true);
    out += "/><text class=\"value\" x=\"100%\" text-anchor=\"end\"";
    appendNumberAttribute(out, "y", shape.valueBaseline);
    out += '>';
    appendSigned(out, bar, signedValues);
    out += "</text></g>\n";
    top += shape.rowHeight;
  }
  out += "</svg>\n";
}

void appendColumnChart(std::string& out, const ColumnChart& chart) {
  constexpr int kValueRoom = 22;
  constexpr int kPlotHeight = 150;
  constexpr int kBoundRoom = 24;
  constexpr int kThinnestColumn = 2;
  constexpr int kBaseline = kValueRoom + kPlotHeight;
  std::uint64_t largest = 0;
  for (const ChartBar& column : chart.columns) {
    largest = std::max(largest, column.negative ? 0 : column.magnitude);
  }
  const std::uint64_t count = std::max<std::size_t>(chart.columns.size(), 1);
  const std::uint64_t slot = kFullWidth / count;
  out += "<svg class=\"chart columns\" width=\"100%\"";
  appendNumberAttribute(out, "height", kBaseline + kBoundRoom);
  out += " role=\"img\" aria-label=\"";
  appendHtmlEscaped(out, chart.name);
  out += "\">\n";
  std::uint64_t left = 0;
  for (const ChartBar& column : chart.columns) {
    const std::uint64_t magnitude = column.negative ? 0 : column.magnitude;
    int height = static_cast<int>(scaledLength(magnitude, largest, kPlotHeight));
    if (magnitude != 0) {
      height = std::max(height, kThinnestColumn);
    }
    out += "<g class=\"bar";
    out += column.muted ? " muted\"" : "\"";
    for (const auto& [name, value] : column.attributes) {
      out += ' ';
      out += name;
      out += "=\"";
      appendHtmlEscaped(out, value);
      out += '"';
    }
    out += " data-value=\"";
    appendNumber(out, magnitude);
    out += "\"><title>";
    appendHtmlEscaped(out, column.tooltip);
    out += "</title><rect class=\"fill\" x=\"";
    appendPercentOfWidth(out, left + slot / 8);
    out += "\" width=\"";
    appendPercentOfWidth(out, slot - slot / 4);
    out += '"';
    appendNumberAttribute(out, "y", kBaseline - height);
    appendNumberAttribute(out, "height", height);
    out += " rx=\"2\"/><text class=\"value\" x=\"";
    appendPercentOfWidth(out, left + slot / 2);
    out += "\" text-anchor=\"middle\"";
    appendNumberAttribute(out, "y", kBaseline - height - 6);
    out += '>';
    appendGrouped(out, magnitude);
    out += "</text></g>\n";
    left += slot;
  }
  out += "<rect class=\"axis\" x=\"0\" width=\"100%\" height=\"1\"";
  appendNumberAttribute(out, "y", kBaseline);
  out += "/>\n";
  for (std::size_t index = 0; index < chart.bounds.size(); ++index) {
    const char* anchor = index == 0 ? "start" : index + 1 == chart.bounds.size() ? "end" : "middle";
    // Every other bound is left out where the columns are narrow (see the style).
    out += index % 2 == 1 ? "<text class=\"bound odd\" x=\"" : "<text class=\"bound\" x=\"";
    appendPercentOfWidth(out, std::min<std::uint64_t>(index * slot, kFullWidth));
    out += "\" text-anchor=\"";
    out += anchor;
    out += '"';
    appendNumberAttribute(out, "y", kBaseline + 17);
    out += '>';
    appendHtmlEscaped(out, chart.bounds[index]);
    out += "</text>\n";
  }
  out += "</svg>\n";
}

}  // namespace loctaly::scan
