#pragma once

#include <optional>

namespace loctaly::analysis {

/// The ways of finding the simple lines of a read buffer, all with the same results: `Best` is
/// the fastest this processor runs; the others name one form, so that tests can hold each to
/// the same results.
enum class LineSearch { Best, Baseline, Avx2 };

/// The form `search` stands for on this processor and build (never `Best`), or empty when it
/// cannot run here. The processor is asked once; the answer is safe to share between threads.
[[nodiscard]] std::optional<LineSearch> runnableLineSearch(LineSearch search);

/// Whether this processor and build can run `search`.
[[nodiscard]] inline bool lineSearchAvailable(LineSearch search) {
  return runnableLineSearch(search).has_value();
}

}  // namespace loctaly::analysis
