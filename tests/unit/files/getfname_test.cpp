/*
 * Tests the wildcard matcher on its own, then the directory search that c_GETFNAME runs across
 * several calls. The search tests fill a FakeSystem, build a Search on it and call with mode '0'
 * to start and mode '1' to go on. The position in the listing lives in the context between calls,
 * so the order of calls matters. The status tells the outcome: '0' for a name found, '9' for a
 * first call that finds nothing, '1' for nothing further, 'E' for a directory that could not be
 * listed. Counts of open directories show that listings are closed.
 */
#include "files/getfname.hpp"

#include "support/bytes.hpp"
#include "support/fake_system.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

namespace loctaly::files {
namespace {

using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::repeat;

/// A fault on `call` for `path`, from its `nth` call on.
Fault failing(Call call, int error, std::string path, int nth = 1) {
  Fault fault{call, error, std::move(path), nth, std::nullopt, false};
  return fault;
}

// One matcher case; the name serves only as the trace text that identifies a failing row.
struct MatchRow {
  std::string_view name;
  std::string_view pattern;
  std::string_view candidate;
  bool matches;
};

// Besides plain matching, a pattern ending in ".*" or "." also takes a name that has no dot, as if
// that ending were absent. "*." shows the limit: without its dot it would be "*" and take
// PROG.CBL, yet that name has a dot and is rejected. The ending is dropped once: "AA*.*.*" becomes
// "AA*.*", which still needs a dot that AA1 lacks. The bytes C4 and E4 differ only in bit 5, as
// ASCII upper and lower case do, but must stay distinct.
constexpr std::array kMatchRows{
    MatchRow{"prefix pattern takes a name with an extension", "AA*.*", "AA1.CBL", true},
    MatchRow{"prefix pattern ignores letter case", "AA*.*", "aa1.cbl", true},
    MatchRow{"prefix pattern takes a name without any dot", "AA*.*", "AA1", true},
    MatchRow{"prefix pattern takes the bare prefix", "AA*.*", "AA", true},
    MatchRow{"prefix pattern rejects the prefix elsewhere", "AA*.*", "BAA.CBL", false},
    MatchRow{"prefix pattern takes the report it names", "AA*.*", "AA.LTY", true},
    MatchRow{"star dot star takes a plain name", "*.*", "PROG.CBL", true},
    MatchRow{"star dot star takes a name without extension", "*.*", "README", true},
    MatchRow{"star dot star takes several dots", "*.*", "a.b.c", true},
    MatchRow{"star dot star takes a trailing dot", "*.*", "NAME.", true},
    MatchRow{"star dot star takes a single character", "*.*", "X", true},
    MatchRow{"star dot takes a name without extension", "*.", "README", true},
    MatchRow{"star dot takes a name ending in a dot", "*.", "NAME.", true},
    MatchRow{"star dot rejects a name with an extension", "*.", "PROG.CBL", false},
    MatchRow{"name and dot takes the dot-less name", "PROG.", "prog", true},
    MatchRow{"name and dot rejects another extension", "PROG.", "PROG.CBL", false},
    MatchRow{"question mark stands for one character", "?X.CBL", "AX.CBL", true},
    MatchRow{"question mark needs a character", "?X.CBL", "X.CBL", false},
    MatchRow{"question mark takes exactly one", "?X.CBL", "ABX.CBL", false},
    MatchRow{"question mark takes a dot", "A?B", "A.B", true},
    MatchRow{"star takes dots", "a*c", "a.b.c", true},
    MatchRow{"dots of the pattern must be there", "a.*.c", "a.b.c", true},
    MatchRow{"middle dot piece must match", "a.*.c", "a.c", false},
    MatchRow{"star takes an empty run", "A*B", "AB", true},
    MatchRow{"several stars in order", "*A*B*C*", "xxAyyBzzC", true},
    MatchRow{"several stars out of order", "*A*B*C*", "xxCyyBzzA", false},
    MatchRow{"last star needs backtracking", "*AB", "AAAB", true},
    MatchRow{"repeated stars equal one", "A**B", "AxyzB", true},
    MatchRow{"star at the end takes the rest", "PROG*", "PROGRAM.CBL", true},
    MatchRow{"plain name matches itself", "PROG.CBL", "PROG.CBL", true},
    MatchRow{"plain name matches any letter case", "prog.cbl", "PROG.CBL", true},
    MatchRow{"plain name rejects a longer name", "PROG.CBL", "PROG.CBLX", false},
    MatchRow{"plain name rejects a shorter name", "PROG.CBL", "PROG.CB", false},
    MatchRow{"extension pattern needs its extension", "*.CBL", "PROG", false},
    MatchRow{"dot star ending applies once only", "AA*.*.*", "AA1", false},
    MatchRow{"dot star ending still matches plainly", "AA*.*.*", "AA1.X.Y", true},
    MatchRow{"trailing dot applies once only", "AA..", "AA", false},
    MatchRow{"dot star ending needs the rest to match", "AA*.*", "BB", false},
    MatchRow{"case folding is ASCII only", "\xC4*", "\xE4.CBL", false},
    MatchRow{"non-ASCII bytes match themselves", "\xC4*", "\xC4.CBL", true},
    MatchRow{"empty pattern matches nothing", "", "A", false},
};

TEST(MatchesPattern, FollowsTheWildcardRules) {
  for (const MatchRow& row : kMatchRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(matchesPattern(row.pattern, row.candidate), row.matches)
        << "pattern " << row.pattern << " name " << row.candidate;
  }
}

// A matcher that retries every way of splitting the name between the stars takes exponential
// time on these; the ones below must come back at once.
TEST(MatchesPattern, LongNamesAndPatternsFinish) {
  // Two hundred "*a" pieces against 5000 equal letters leave a huge number of ways to place the
  // stars. The name satisfies every piece, so a mismatch shows up only at the pattern's end, the
  // worst case for backtracking.
  std::string manyStars;
  for (int i = 0; i < 200; ++i) {
    manyStars += "*a";
  }
  const std::string longName = repeat('a', 5000);
  EXPECT_FALSE(matchesPattern(manyStars + "*b", longName));
  EXPECT_TRUE(matchesPattern(manyStars + "*", longName));
  EXPECT_TRUE(matchesPattern(manyStars + "*b", longName + "b"));
  // The name has no dot, so ".*" can only count as dropped. What remains must end in "a", while
  // the name ends in "c", so both readings fail after the long run of stars.
  EXPECT_FALSE(matchesPattern(manyStars + ".*", longName + "c"));
  // Counts at the edge: 4999 question marks leave one letter for the star, while 5001 need one
  // more character than the 5000 there are.
  EXPECT_TRUE(matchesPattern(repeat('?', 4999) + "*", longName));
  EXPECT_FALSE(matchesPattern(repeat('?', 5001), longName));
  EXPECT_TRUE(matchesPattern(longName, longName));
}

/// The four caller-owned search fields and the context, as the file loop holds them.
struct Search {
  explicit Search(FakeSystem& system) : context(system) {}

  // Clears the status first, so that an answer left by the previous call cannot pass for a new
  // one. The found name is deliberately kept, which lets tests see whether a call without a result
  // wrote to it.
  char call(const std::string& pattern, char mode) {
    status = ' ';
    c_GETFNAME(context, pattern, mode, foundName, status);
    return status;
  }

  SearchContext context;
  // A marker no test file is named after; finding it unchanged proves that no call has stored a
  // name.
  std::string foundName = "untouched";
  char status = ' ';
};

TEST(GetFname, ListsMatchingRegularFilesInDirectoryOrder) {
  FakeSystem system;
  system.addFile("Z.CBL", "");
  system.addDirectory("SUB.CBL");
  system.addFile(".HIDDEN.CBL", "");
  system.addSpecial("PIPE.CBL");
  system.addFile("LINK.CBL", "");  // listed, but what it points to is gone
  // The listing still names this entry, but asking for its type fails. Such an entry is skipped
  // like one of the wrong type; it must not end the search or turn the status into 'E'.
  system.plan(failing(Call::PathInfo, ENOENT, "LINK.CBL"));
  system.addFile("LOOP.CBL", "");
  system.plan(failing(Call::PathInfo, ELOOP, "LOOP.CBL"));
  system.addFile("OTHER.TXT", "");
  system.addFile("a.cbl", "");
  Search search(system);

  ASSERT_EQ(search.call("*.CBL", '0'), '0');
  EXPECT_EQ(search.foundName, "Z.CBL");
  EXPECT_EQ(search.context.directoryPrefix(), "");
  ASSERT_EQ(search.call("*.CBL", '1'), '0');
  // One call passes over all the unsuitable entries in between. The order is that of the listing:
  // sorting without regard to case would have put a.cbl before Z.CBL.
  EXPECT_EQ(search.foundName, "a.cbl");
  // The listing stays open even after the last match has been handed out; the next call, which
  // finds nothing more, closes it.
  EXPECT_EQ(system.openDirectories(), 1U);

  EXPECT_EQ(search.call("*.CBL", '1'), '1');
  EXPECT_EQ(search.foundName, "a.cbl") << "left untouched when nothing is found";
  EXPECT_EQ(system.openDirectories(), 0U) << "closed once the search is exhausted";
  // Asking again after the end must give the same answer, though the listing is already closed.
  EXPECT_EQ(search.call("*.CBL", '1'), '1');
}

TEST(GetFname, OnlyTheFirstCallReportsNothingFound) {
  struct Row {
    std::string_view name;
    std::string pattern;
  };
  // A missing directory, a file in the directory's place and a drive all count as nothing found,
  // not as a listing error. "SUB/" leaves an empty pattern after the directory part, and an empty
  // pattern matches no name.
  const std::array rows{
      Row{"nothing matches", "*.CBL"},
      Row{"only a subdirectory matches", "SUB*"},
      Row{"only a hidden file matches", ".H*"},
      Row{"only a special file matches", "PIPE*"},
      Row{"the directory does not exist", "NODIR/*.*"},
      Row{"the directory part names a file", "README/*.*"},
      Row{"the pattern names a drive", "C:*.*"},
      Row{"the pattern names a drive in lower case", "c:\\SRC\\*.*"},
      Row{"the directory part alone", "SUB/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.addFile("README", "");
    system.addDirectory("SUB");
    system.addFile(".HIDDEN", "");
    system.addSpecial("PIPE");
    Search search(system);
    EXPECT_EQ(search.call(row.pattern, '0'), '9');
    EXPECT_EQ(search.foundName, "untouched");
    // The failed first call leaves no search to continue, so the same pattern now gives '1'
    // instead of '9'.
    EXPECT_EQ(search.call(row.pattern, '1'), '1');
    EXPECT_EQ(system.openDirectories(), 0U);
  }
}

TEST(GetFname, SearchesTheDirectoryThePatternNames) {
  struct Row {
    std::string_view name;
    std::string pattern;
    std::string_view prefix;
  };
  // The prefix comes back with forward slashes and ends in one, whatever separators the pattern
  // used. In the last row the colon ends the directory part and a slash is added: "SRC/X:*.CBL"
  // searches "SRC/X:/". A leading "C:" is taken as a drive instead.
  const std::array rows{
      Row{"slash", "SRC/*.CBL", "SRC/"},
      Row{"backslash", "SRC\\*.CBL", "SRC/"},
      Row{"nested", "SRC/SUB\\*.CBL", "SRC/SUB/"},
      Row{"dot directory", "./SRC/*.CBL", "./SRC/"},
      Row{"colon after a name that is no drive", "SRC/X:*.CBL", "SRC/X:/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    // A decoy in the current directory: if the directory part were ignored, HERE.CBL would be
    // found, and joining it to the prefix would name no existing file.
    system.addFile("HERE.CBL", "");
    system.addDirectory("SRC");
    system.addFile("SRC/THERE.CBL", "");
    system.addDirectory("SRC/SUB");
    system.addFile("SRC/SUB/DEEP.CBL", "");
    system.addDirectory("SRC/X:");
    system.addFile("SRC/X:/ODD.CBL", "");
    Search search(system);
    ASSERT_EQ(search.call(row.pattern, '0'), '0');
    EXPECT_EQ(search.context.directoryPrefix(), row.prefix);
    // Prefix and found name must join into a usable path without further work, for example
    // "SRC/SUB/" and "DEEP.CBL".
    const std::string found = std::string(row.prefix) + search.foundName;
    EXPECT_TRUE(system.exists(found)) << found;
    EXPECT_EQ(search.foundName.find('/'), std::string::npos) << "a bare name";
    // Each searched directory holds a single match, so a second result would mean that names from
    // another directory got in.
    EXPECT_EQ(search.call(row.pattern, '1'), '1');
  }
}

TEST(GetFname, ChecksTheTypeInsideTheSearchedDirectory) {
  FakeSystem system;
  system.addDirectory("SRC");
  system.addDirectory("SRC/A.CBL");  // a directory there, a file of the same name here
  system.addFile("A.CBL", "");
  system.addFile("SRC/B.CBL", "");
  Search search(system);
  // The type must be asked for "SRC/A.CBL", not for the bare name. The bare name would reach the
  // regular file outside SRC, and the directory A.CBL would be returned as a match.
  ASSERT_EQ(search.call("SRC/*.CBL", '0'), '0');
  EXPECT_EQ(search.foundName, "B.CBL");
}

TEST(GetFname, ReturnsLongNamesWhole) {
  FakeSystem system;
  // 124 characters with the extension; the name must arrive uncut, and the one after it with its
  // space intact.
  const std::string longName = repeat('N', 120) + ".CBL";
  const std::string spaced = "MY PROG.CBL";
  system.addFile(longName, "");
  system.addFile(spaced, "");
  Search search(system);
  ASSERT_EQ(search.call("*.CBL", '0'), '0');
  EXPECT_EQ(search.foundName, longName);
  ASSERT_EQ(search.call("*.CBL", '1'), '0');
  EXPECT_EQ(search.foundName, spaced);
}

TEST(GetFname, UnlistableDirectoryGivesAnUndefinedStatus) {
  struct Row {
    std::string_view name;
    Fault fault;
    char first;
    char second;
  };
  // A failure during the first call ends the search, so the second call gives '1' rather than
  // trying again, although the fault would still be in force. In the last row the first three
  // reads yield a match and the fourth fails, so the error appears only when the search goes on.
  const std::array rows{
      Row{"no permission to open", failing(Call::OpenDirectory, EACCES, "SRC"), 'E', '1'},
      Row{"open fails with an I/O error", failing(Call::OpenDirectory, EIO, "SRC"), 'E', '1'},
      Row{"first read fails", failing(Call::ReadDirectory, EIO, "SRC"), 'E', '1'},
      Row{"read fails after a match", failing(Call::ReadDirectory, EIO, "SRC", 4), '0', 'E'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.addDirectory("SRC");
    system.addFile("SRC/A.CBL", "");
    system.addFile("SRC/B.CBL", "");
    system.plan(row.fault);
    Search search(system);
    EXPECT_EQ(search.call("SRC/*.CBL", '0'), row.first);
    EXPECT_EQ(search.call("SRC/*.CBL", '1'), row.second);
    EXPECT_EQ(system.openDirectories(), 0U) << "a failed listing is closed";
  }
}

TEST(GetFname, NewSearchReplacesTheOneInProgress) {
  FakeSystem system;
  system.addFile("A1.CBL", "");
  system.addFile("A2.CBL", "");
  system.addFile("B1.CBL", "");
  Search search(system);
  ASSERT_EQ(search.call("A*", '0'), '0');
  EXPECT_EQ(search.foundName, "A1.CBL");
  ASSERT_EQ(search.call("*", '0'), '0');
  // Had the first search gone on, the answer here would be A2.CBL.
  EXPECT_EQ(search.foundName, "A1.CBL") << "the new search starts from the beginning";
  EXPECT_EQ(system.openDirectories(), 1U) << "the old listing is closed";
  // In mode '1' the pattern argument has no effect; "ignored" matches none of the files. B1.CBL
  // turning up below shows that "*" is in force, since the earlier "A*" would reject it.
  ASSERT_EQ(search.call("ignored", '1'), '0');
  EXPECT_EQ(search.foundName, "A2.CBL");
  ASSERT_EQ(search.call("ignored", '1'), '0');
  EXPECT_EQ(search.foundName, "B1.CBL");
  EXPECT_EQ(search.call("ignored", '1'), '1');
}

TEST(GetFname, ContinuingWithoutASearchFindsNothingFurther) {
  FakeSystem system;
  system.addFile("A.CBL", "");
  Search search(system);
  // A.CBL would match, but mode '1' never starts a search by itself.
  EXPECT_EQ(search.call("*", '1'), '1');
  EXPECT_EQ(search.foundName, "untouched");
}

TEST(GetFname, ContextClosesASearchInProgress) {
  FakeSystem system;
  system.addFile("A.CBL", "");
  system.addFile("B.CBL", "");
  {
    // The inner block destroys the Search halfway through its listing, while the FakeSystem it was
    // built on still exists and can be asked for its open directories.
    Search search(system);
    ASSERT_EQ(search.call("*", '0'), '0');
    EXPECT_EQ(system.openDirectories(), 1U);
  }
  EXPECT_EQ(system.openDirectories(), 0U);
}

}  // namespace
}  // namespace loctaly::files
