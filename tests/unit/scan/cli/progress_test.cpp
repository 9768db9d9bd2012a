/*
 * Drives a Progress display with made-up times and records what it writes, so that timing, text
 * and erasing are checked without sleeping or a terminal. Each writer call lands in a Screen as
 * its own element, which lets a test check how many writes came as well as what they said. Without
 * a width callback the display is erased by overwriting it with spaces; with one, each draw is cut
 * to the width and erased by an escape sequence. A line shown in between erases the display, goes
 * out whole and is followed by a fresh draw.
 */
#include "scan/cli/progress.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

using namespace std::chrono_literals;

// The writer lambdas hold a reference to it, so a Screen is declared before the Progress that
// writes to it and outlives it.
struct Screen {
  std::vector<std::string> writes;
  [[nodiscard]] std::string all() const {
    std::string text;
    for (const std::string& write : writes) {
      text += write;
    }
    return text;
  }
};

TEST(Progress, AutomaticWaitsHalfASecondThenDrawsAtMostTenTimesASecond) {
  Screen screen;
  const auto start = Progress::Clock::time_point{};
  Progress progress(
      true, true, [&screen](std::string_view text) { screen.writes.emplace_back(text); }, start);
  progress.update(1, 10, 1000, start + 100ms);
  progress.update(2, 10, 2000, start + 499ms);
  EXPECT_TRUE(screen.writes.empty()) << "a short run never shows the display";
  // The wait includes its bound: 499 ms draws nothing, 500 ms does. The rate is taken from the
  // start, with decimal megabytes: 3,000,000 bytes in 0.5 s are 6.0 MB/s.
  progress.update(3, 10, 3'000'000, start + 500ms);
  ASSERT_EQ(screen.writes.size(), 1U);
  EXPECT_EQ(screen.writes[0], "\r3/10 files, 3.0 MB, 6.0 MB/s");
  progress.update(4, 10, 4'000'000, start + 550ms);
  EXPECT_EQ(screen.writes.size(), 1U) << "no second update within a tenth of a second";
  // The tenth of a second runs from the last draw at 500 ms, not from the update skipped at 550
  // ms, so 600 ms is just late enough.
  progress.update(5, 12, 5'000'000, start + 600ms);
  EXPECT_EQ(screen.writes.size(), 2U);
}

TEST(Progress, AlwaysDrawsAtOnceAndErasesWhatItDrewAtTheEnd) {
  Screen screen;
  const auto start = Progress::Clock::time_point{};
  Progress progress(
      true, false, [&screen](std::string_view text) { screen.writes.emplace_back(text); }, start);
  progress.update(1, 1, 0, start);
  ASSERT_EQ(screen.writes.size(), 1U);
  // The blanks must cover exactly what was drawn. The text is ASCII, so its bytes are its columns.
  const std::size_t drawn = screen.writes[0].size() - 1;  // without the leading CR
  progress.finish();
  ASSERT_EQ(screen.writes.size(), 2U);
  EXPECT_EQ(screen.writes[1], "\r" + std::string(drawn, ' ') + "\r");
  // A whole second later, so that the limit on frequency cannot be what keeps it silent.
  progress.update(2, 2, 0, start + 1s);
  EXPECT_EQ(screen.writes.size(), 2U) << "nothing after the end";
}

TEST(Progress, LinesGoBetweenUpdatesOnALineOfTheirOwn) {
  Screen screen;
  const auto start = Progress::Clock::time_point{};
  Progress progress(
      true, false, [&screen](std::string_view text) { screen.writes.emplace_back(text); }, start);
  progress.showLine("before\n");
  EXPECT_EQ(screen.all(), "before\n") << "nothing to erase before the first update";
  progress.update(1, 2, 0, start);
  screen.writes.clear();
  progress.showLine("loctaly-scan: x: Permission denied\n");
  // An assertion that stops the test, since the elements indexed below must exist.
  ASSERT_GE(screen.writes.size(), 3U);
  EXPECT_EQ(screen.writes[0].front(), '\r');
  EXPECT_EQ(screen.writes[0].back(), '\r');
  EXPECT_EQ(screen.writes[1], "loctaly-scan: x: Permission denied\n");
  EXPECT_EQ(screen.writes[2].front(), '\r') << "drawn again after the line";
}

TEST(Progress, DisabledShowsOnlyTheLines) {
  Screen screen;
  Progress progress(false, false,
                    [&screen](std::string_view text) { screen.writes.emplace_back(text); });
  progress.update(1, 1, 1);
  progress.showLine("error\n");
  progress.finish();
  EXPECT_EQ(screen.all(), "error\n");
}

TEST(Progress, OnATerminalCutsEachDrawOneShortOfTheWidthAndErasesToTheLineEnd) {
  // One column is kept free: 20 columns leave 19 characters, which end at the comma after "MB",
  // and 29 leave exactly the 28 of the whole text.
  struct Row {
    const char* name;
    std::size_t columns;
    const char* drawn;
  };
  // The whole display: "3/10 files, 3.0 MB, 3.0 MB/s", 28 columns.
  const auto rows = std::to_array<Row>({
      {"cut one short of the width, so the cursor never wraps", 20, "\r3/10 files, 3.0 MB,\x1b[K"},
      {"wide enough: whole", 29, "\r3/10 files, 3.0 MB, 3.0 MB/s\x1b[K"},
      {"a width not told: 80 taken", 0, "\r3/10 files, 3.0 MB, 3.0 MB/s\x1b[K"},
      {"one column: nothing but the erasing", 1, "\r\x1b[K"},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Screen screen;
    const auto start = Progress::Clock::time_point{};
    Progress progress(
        true, false, [&screen](std::string_view text) { screen.writes.emplace_back(text); }, start,
        [&row] { return row.columns; });
    progress.update(3, 10, 3'000'000, start + 1s);
    EXPECT_EQ(screen.all(), row.drawn);
  }
}

TEST(Progress, OnATerminalAsksTheWidthAtEveryDrawAndErasesWhateverWasDrawn) {
  Screen screen;
  // Captured by reference, so that assigning to it changes what the next draw is told.
  std::size_t columns = 40;
  const auto start = Progress::Clock::time_point{};
  Progress progress(
      true, false, [&screen](std::string_view text) { screen.writes.emplace_back(text); }, start,
      [&columns] { return columns; });
  progress.update(3, 10, 3'000'000, start + 1s);
  columns = 10;
  screen.writes.clear();
  // Ten columns leave nine characters, "3/10 file".
  progress.update(3, 10, 6'000'000, start + 2s);
  EXPECT_EQ(screen.all(), "\r3/10 file\x1b[K") << "narrowed since the last draw";
  screen.writes.clear();
  progress.showLine("loctaly-scan: x: Permission denied\n");
  ASSERT_EQ(screen.writes.size(), 3U);
  EXPECT_EQ(screen.writes[0], "\r\x1b[K");
  EXPECT_EQ(screen.writes[1], "loctaly-scan: x: Permission denied\n");
  screen.writes.clear();
  // The line shown above ended with a new draw, so there is something to erase here.
  progress.finish();
  EXPECT_EQ(screen.all(), "\r\x1b[K");
}

}  // namespace
}  // namespace loctaly::scan
