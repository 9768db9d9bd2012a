#pragma once

#include "scan/measure/row.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// The most bars the chart of directories draws before the rest are summed in one.
inline constexpr std::size_t kMostDirectoryBars = 20;

/// A directory row as the chart of lines by directory needs it.
struct DirectoryLines {
  std::string_view path;
  /// The path as its bar's label shows it: relative to its root.
  std::string_view label;
  std::uint64_t files = 0;
  std::uint64_t lines = 0;
};

/// Appends the section "Lines by directory": a bar for each of the kMostDirectoryBars
/// directories with the most lines, largest first, ties in the order given, then one muted bar
/// `data-other="N"` summing the N others. `totalLines` is what each share is of.
void appendDirectorySection(std::string& out, std::span<const DirectoryLines> directories,
                            std::uint64_t totalLines);

/// The programs counted by comment ratio, (comment - blank) / (lines - blank), in ten bins of
/// ten points (100% in the last), and the programs left out for having no line but blank ones.
struct RatioBins {
  std::array<std::uint64_t, 10> bins{};
  std::uint64_t leftOut = 0;

  /// Counts one program of these figures.
  void add(const Figures& figures);
};

/// Appends the section "Comment ratio of programs": one bar per bin, `data-bin` 0 to 9, and a
/// note of the programs left out when there are any.
void appendRatioSection(std::string& out, const RatioBins& ratios);

/// Appends the section "Verb mix": a bar for every verb whose count is not 0, largest first,
/// ties in verb order, and a smaller chart of the verbs' families (`data-family`).
void appendVerbSection(std::string& out, const std::array<std::uint64_t, kVerbCount>& verbs);

/// The family of a verb, by its place in kVerbNames: the key written in `data-family`; empty
/// for a verb of no family, which the chart of families leaves out.
[[nodiscard]] std::string_view verbFamily(std::size_t verb);

}  // namespace loctaly::scan
