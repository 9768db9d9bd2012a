#pragma once

#include "textio/fixed_text.hpp"

#include <cstdint>

namespace loctaly::analysis {

/// An unsigned count that restarts from 0 when it reaches `Modulus`, without a message.
template <std::uint32_t Modulus>
class WrappingCount {
 public:
  constexpr void increment() { value_ = (value_ + 1 == Modulus) ? 0 : value_ + 1; }
  constexpr void add(std::uint32_t amount) {
    value_ = static_cast<std::uint32_t>((std::uint64_t{value_} + amount) % Modulus);
  }
  constexpr void reset() { value_ = 0; }
  [[nodiscard]] constexpr std::uint32_t value() const { return value_; }

 private:
  std::uint32_t value_ = 0;
};

/// A per-file line count: five decimal digits, 99999 + 1 gives 0.
using LineCount = WrappingCount<100000>;
/// A 24-bit count: the verb counts, the grand totals and the number of measured files.
using Count24 = WrappingCount<(1U << 24)>;

/// One 80-character record of a source file; columns 7 to 72 are analysed.
using SourceLine = textio::Record;
using ProgramId = textio::FixedText<8>;

/// The results of one source file, reset at the start of every file.
struct FileCounters {
  LineCount allLines;
  LineCount validLines;
  LineCount commentLines;
  LineCount commandLines;
  LineCount procValidLines;
  LineCount procCommentLines;
  ProgramId programId;
  bool inProcedureDivision = false;

  constexpr void reset() { *this = FileCounters{}; }
};

}  // namespace loctaly::analysis
