#include "scan/cli/progress.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

using namespace std::chrono_literals;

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
  progress.update(3, 10, 3'000'000, start + 500ms);
  ASSERT_EQ(screen.writes.size(), 1U);
  EXPECT_EQ(screen.writes[0], "\r3/10 files, 3.0 MB, 6.0 MB/s");
  progress.update(4, 10, 4'000'000, start + 550ms);
  EXPECT_EQ(screen.writes.size(), 1U) << "no second update within a tenth of a second";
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
  const std::size_t drawn = screen.writes[0].size() - 1;  // without the leading CR
  progress.finish();
  ASSERT_EQ(screen.writes.size(), 2U);
  EXPECT_EQ(screen.writes[1], "\r" + std::string(drawn, ' ') + "\r");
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

}  // namespace
}  // namespace loctaly::scan
