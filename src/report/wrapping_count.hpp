#pragma once

#include <cstdint>

namespace loctaly::report {

/// An unsigned count that restarts from 0 when it reaches `Modulus`, without a message: the
/// counts loctaly prints are as wide as their fields and no wider.
template <std::uint32_t Modulus>
class WrappingCount {
 public:
  /// The count that `amount` single steps from 0 leave.
  [[nodiscard]] static constexpr WrappingCount of(std::uint64_t amount) {
    WrappingCount count;
    count.value_ = static_cast<std::uint32_t>(amount % Modulus);
    return count;
  }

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

}  // namespace loctaly::report
