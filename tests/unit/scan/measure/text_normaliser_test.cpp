#include "scan/measure/text_normaliser.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace loctaly::scan {
namespace {

using namespace std::string_literals;

// The text of `bytes`, given `piece` bytes at a time and taken as it is made, as a reader
// gives a file and a digest takes its text.
std::string textOf(TextForm form, std::string_view bytes, std::size_t piece) {
  TextNormaliser text(form);
  std::string made;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view given = bytes.substr(at, piece);
    at += text.add(given.data(), given.size());
    made += text.output();
    text.take(text.output().size());
  }
  text.finish();
  made += text.output();
  EXPECT_EQ(text.size(), made.size());
  return made;
}

struct Row {
  std::string_view name;
  TextForm form;
  std::string input;
  std::string expected;
};

const std::array kRows = {
    Row{"CR LF line ends read as LF", TextForm::Fixed,
        "000100 MOVE A TO B.\r\n000200 STOP RUN.\r\n", " MOVE A TO B.\n STOP RUN.\n"},
    Row{"LF line ends", TextForm::Fixed, "000100 MOVE A TO B.\n000200 STOP RUN.\n",
        " MOVE A TO B.\n STOP RUN.\n"},
    Row{"a last line without LF ends as one with it", TextForm::Fixed, "000100 STOP RUN.",
        " STOP RUN.\n"},
    Row{"a CR inside a line is dropped too", TextForm::Whole, "MOVE\r A.\r\r\n"s, "MOVE A.\n"},
    Row{"trailing spaces dropped, inner ones kept", TextForm::Fixed,
        "       MOVE  A   TO B.     \n", " MOVE  A   TO B.\n"},
    Row{"a tab is no space", TextForm::Whole, "MOVE A.\t\n", "MOVE A.\t\n"},
    Row{"sequence area dropped, whatever it holds", TextForm::Fixed, "ABCDEF*COMMENT\n",
        "*COMMENT\n"},
    Row{"identification area, columns 73 on, dropped", TextForm::Fixed,
        "000100 MOVE A TO B." + std::string(53, ' ') + "PROGA001\n", " MOVE A TO B.\n"},
    Row{"column 72 kept", TextForm::Fixed, "      " + std::string(65, ' ') + "XY\n",
        std::string(65, ' ') + "X\n"},
    Row{"a line of the sequence area alone is an empty line", TextForm::Fixed, "000100\n", "\n"},
    Row{"empty and blank lines stay lines", TextForm::Fixed, "\n   \r\n", "\n\n"},
    Row{"whole lines keep columns 1 to 6 and past 72", TextForm::Whole,
        "MOVE A TO B." + std::string(70, ' ') + "C.  \n",
        "MOVE A TO B." + std::string(70, ' ') + "C.\n"},
    Row{"an empty file has no text", TextForm::Fixed, "", ""},
};

}  // namespace

// Each row is given whole, then a byte at a time, then in pieces of 7: the text never depends
// on where the reads cut the file.
TEST(NormaliseText, Table) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    for (const std::size_t piece : {row.input.size() + 1, std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(textOf(row.form, row.input, piece), row.expected);
    }
  }
}

// Spaces held back across reads go out once the character after them comes, and the output
// waiting never grows past its bound, even where a line holds far more spaces than it.
TEST(NormaliseText, LongRunsOfSpacesStayBounded) {
  const std::size_t spaces = TextNormaliser::kOutputBytes * 5 + 3;
  const std::string line = "A" + std::string(spaces, ' ') + "B" + std::string(spaces, ' ') + "\n";
  TextNormaliser text(TextForm::Whole);
  std::string made;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::string_view given = std::string_view(line).substr(at, 4096);
    at += text.add(given.data(), given.size());
    EXPECT_LE(text.output().size(), TextNormaliser::kOutputBytes * 2 + 2);
    made += text.output();
    text.take(text.output().size());
  }
  text.finish();
  made += text.output();
  EXPECT_EQ(made, "A" + std::string(spaces, ' ') + "B\n");
}

}  // namespace loctaly::scan
