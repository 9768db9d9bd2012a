/*
 * Checks that withoutTrailingSlashes cuts the slashes at the end of a path and leaves those inside
 * it.
 */
#include "scan/text/path_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace loctaly::scan {
namespace {

TEST(WithoutTrailingSlashes, NamesTheDirectoryOnce) {
  struct Row {
    const char* name;
    std::string_view path;
    std::string_view trimmed;
  };
  // A path of nothing but slashes keeps one, since cutting "/" to "" would lose the root; an empty
  // path stays empty.
  constexpr auto kRows = std::to_array<Row>({
      {"no slash", "app", "app"},
      {"one slash", "app/", "app"},
      {"several slashes", "app///", "app"},
      {"inner slashes stay", "a//b/", "a//b"},
      {"absolute", "/srv/code/", "/srv/code"},
      {"dot", "./", "."},
      {"the root stays", "/", "/"},
      {"the root, doubled", "//", "/"},
      {"empty", "", ""},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(withoutTrailingSlashes(row.path), row.trimmed);
  }
}

}  // namespace
}  // namespace loctaly::scan
