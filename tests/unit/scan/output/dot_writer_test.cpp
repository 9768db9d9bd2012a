#include "scan/output/dot_writer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace loctaly::scan {
namespace {

using std::string_view_literals::operator""sv;

struct DotStringRow {
  std::string_view name;
  std::string_view text;
  std::string_view expected;
};

// No name ends its string or runs onto another line: what could is escaped, control bytes and
// bytes that are not UTF-8 as the table shows them, then every backslash and quote for DOT.
constexpr auto kDotStrings = std::to_array<DotStringRow>({
    {"a plain name is quoted as it is", "PAYROLL", "\"PAYROLL\""},
    {"a quote is escaped", "A\"B", "\"A\\\"B\""},
    {"a backslash is doubled twice, as the table shows it doubled", "A\\B", "\"A\\\\\\\\B\""},
    {"a line end is shown as \\n", "A\nB", "\"A\\\\nB\""},
    {"a byte that is not UTF-8 is shown as \\xHH", "A\xFF", "\"A\\\\xFF\""},
    {"a NUL is shown, not ending the name",
     "A\x00"
     "B"sv,
     "\"A\\\\x00B\""},
    {"UTF-8 stays as it is", "CAF\xC3\x89", "\"CAF\xC3\x89\""},
});

TEST(AppendDotString, EscapesWhatCouldEndTheString) {
  for (const DotStringRow& row : kDotStrings) {
    SCOPED_TRACE(row.name);
    std::string out;
    appendDotString(out, row.text);
    EXPECT_EQ(out, row.expected);
  }
}

}  // namespace
}  // namespace loctaly::scan
