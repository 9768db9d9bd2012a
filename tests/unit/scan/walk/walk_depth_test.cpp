#include "platform/posix_tree_system.hpp"
#include "scan/walk/walk.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "unit/scan/walk_items.hpp"

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyTreeSystem;
using testing::TempDir;
using testing::TreeCall;
using testing::WorkingDirectory;
using Lines = std::vector<std::string>;

// A chain "d/d/d/..." whose every level holds a.cbl (before "d") and z.cbl (after it), so the
// walk goes all the way down, then needs each directory again on the way up. Flattened when the
// test ends, because removal by path stops at PATH_MAX.
class DeepChain {
 public:
  explicit DeepChain(std::size_t levels) : levels_(levels) {
    testing::makeDeepChain(dir_.path(), "d", levels, "a.cbl", "z.cbl");
  }
  ~DeepChain() { testing::flattenDeepChain(dir_.path(), "d"); }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;

  [[nodiscard]] const fs::path& top() const { return dir_.path(); }

  // Walks "d" from inside the top directory; returns how many items differ from the chain's
  // walk order, with the first difference in `first`.
  std::size_t countMismatches(platform::TreeSystem& system, WalkOptions options,
                              std::string& first) const {
    const WorkingDirectory inside(dir_.path());
    options.paths = {"d"};
    Walker walker(system, std::move(options));
    std::size_t mismatches = 0;
    std::size_t seen = 0;
    auto expect = [&](const std::string& wanted, bool more, const WalkItem& item) {
      ++seen;
      const std::string got = more ? render(item) : "(end)";
      if (got != wanted) {
        if (mismatches++ == 0) {
          first = "item " + std::to_string(seen) + ": " + got.substr(0, 80) + " for " +
                  wanted.substr(0, 80) + " (" + std::to_string(got.size()) + " / " +
                  std::to_string(wanted.size()) + " bytes)";
        }
      }
    };
    WalkItem item;
    std::string directory = "d";
    for (std::size_t level = 1; level <= levels_; ++level) {
      const bool more = walker.next(item);
      expect("F " + directory + "/a.cbl", more, item);
      directory += "/d";
    }
    for (std::size_t level = levels_; level >= 1; --level) {
      directory.resize(directory.size() - 2);
      bool more = walker.next(item);
      expect("F " + directory + "/z.cbl", more, item);
      more = walker.next(item);
      expect("D " + directory, more, item);
    }
    expect("(end)", walker.next(item), item);
    return mismatches;
  }

 private:
  TempDir dir_;
  std::size_t levels_;
};

TEST(WalkDepth, WalksTenThousandLevelsWithinAFewDescriptors) {
  constexpr std::size_t kLevels = 10000;
  const DeepChain chain(kLevels);
  platform::PosixTreeSystem real;
  FaultyTreeSystem faulty(real);
  WalkOptions options;
  options.openDirectoryLimit = 8;
  std::string first;
  EXPECT_EQ(chain.countMismatches(faulty, options, first), 0U) << first;
  // The item in hand, and one directory opened before another is let go.
  EXPECT_LE(faulty.peakOpenDescriptors(), 8 + 2);
  // Once down and once up through "..": never reopening from the top, which would be quadratic.
  EXPECT_LE(faulty.namesGiven(TreeCall::OpenDirectory).size(), 2 * kLevels + 8);
}

TEST(WalkDepth, ReachesDirectoriesByNamesWhenTheWayUpFails) {
  const DeepChain chain(300);
  for (const std::size_t limit : {1U, 2U, 7U}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    platform::PosixTreeSystem real;
    FaultyTreeSystem faulty(real);
    faulty.fail(TreeCall::OpenDirectory, "..", EACCES);
    WalkOptions options;
    options.openDirectoryLimit = limit;
    std::string first;
    EXPECT_EQ(chain.countMismatches(faulty, options, first), 0U) << first;
    EXPECT_LE(faulty.peakOpenDescriptors(), static_cast<int>(limit) + 2);
  }
}

TEST(WalkDepth, ReportsADirectoryReplacedWhileItsDescriptorWasLetGo) {
  struct Row {
    const char* name;
    bool upFails;  // forces the walk back to "a" by its name
    bool replace;
    Lines rest;
  };
  const auto rows = std::to_array<Row>({
      {"moved away: found again through its child",
       false,
       false,
       {"D t/a/b", "F t/a/z.cbl", "D t/a"}},
      {"moved away: reached by names, not there", true, false, {"D t/a/b", "E t/a ENOENT"}},
      {"replaced: reached by names, another directory", true, true, {"D t/a/b", "E t/a ENOENT"}},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TempDir dir;
    const WorkingDirectory inside(dir.path());
    testing::makeTree(dir.path(), {"t/a/b/x.cbl", "t/a/z.cbl"});
    platform::PosixTreeSystem real;
    FaultyTreeSystem faulty(real);
    if (row.upFails) {
      faulty.fail(TreeCall::OpenDirectory, "..", EACCES);
    }
    WalkOptions options;
    options.paths = {"t"};
    options.openDirectoryLimit = 1;
    Walker walker(faulty, options);
    WalkItem item;
    ASSERT_TRUE(walker.next(item));
    EXPECT_EQ(render(item), "F t/a/b/x.cbl");
    item = WalkItem{};  // nothing holds "t" or "t/a" open now
    fs::rename(dir.path() / "t/a", dir.path() / "t/a-old");
    if (row.replace) {
      testing::makeTree(dir.path(), {"t/a/z.cbl"});
    }
    Lines rest;
    while (walker.next(item)) {
      rest.push_back(render(item));
    }
    EXPECT_EQ(rest, row.rest);
  }
}

// Run in a child process whose descriptor limit is low: a wide and deep tree, with a pipeline's
// window of unfinished items, walks without ever running out.
int walkUnderLowDescriptorLimit(const fs::path& top, std::size_t expectedFiles) {
  const rlimit limit{64, 64};
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return 10;
  }
  platform::PosixTreeSystem system;
  WalkOptions options;
  options.paths = {top.string()};
  Walker walker(system, options);
  std::deque<WalkItem> window;
  std::size_t files = 0;
  int status = 0;
  auto finish = [&](const WalkItem& item) {
    if (item.kind == WalkItemKind::Error) {
      status = 1;
    } else if (item.kind == WalkItemKind::File) {
      ++files;
      const platform::Result opened = item.openFile();
      if (!opened.ok()) {
        status = 2;
      } else {
        (void)system.closeDescriptor(static_cast<int>(opened.value));
      }
    }
  };
  WalkItem item;
  while (walker.next(item)) {
    window.push_back(std::move(item));
    item = WalkItem{};
    if (window.size() == 16) {
      finish(window.front());
      window.pop_front();
    }
  }
  for (const WalkItem& left : window) {
    finish(left);
  }
  return status != 0 ? status : (files == expectedFiles ? 0 : 3);
}

TEST(WalkDescriptorsDeathTest, NeverRunOutUnderALowLimit) {
  const DeepChain chain(500);
  for (int d = 0; d < 200; ++d) {
    const std::string wide = "w" + std::to_string(d);
    testing::makeTree(chain.top(), {wide + "/a.cbl", wide + "/b.cbl"});
  }
  EXPECT_EXIT(std::_Exit(walkUnderLowDescriptorLimit(chain.top(), 200 * 2 + 500 * 2)),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace loctaly::scan
