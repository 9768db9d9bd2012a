/*
 * Checks how a printed path is cut down to the key that pairs a file with its counterpart on the
 * other side of a comparison. The first test gives relativeKey a path, its root and whether that
 * root is the only one, and compares the result with a fixed key. The second builds the printed
 * path from rootForm's prefix, so it fails if the two functions stop agreeing on how a root is
 * written.
 */
#include "scan/compare/measured_set.hpp"

#include "scan/walk/walk_path.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace loctaly::scan {
namespace {

// The paths below are written as the walk prints them under each root (see rootForm): the key
// must take off exactly what the root put in front, and nothing of what is below it.
TEST(RelativeKey, IsThePathBelowItsRoot) {
  struct Row {
    const char* name;
    std::string_view path;
    std::string_view root;
    // With false the key is the printed path unchanged, even where the root matches it; with true
    // the root comes off.
    bool singleRoot;
    std::string_view key;
  };
  // A root comes off only as a whole directory: "app" leaves "apple/x.cbl" alone but turns
  // "app/sub/x.cbl" into "sub/x.cbl". Where the path is the root itself, nothing would be left, so
  // the key is the last component: "app/x.cbl" under "app/x.cbl" gives "x.cbl".
  constexpr auto kRows = std::to_array<Row>({
      {"no PATH: the path as printed", "app/x.cbl", ".", true, "app/x.cbl"},
      {"dot: its ./ goes", "./app/x.cbl", ".", true, "app/x.cbl"},
      {"dot slash", "./app/x.cbl", "./", true, "app/x.cbl"},
      {"dot, slashes doubled", "./app/x.cbl", ".//", true, "app/x.cbl"},
      {"a directory", "app/sub/x.cbl", "app", true, "sub/x.cbl"},
      {"a trailing slash", "app/sub/x.cbl", "app/", true, "sub/x.cbl"},
      {"trailing slashes", "app/sub/x.cbl", "app//", true, "sub/x.cbl"},
      {"a directory under dot", "./app/x.cbl", "./app", true, "x.cbl"},
      {"inner slashes are the root's", "a//b/x.cbl", "a//b", true, "x.cbl"},
      {"a parent directory", "../x.cbl", "..", true, "x.cbl"},
      {"the root", "/x.cbl", "/", true, "x.cbl"},
      {"the root, below it", "/srv/x.cbl", "/", true, "srv/x.cbl"},
      {"the root, doubled", "/x.cbl", "//", true, "x.cbl"},
      {"absolute", "/srv/code/app/x.cbl", "/srv/code", true, "app/x.cbl"},
      {"absolute, trailing slash", "/srv/code/app/x.cbl", "/srv/code/", true, "app/x.cbl"},
      {"nested: the inner root", "app/sub/x.cbl", "app/sub", true, "x.cbl"},
      {"a root that only begins the same", "apple/x.cbl", "app", true, "apple/x.cbl"},
      {"a file: its name", "x.cbl", "x.cbl", true, "x.cbl"},
      {"a file in a directory", "app/x.cbl", "app/x.cbl", true, "x.cbl"},
      {"a file under dot", "./x.cbl", "./x.cbl", true, "x.cbl"},
      {"a file, slashes doubled", "app//x.cbl", "app//x.cbl", true, "x.cbl"},
      {"a file in the root", "/x.cbl", "/x.cbl", true, "x.cbl"},
      {"a file, absolute", "/srv/code/x.cbl", "/srv/code/x.cbl", true, "x.cbl"},
      {"several roots: as printed", "app/x.cbl", "app", false, "app/x.cbl"},
      {"several roots: dot kept", "./app/x.cbl", ".", false, "./app/x.cbl"},
      {"several roots: the root kept", "/x.cbl", "/", false, "/x.cbl"},
      {"several roots: a file kept", "app/x.cbl", "app/x.cbl", false, "app/x.cbl"},
      {"several nested roots: outer", "app/sub/x.cbl", "app", false, "app/sub/x.cbl"},
      {"several nested roots: inner", "app/sub/x.cbl", "app/sub", false, "app/sub/x.cbl"},
  });
  for (const Row& row : kRows) {
    // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which row failed.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(relativeKey(row.path, row.root, row.singleRoot), row.key);
  }
}

// One tree measured from wherever it is named: every side of a comparison gives its files the
// same keys, so that they match.
TEST(RelativeKey, IsTheSameHoweverTheDirectoryIsNamed) {
  struct Root {
    std::string_view given;
    // Passed on to rootForm. The root "." is tried with both values, since a path under it may be
    // printed with or without "./" in front and must give the same key.
    bool implicit;
  };
  constexpr auto kRoots = std::to_array<Root>({
      {".", true},
      {".", false},
      {"./", false},
      {"app", false},
      {"app/", false},
      {"app//", false},
      {"./app/", false},
      {"/", false},
      {"//", false},
      {"/srv/code/app", false},
      {"/srv/code/app/", false},
  });
  for (const Root& root : kRoots) {
    SCOPED_TRACE(root.given);
    // The prefix is asked of rootForm rather than written out, so the path has the form that
    // belongs to this spelling of the root, whatever its trailing slashes.
    const std::string printed = rootForm(root.given, root.implicit).prefix + "sub/x.cbl";
    EXPECT_EQ(relativeKey(printed, root.given, true), "sub/x.cbl");
  }
}

}  // namespace
}  // namespace loctaly::scan
