/*
 * Tests the SVG text that bar and column charts append to a string. The helpers form a chain: bar
 * builds the input, render draws it into a fresh string, groups cuts the drawing into one piece of
 * text per bar, and fillOf reads a bar's position and length back through attributeOf. Most
 * expectations compare exact attribute text, so a change in rounding, attribute order or number
 * formatting shows here.
 */
#include "scan/html/html_chart.hpp"

#include "scan/text/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(BarChart, ScaledLengthIsExactAtEverySize) {
  struct Case {
    std::string_view name;
    std::uint64_t magnitude;
    std::uint64_t largest;
    std::uint64_t span;
    std::uint64_t length;
  };
  // The length is magnitude times span divided by largest, rounded down: 2 * 10 / 3 gives 6. A
  // largest of 0 gives 0 instead of a division. kMax is odd, so kMax / 2 falls just short of half
  // and gives 4999, not 5000. In the last row kMax is 4q + 3, and three quarters of that is 3q +
  // 2.25, hence kMax / 4 * 3 + 2.
  const std::vector<Case> cases = {
      {"nothing to scale by", 0, 0, 10000, 0},
      {"zero of something", 0, 5, 10000, 0},
      {"the largest spans all", 5, 5, 10000, 10000},
      {"rounded down", 1, 3, 10000, 3333},
      {"two thirds rounded down", 2, 3, 10, 6},
      {"the largest near 2^64", kMax, kMax, 10000, 10000},
      {"half of 2^64", kMax / 2, kMax, 10000, 4999},
      {"one below the largest near 2^64", kMax - 1, kMax, 10000, 9999},
      {"one of 2^64", 1, kMax, 10000, 0},
      {"a span near 2^64", 3, 4, kMax, kMax / 4 * 3 + 2},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(scaledLength(row.magnitude, row.largest, row.span), row.length);
  }
}

ChartBar bar(std::string label, std::uint64_t magnitude, bool negative = false) {
  ChartBar made;
  made.label = std::move(label);
  made.magnitude = magnitude;
  made.negative = negative;
  made.tooltip = made.label;
  return made;
}

// Each bar's group, in order.
std::vector<std::string> groups(const std::string& svg) {
  std::vector<std::string> found;
  // The searched text stops before the closing quote of the class, so bars with a further class,
  // muted or negative, are found too.
  for (std::size_t at = svg.find("<g class=\"bar"); at != std::string::npos;
       at = svg.find("<g class=\"bar", at + 1)) {
    // The 4 keeps the closing tag in the piece. The first closing tag ends it, so a bar's group
    // must hold no nested group.
    found.push_back(svg.substr(at, svg.find("</g>", at) + 4 - at));
  }
  return found;
}

// The value of `name` in the first tag of `text` that starts with `tag`.
std::string attributeOf(const std::string& text, std::string_view tag, std::string_view name) {
  const std::size_t start = text.find(tag);
  if (start == std::string::npos) {
    return "none";
  }
  const std::string element = text.substr(start, text.find('>', start) - start);
  // The leading space makes the name match whole, so x is not found at the end of a longer
  // attribute name.
  const std::size_t at = element.find(" " + std::string(name) + "=\"");
  if (at == std::string::npos) {
    return "none";
  }
  const std::size_t value = at + name.size() + 3;
  return element.substr(value, element.find('"', value) - value);
}

// The fill's x and width attributes of a bar drawn above its label: percentages of the width.
std::string fillOf(const std::string& group) {
  return attributeOf(group, "<rect class=\"fill\"", "x") + " " +
         attributeOf(group, "<rect class=\"fill\"", "width");
}

std::string render(std::vector<ChartBar> bars, LabelPlace place = LabelPlace::Above) {
  std::string out;
  appendBarChart(out, BarChart{"chart", place, std::move(bars), 96});
  return out;
}

TEST(BarChart, BarsAreScaledToTheLargestAndNeverDivideByZero) {
  struct Case {
    std::string_view name;
    std::vector<ChartBar> bars;
    std::vector<std::string> fills;
  };
  // With bars on both sides the scale is the largest rise plus the largest fall: 30 up and 10 down
  // make 40, so the axis stands at 25% and the rise takes the 75% after it. For two bars of kMax
  // that sum does not fit 64 bits, yet each must get half. A count of 1 against kMax scales to
  // nothing and is raised to 0.40%, while a real 0 stays 0%.
  const std::vector<Case> cases = {
      {"all zeros", {bar("a", 0), bar("b", 0)}, {"0% 0%", "0% 0%"}},
      {"one bar spans all", {bar("a", 7)}, {"0% 100%"}},
      {"in proportion", {bar("a", 40), bar("b", 10), bar("c", 0)}, {"0% 100%", "0% 25%", "0% 0%"}},
      {"near 2^64", {bar("a", kMax), bar("b", kMax / 2)}, {"0% 100%", "0% 49.99%"}},
      {"a count that is not 0 is never drawn as nothing",
       {bar("a", kMax), bar("b", 1)},
       {"0% 100%", "0% 0.40%"}},
      {"negative values left of an axis on the same scale",
       {bar("up", 30), bar("down", 10, true)},
       {"25% 75%", "0% 25%"}},
      {"both sides near 2^64 share the width",
       {bar("up", kMax), bar("down", kMax, true)},
       {"50% 50%", "0% 50%"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string svg = render(row.bars);
    std::vector<std::string> fills;
    for (const std::string& group : groups(svg)) {
      fills.push_back(fillOf(group));
    }
    EXPECT_EQ(fills, row.fills);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
  }
}

TEST(BarChart, EachBarCarriesItsValueDataAndTooltip) {
  ChartBar path = bar("<dir>/\"q\"", 1234);
  path.attributes.emplace_back("data-path", "<dir>/\"q\"");
  path.tooltip = "<dir>: 1,234 lines";
  ChartBar rest = bar("3 others", 12);
  rest.muted = true;
  rest.attributes.emplace_back("data-other", "3");
  const std::vector<std::string> drawn = groups(render({path, rest}));
  ASSERT_EQ(drawn.size(), 2U);
  EXPECT_TRUE(
      drawn[0].starts_with("<g class=\"bar\" data-path=\"&lt;dir&gt;/&quot;q&quot;\" "
                           "data-value=\"1234\""));
  EXPECT_NE(drawn[0].find("<title>&lt;dir&gt;: 1,234 lines</title>"), std::string::npos);
  EXPECT_NE(drawn[0].find(">&lt;dir&gt;/&quot;q&quot;</text>"), std::string::npos);
  EXPECT_NE(drawn[0].find(">1,234</text>"), std::string::npos);
  EXPECT_TRUE(drawn[1].starts_with("<g class=\"bar muted\" data-other=\"3\" data-value=\"12\""));

  // One negative bar makes the whole chart signed: 5 is now labelled +5, and 0 stays without a
  // sign. The visible minus is the character U+2212, while data-value keeps an ASCII hyphen.
  const std::vector<std::string> signedBars =
      groups(render({bar("up", 5), bar("down", 1234, true), bar("flat", 0)}));
  ASSERT_EQ(signedBars.size(), 3U);
  EXPECT_NE(signedBars[0].find("data-value=\"5\""), std::string::npos);
  EXPECT_NE(signedBars[0].find(">+5</text>"), std::string::npos);
  EXPECT_TRUE(signedBars[1].starts_with("<g class=\"bar negative\" data-value=\"-1234\""));
  // The literal is split because a hex escape takes every hex digit that follows it, and the 1 is
  // one.
  EXPECT_NE(signedBars[1].find(">\xE2\x88\x92"
                               "1,234</text>"),
            std::string::npos);
  EXPECT_NE(signedBars[2].find("data-value=\"0\""), std::string::npos);
  EXPECT_NE(signedBars[2].find(">0</text>"), std::string::npos);
}

TEST(BarChart, LongLabelsLoseTheirMiddleAndBesideBarsLeaveTheTextItsRoom) {
  const std::string longPath = "app/" + std::string(100, 'x') + "/\xC3\xA9nd";
  const std::string above = render({bar(longPath, 1)});
  // 34 characters: the first 11, an ellipsis and the last 22, cut between characters, never
  // inside one (the last 22 characters are 23 bytes).
  const std::string head = longPath.substr(0, 11);
  const std::string tail = longPath.substr(longPath.size() - 23);
  EXPECT_NE(above.find(">" + head + "\xE2\x80\xA6" + tail + "</text>"), std::string::npos);
  EXPECT_TRUE(isValidUtf8(above));
  // Two long names that differ only at their end still read apart, and a label that fits is
  // whole.
  const std::string stem = "portfolio/" + std::string(40, 'd') + "/app/";
  // The kept tail is 22 characters, so /app/cpy leaves room for 14 of the d's and /app/cpy-bms for
  // 10.
  const std::string two = render({bar(stem + "cpy", 2), bar(stem + "cpy-bms", 1), bar("a/b", 1)});
  EXPECT_NE(two.find("\xE2\x80\xA6"
                     "dddddddddddddd/app/cpy</text>"),
            std::string::npos);
  EXPECT_NE(two.find("\xE2\x80\xA6"
                     "dddddddddd/app/cpy-bms</text>"),
            std::string::npos);
  EXPECT_NE(two.find(">a/b</text>"), std::string::npos);

  const std::string beside = render({bar("MOVE", 10), bar("IF", 5)}, LabelPlace::Beside);
  // Labels in a column of 96 pixels; bars between it and the values' column, sized for
  // "10" (two digits), with a fallback for renderers without CSS geometry.
  EXPECT_NE(beside.find("<svg class=\"label\" width=\"96\""), std::string::npos);
  // The 124 pixels are the 96 of the labels plus 28 for the values. A share of 5 in 10 is written
  // with four decimals, a full one as plain 1.
  EXPECT_NE(beside.find("style=\"x:calc(96px + (100% - 124px) * 0);"
                        "width:calc((100% - 124px) * 0.5000)\""),
            std::string::npos);
  EXPECT_NE(beside.find("style=\"x:calc(96px + (100% - 124px) * 0);"
                        "width:calc((100% - 124px) * 1)\""),
            std::string::npos);
}

TEST(ColumnChart, ColumnsRiseToTheLargestAndBoundsNameTheEdges) {
  ColumnChart chart{"bins", {}, {"0%", "50%", "100%"}};
  chart.columns.push_back(bar("low", 0));
  chart.columns.push_back(bar("high", kMax));
  chart.columns.back().attributes.emplace_back("data-bin", "1");
  std::string out;
  appendColumnChart(out, chart);
  const std::vector<std::string> drawn = groups(out);
  ASSERT_EQ(drawn.size(), 2U);
  // Each of the two columns owns 50% of the width and fills three quarters of it, centred: 37.50%
  // wide, the second starting at 50% + 6.25%. The largest is 150 high from y 22, so the base line
  // is at 172, where a zero column sits with no height.
  EXPECT_NE(drawn[0].find("width=\"37.50%\" y=\"172\" height=\"0\""), std::string::npos);
  EXPECT_NE(drawn[1].find("data-bin=\"1\" data-value=\"18446744073709551615\""), std::string::npos);
  EXPECT_NE(drawn[1].find("x=\"56.25%\" width=\"37.50%\" y=\"22\" height=\"150\""),
            std::string::npos);
  // Two columns have three bounds. The outer labels are anchored inwards, so their text does not
  // run past the drawing.
  EXPECT_NE(out.find("text-anchor=\"start\" y=\"189\">0%</text>"), std::string::npos);
  EXPECT_NE(out.find("x=\"50%\" text-anchor=\"middle\" y=\"189\">50%</text>"), std::string::npos);
  EXPECT_NE(out.find("x=\"100%\" text-anchor=\"end\" y=\"189\">100%</text>"), std::string::npos);

  std::string empty;
  appendColumnChart(empty, ColumnChart{"none", {}, {}});
  EXPECT_TRUE(groups(empty).empty());
}

}  // namespace
}  // namespace loctaly::scan
