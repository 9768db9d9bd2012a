/*
 * Asks a Selection its three questions about an entry: whether a file's extension is wanted,
 * whether a dot name is to be skipped, and whether an exclude pattern matches. The names and paths
 * are plain strings, so the tests set up no files. In each test the options are filled in first
 * and a Selection is then built from them.
 */
#include "scan/walk/selection.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

TEST(SelectionTakesFile, ByTheExtensionAfterTheLastDot) {
  struct Row {
    const char* name;
    std::string_view file;
    bool taken;
  };
  constexpr auto kRows = std::to_array<Row>({
      {"every default extension", "a.cbl", true},
      {"cob", "a.cob", true},
      {"cobol", "a.cobol", true},
      {"cpy", "a.cpy", true},
      {"copy", "a.copy", true},
      {"ccp", "a.ccp", true},
      {"pco", "a.pco", true},
      {"sqb", "a.sqb", true},
      {"ASCII case ignored", "PAYROLL.CbL", true},
      {"only the last extension counts", "a.cbl.bak", false},
      {"an earlier dot does not matter", "a.bak.cpy", true},
      {"no dot, no extension", "cbl", false},
      {"a trailing dot is an empty extension", "a.cbl.", false},
      {"a dot name has an extension too", ".cbl", true},
      {"a longer extension is another one", "a.cbll", false},
      {"a prefix of one is not it", "a.cb", false},
  });
  const Selection selection{SelectionOptions{}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(selection.takesFile(row.file), row.taken);
  }
}

TEST(SelectionTakesFile, AListReplacesTheDefaultAndAllTakesEverything) {
  SelectionOptions options;
  // Extensions are listed without their dot, and the upper-case TXT has to match notes.txt, so
  // ASCII case is ignored on the list's side too. The last entry is a two-byte UTF-8 letter.
  options.extensions = {"TXT", "", "\xc3\xa9"};
  const Selection listed(options);
  EXPECT_TRUE(listed.takesFile("notes.txt"));
  EXPECT_TRUE(listed.takesFile("trailing."));  // the empty extension, when listed
  EXPECT_TRUE(listed.takesFile("x.\xc3\xa9"));
  EXPECT_FALSE(listed.takesFile("x.\xc3\x89"));  // no case folding beyond ASCII
  EXPECT_FALSE(listed.takesFile("a.cbl"));
  EXPECT_FALSE(listed.takesFile("noext"));

  // The list is still set, yet `all` outweighs it: both names below were refused above.
  options.all = true;
  const Selection all(options);
  EXPECT_TRUE(all.takesFile("noext"));
  EXPECT_TRUE(all.takesFile("a.cbl"));
}

TEST(SelectionSkipsHidden, NamesBeginningWithADotUnlessAsked) {
  SelectionOptions options;
  const Selection plain(options);
  EXPECT_TRUE(plain.skipsHidden(".git"));
  // The dot rule does not look at the extension: .x.cbl is skipped although cbl is taken by
  // default.
  EXPECT_TRUE(plain.skipsHidden(".x.cbl"));
  EXPECT_FALSE(plain.skipsHidden("x.cbl"));
  EXPECT_FALSE(plain.skipsHidden("a.b"));
  options.hidden = true;
  EXPECT_FALSE(Selection(options).skipsHidden(".git"));
}

TEST(SelectionExcludes, ByNamePathOrPathUnderItsRootWithNoFnmatchFlags) {
  struct Row {
    const char* name;
    const char* pattern;
    const char* entry;
    const char* path;
    // Must not exceed the length of `path`, because it is added to that pointer. For
    // "tests/gov/nist", 6 steps over "tests/" and leaves "gov/nist"; 0 makes the path under the
    // root the same as the printed one.
    std::size_t rootLength;  // of the PATH's part of `path`
    bool excluded;
  };
  constexpr auto kRows = std::to_array<Row>({
      {"the name", "test*", "testdata", "src/testdata", 0, true},
      {"the path as printed", "src/gen", "gen", "src/gen", 0, true},
      {"a path that is not the printed one", "gen", "x", "src/gen", 0, false},
      {"a star crosses slashes", "src*.cpy", "a.cpy", "src/copy/a.cpy", 0, true},
      {"a star matches a leading dot", "*.bak", ".x.bak", "d/.x.bak", 0, true},
      {"case counts", "*.CBL", "a.cbl", "a.cbl", 0, false},
      {"brackets", "[ab].cbl", "b.cbl", "x/b.cbl", 0, true},
      {"a backslash escapes", "\\*.cbl", "*.cbl", "x/*.cbl", 0, true},
      {"a backslash escapes, no star", "\\*.cbl", "a.cbl", "x/a.cbl", 0, false},
      {"the whole name, not a part", "cbl", "a.cbl", "a.cbl", 0, false},
      {"the path under the PATH given", "gov/nist", "nist", "tests/gov/nist", 6, true},
      {"the path under . given", "gov/nist", "nist", "./gov/nist", 2, true},
      {"the printed path still, with . given", "./gov/nist", "nist", "./gov/nist", 2, true},
      {"a part of the path under the PATH is not it", "nist", "x", "tests/nist/x", 6, false},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    SelectionOptions options;
    // The row's pattern comes second, so a match shows that the search goes on after a pattern
    // that fails.
    options.excludes = {"never-matches", row.pattern};
    // One match among the three strings is enough, and it must cover the whole string: "gov/nist"
    // misses the name "nist" and the printed "tests/gov/nist" but fits the path under the root.
    EXPECT_EQ(Selection(options).excludes(row.entry, row.path, row.path + row.rootLength),
              row.excluded);
  }
  EXPECT_FALSE(Selection(SelectionOptions{}).excludes("a", "a", "a"));
}

}  // namespace
}  // namespace loctaly::scan
