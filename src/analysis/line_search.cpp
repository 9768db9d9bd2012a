/*
 * Resolves a requested line search to a concrete form, by whether the processor runs AVX2.
 */
#include "analysis/line_search.hpp"

#include "textio/byte_blocks.hpp"

namespace loctaly::analysis {

std::optional<LineSearch> runnableLineSearch(LineSearch search) {
  // Initialised once, by whichever thread asks first.
  static const bool kAvx2 = textio::processorRunsAvx2();
  switch (search) {
    case LineSearch::Best:
      // Must never be empty, as measureFile dereferences this result unchecked.
      return kAvx2 ? LineSearch::Avx2 : LineSearch::Baseline;
    case LineSearch::Baseline:
      return LineSearch::Baseline;
    case LineSearch::Avx2:
      // No fallback to Baseline here: measureFileWith hands the empty result on to its caller.
      return kAvx2 ? std::optional(LineSearch::Avx2) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace loctaly::analysis
