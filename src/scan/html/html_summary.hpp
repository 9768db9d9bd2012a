#pragma once

#include "scan/measure/row.hpp"

#include <cstdint>
#include <string>

namespace loctaly::scan {

/// What the summary shows beside the totals: the directories that hold a measured file, the
/// copybook rows missing and unused, and the inputs that could not be read.
struct SummaryCounts {
  std::uint64_t directories = 0;
  std::uint64_t missingCopybooks = 0;
  std::uint64_t unusedCopybooks = 0;
  std::uint64_t errors = 0;
};

/// Appends the section "Summary": a card `<div class="figure" data-figure="KEY"
/// data-value="N">` for each figure of `totals` the page names (files, programs, copybooks,
/// lines, code, comment, blank, statements, bytes, fixed, free, mixed, duplicates) and of
/// `counts` (copybooks_missing, copybooks_unused, errors), and `comment_ratio`, whose
/// `data-value` and `data-of` are (comment - blank) and (lines - blank).
void appendSummarySection(std::string& out, const Figures& totals, const SummaryCounts& counts);

}  // namespace loctaly::scan
