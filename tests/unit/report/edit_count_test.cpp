/*
 * Pins the text that editCount makes of a count: a right-aligned field of fixed width, with a
 * comma once there are thousands to show. A few cases run at compile time, so they also require
 * the call to stay usable in constant expressions; the table then puts each value through all
 * three formats at run time. Digits that do not fit are dropped from the left without any sign.
 */
#include "report/edit_count.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace loctaly::report {
namespace {

using namespace std::string_view_literals;

static_assert(editCount(0, CountFormat::Count7).view() == "      0"sv);
static_assert(editCount(0, CountFormat::Count5).view() == "     "sv);
static_assert(editCount(1000, CountFormat::Count6).view() == " 1,000"sv);
static_assert(editCount(1234567, CountFormat::Count7).view() == "234,567"sv);
static_assert(editCount(12345, CountFormat::Count5).view() == "2,345"sv);

struct EditRow {
  std::string_view name;
  std::uint32_t value;
  std::string_view count7;
  std::string_view count6;
  std::string_view count5;
};

// The cut comes before the blanking: 1000000 in Count7 keeps 000000, whose leading zeros and comma
// turn to spaces, leaving the last 0. Count5 blanks that digit too.
constexpr std::array kRows = {
    EditRow{"zero: last digit shown except in Count5", 0, "      0", "     0", "     "},
    EditRow{"one digit", 5, "      5", "     5", "    5"},
    EditRow{"three digits, no comma yet", 999, "    999", "   999", "  999"},
    EditRow{"thousand brings the comma", 1000, "  1,000", " 1,000", "1,000"},
    EditRow{"Count5 keeps four low-order digits", 12345, " 12,345", "12,345", "2,345"},
    EditRow{"Count6 keeps five low-order digits", 123456, "123,456", "23,456", "3,456"},
    EditRow{"Count7 keeps six low-order digits", 1234567, "234,567", "34,567", "4,567"},
    EditRow{"inner zeros stay, but blank once the cut makes them leading", 100001, "100,001",
            "     1", "    1"},
    EditRow{"cut leaves leading zeros, which are blanked", 1000000, "      0", "     0", "     "},
    EditRow{"cut to zero thousands blanks the comma", 7000005, "      5", "     5", "    5"},
    EditRow{"zeros after the first digit stay; Count5 cuts to all zeros", 40000, " 40,000",
            "40,000", "     "},
    EditRow{"largest 24-bit count", 16777215, "777,215", "77,215", "7,215"},
    EditRow{"largest 32-bit value", 4294967295U, "967,295", "67,295", "7,295"},
};

TEST(EditCount, PrintsTheLowOrderDigitsOfEveryFormat) {
  for (const EditRow& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(editCount(row.value, CountFormat::Count7).view(), row.count7);
    EXPECT_EQ(editCount(row.value, CountFormat::Count6).view(), row.count6);
    EXPECT_EQ(editCount(row.value, CountFormat::Count5).view(), row.count5);
  }
}

// Zero is the telling case: in Count5 it has no visible digit, yet the view must still be five
// spaces long.
TEST(EditCount, FieldIsExactlyTheFormatsWidth) {
  EXPECT_EQ(editCount(0, CountFormat::Count7).view().size(), 7U);
  EXPECT_EQ(editCount(0, CountFormat::Count6).view().size(), 6U);
  EXPECT_EQ(editCount(0, CountFormat::Count5).view().size(), 5U);
}

}  // namespace
}  // namespace loctaly::report
