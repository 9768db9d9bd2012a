/*
 * Checks two string helpers on paths as a user gives them: one splits a directory path into the
 * prefix for its entries and the directory itself, the other finds the directory that a file path
 * belongs to. Both tests run over tables of literal strings.
 */
#include "scan/walk/walk_path.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace loctaly::scan {
namespace {

TEST(RootForm, PrefixesEntriesAsReachedFromThePath) {
  struct Row {
    const char* name;
    std::string_view given;
    // Tells a "." that stands for no PATH from one that was typed: the first gives an empty
    // prefix, the second "./".
    bool implicit;
    // Ends in a single slash unless empty, so an entry's name can be appended directly; "app///"
    // gives "app/".
    std::string_view prefix;
    std::string_view directory;
  };
  constexpr auto kRows = std::to_array<Row>({
      {"no PATH: no leading ./", ".", true, "", "."},
      {"dot", ".", false, "./", "."},
      {"dot slash", "./", false, "./", "."},
      {"a name", "app", false, "app/", "app"},
      {"a trailing slash", "app/", false, "app/", "app"},
      {"trailing slashes", "app///", false, "app/", "app"},
      {"inner slashes are the user's", "a//b", false, "a//b/", "a//b"},
      {"the root", "/", false, "/", "/"},
      {"the root, doubled", "//", false, "/", "/"},
      {"absolute", "/srv/code/", false, "/srv/code/", "/srv/code"},
      {"dot dot", "..", false, "../", ".."},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const RootForm form = rootForm(row.given, row.implicit);
    EXPECT_EQ(form.prefix, row.prefix);
    EXPECT_EQ(form.directory, row.directory);
  }
}

TEST(DirectoryOfFile, IsWhereAFilePathCountsUnder) {
  struct Row {
    const char* name;
    std::string_view given;
    std::string_view directory;
  };
  // The slashes before the file name go with it, unless nothing else is left: then the directory
  // is "/".
  constexpr auto kRows = std::to_array<Row>({
      {"a bare name", "x.cbl", "."},
      {"dot slash", "./x.cbl", "."},
      {"one directory", "app/x.cbl", "app"},
      {"doubled slash", "app//x.cbl", "app"},
      {"nested", "a/b/x.cbl", "a/b"},
      {"in the root", "/x.cbl", "/"},
      {"in the root, doubled", "//x.cbl", "/"},
      {"absolute", "/srv/x.cbl", "/srv"},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(directoryOfFile(row.given), row.directory);
  }
}

}  // namespace
}  // namespace loctaly::scan
