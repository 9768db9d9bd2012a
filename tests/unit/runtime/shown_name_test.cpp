/*
 * Checks how a name is made fit to show: bytes that could steer a terminal or reorder its line
 * come out as \xHH text, the others unchanged. A table pins chosen names to exact output; a sweep
 * over all two-byte names then searches the result for live controls. The padded field form is
 * checked last.
 */
#include "runtime/shown_name.hpp"

#include "support/bytes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace loctaly::runtime {
namespace {

using namespace std::string_view_literals;

// A function that replaced the buffer instead of appending would lose the first character of its
// output to the substr, and the rows would fail.
std::string shown(std::string_view name) {
  std::string out = "[";  // what is already in the buffer stays
  appendShownName(out, name);
  return out.substr(1);
}

TEST(ShownName, EscapesWhatATerminalWouldObeyAndNothingElse) {
  struct Row {
    std::string_view name;
    std::string_view text;
    std::string_view shown;
  };
  // Some literals are split after a hex escape because the next character is a hex digit too: \x9C
  // followed by F would read as one longer escape. The row with NUL needs the sv suffix, since a
  // plain literal would end there.
  const std::vector<Row> rows = {
      {"an ordinary name", "PAYROLL.CBL", "PAYROLL.CBL"},
      {"spaces, a backslash and punctuation stay", " A\\B *?.CBL", " A\\B *?.CBL"},
      {"an escape sequence", "X\x1B[2J\x1B]0;T\x07", "X\\x1B[2J\\x1B]0;T\\x07"},
      {"newline, tab, CR, NUL", "a\nb\tc\rd\0e"sv, "a\\x0Ab\\x09c\\x0Dd\\x00e"},
      {"DEL", "a\x7F", "a\\x7F"},
      {"valid UTF-8 stays",
       "PR\xC3\x9C"
       "FUNG \xE2\x82\xAC",
       "PR\xC3\x9C"
       "FUNG \xE2\x82\xAC"},
      {"a C1 control in UTF-8",
       "\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},
      {"a lone 8-bit control byte",
       "\x9B"
       "2J\x85",
       "\\x9B2J\\x85"},
      {"other bytes outside UTF-8 stay, as a Latin-1 name", "CAF\xC9.CBL", "CAF\xC9.CBL"},
      {"a name cut inside a sequence", "AB\xE2\x80", "AB\xE2\\x80"},
      {"bidirectional override and isolates",
       "A\xE2\x80\xAE"
       "B\xE2\x81\xA6"
       "C\xE2\x81\xA9",
       "A\\xE2\\x80\\xAEB\\xE2\\x81\\xA6C\\xE2\\x81\\xA9"},
      {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9",
       "\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},
      {"their neighbours stay", "\xE2\x80\xA7\xE2\x80\xAF", "\xE2\x80\xA7\xE2\x80\xAF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(testing::visible(shown(row.text)), testing::visible(row.shown));
  }
}

TEST(ShownName, NoByteOfEveryPairIsLeftThatATerminalObeys) {
  std::string text(2, '\0');
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      text[0] = static_cast<char>(first);
      text[1] = static_cast<char>(second);
      const std::string out = shown(text);
      for (std::size_t at = 0; at < out.size(); ++at) {
        const auto byte = static_cast<unsigned char>(out[at]);
        // C2 alone is no control: C2 9B is the UTF-8 form of one, while C2 A0 passes.
        const bool control = byte < 0x20 || byte == 0x7F ||
                             (byte == 0xC2 && at + 1 < out.size() &&
                              static_cast<unsigned char>(out[at + 1]) < 0xA0 &&
                              static_cast<unsigned char>(out[at + 1]) >= 0x80);
        // A byte 0x80 to 0x9F is left only as part of a longer sequence.
        const bool lone = byte >= 0x80 && byte < 0xA0 &&
                          (at == 0 || static_cast<unsigned char>(out[at - 1]) < 0xC0);
        if (control || lone) {
          FAIL() << testing::visible(text) << " gives " << testing::visible(out);
        }
      }
    }
  }
}

// The width counts the escaped form: A\x01 is already five characters and gets no padding, and the
// nine of A\x01\x02 are not cut.
TEST(ShownNameField, PadsTheShownFormToTheWidth) {
  EXPECT_EQ(shownNameField("AB", 5), "AB   ");
  EXPECT_EQ(shownNameField("A\x01", 5), "A\\x01");
  EXPECT_EQ(shownNameField("A\x01\x02", 5), "A\\x01\\x02");
}

}  // namespace
}  // namespace loctaly::runtime
