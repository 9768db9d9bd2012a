#pragma once

#include <cstddef>

namespace loctaly::analysis {

/// Where the analysed part of a source record lies: columns 7 (the indicator) to 72. The
/// sequence area (1 to 6) and the identification area (73 to 80) are never read.
inline constexpr std::size_t kIndicatorColumn = 7;
inline constexpr std::size_t kLastAnalysedColumn = 72;

/// The same places as 0-based indices into a record: column 7, and one past column 72.
inline constexpr std::size_t kIndicatorIndex = kIndicatorColumn - 1;
inline constexpr std::size_t kAnalysedEnd = kLastAnalysedColumn;

/// How many columns are analysed: the longest word a line can hold.
inline constexpr std::size_t kAnalysedColumns = kAnalysedEnd - kIndicatorIndex;

}  // namespace loctaly::analysis
