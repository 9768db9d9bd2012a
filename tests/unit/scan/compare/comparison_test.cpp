/*
 * Sets two measured sets against each other and checks what comes out: files paired by key, a
 * status with before and after figures, the order and choice of rows, the totals, and the
 * refusals. Small builders make both sides in memory, and the rows are flattened into text, so one
 * string per case covers status, path, figures, verbs and order at once. A comparison and a
 * refusal share one variant, so each test asserts which it holds before taking it out. The check
 * of a single side is also run by itself, and it leaves that side's files in key order.
 */
#include "scan/compare/comparison.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unit/scan/sample_rows.hpp"

namespace loctaly::scan {
namespace {

// The largest 64-bit count, used to put sums and changes exactly on the limit and one past it.
constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

// A file of a side: its key and lines, code, comment, statements, bytes, then its verbs.
FileFigures file(std::string key, std::array<std::uint64_t, 5> figures,
                 std::vector<std::pair<std::string_view, std::uint64_t>> verbs = {}) {
  FileFigures made;
  // The path is built while key still holds its text, before the move below. The "root/" prefix
  // shows which name a row carries: the cases expect "x.cbl", the key, not "root/x.cbl".
  made.path = "root/" + key;
  made.key = std::move(key);
  // Each figure is placed by its column's name, so this builder doesn't depend on the order of the
  // columns. The expected texts do, as describe prints the figures in index order.
  made.figures[comparedIndex("lines")] = figures[0];
  made.figures[comparedIndex("code")] = figures[1];
  made.figures[comparedIndex("comment")] = figures[2];
  made.figures[comparedIndex("statements")] = figures[3];
  made.figures[comparedIndex("bytes")] = figures[4];
  // The pairs keep the order given, and a count of 0 is kept as well, which the case of a verb
  // listed as 0 relies on. Names must be real verbs, since the index is narrowed to a byte without
  // a check.
  for (const auto& [name, count] : verbs) {
    made.verbs.emplace_back(static_cast<std::uint8_t>(verbIndex(name)), count);
  }
  return made;
}

// The sides of a case differ in source and files alone. The source matters for refusals, whose
// path is the source of the side at fault.
MeasuredSet side(std::string source, std::vector<FileFigures> files) {
  MeasuredSet set;
  set.source = std::move(source);
  set.roots = {"root"};
  set.generator = "loctaly-scan 1.0.0";
  set.version = 1;
  set.files = std::move(files);
  return set;
}

// A fall from 10 to 5 reads "10>5(-5)", a rise from 0 to 5 "0>5(+5)", and two equal counts
// "5>5(0)", with no sign on the zero.
std::string changeText(const FigureChange& change) {
  std::string text = std::to_string(change.before) + ">" + std::to_string(change.after) + "(";
  appendSignedChange(text, change);
  return text + ")";
}

// One line per row: status, path, every figure as before>after(change), then the verbs.
std::string describe(const std::vector<ComparedFile>& files) {
  std::string text;
  for (const ComparedFile& row : files) {
    text += std::string(changeStatusName(row.status)) + " " + row.path;
    for (const FigureChange& figure : row.figures) {
      text += " " + changeText(figure);
    }
    // A row lists just the verbs whose count differs: with ADD 1 on both sides and MOVE going from
    // 2 to 3, the text ends in "MOVE:2>3(+1)" and has no ADD.
    for (const VerbChange& verb : row.verbs) {
      text += " " + std::string(kVerbNames[verb.verb]) + ":" + changeText(verb.count);
    }
    text += "\n";
  }
  return text;
}

// One comparison to run: the files of both sides in any order, the two options, and the whole text
// that describe must give for the rows.
struct Case {
  std::string_view name;
  std::vector<FileFigures> before;
  std::vector<FileFigures> after;
  bool allRows;
  SortKey sort;
  std::string rows;
};

TEST(CompareSets, RowsTheirStatusesFiguresAndOrder) {
  // In walk order a '/' comes before every other byte, although '-' and '.' have smaller codes: a,
  // a/b, a/c/d, a-b, a.b. Bytes compare unsigned, so \xC3 follows z. When sorting by lines the
  // size of the change counts without its sign: b (-5) and d (+5) tie and fall back to key order,
  // then a (+1) and e (-1), and the unchanged c comes last. A change of 18446744073709551615
  // either way fits no signed 64-bit integer, so its sign has to be kept apart from its size.
  const std::vector<Case> cases = {
      {"a file only in NEW is added, every before 0",
       {},
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"MOVE", 2}})},
       false,
       SortKey::Path,
       "added x.cbl 0>5(+5) 0>4(+4) 0>1(+1) 0>2(+2) 0>90(+90) MOVE:0>2(+2)\n"},
      {"a file only in OLD is removed, every after 0",
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"GO", 1}, {"STOP", 1}})},
       {},
       false,
       SortKey::Path,
       "removed x.cbl 5>0(-5) 4>0(-4) 1>0(-1) 2>0(-2) 90>0(-90) GO:1>0(-1) STOP:1>0(-1)\n"},
      {"one verb's count alone makes a change, and only that verb is listed",
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"ADD", 1}, {"MOVE", 2}, {"STOP", 1}})},
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"ADD", 1}, {"MOVE", 3}, {"STOP", 1}})},
       false,
       SortKey::Path,
       "changed x.cbl 5>5(0) 4>4(0) 1>1(0) 2>2(0) 90>90(0) MOVE:2>3(+1)\n"},
      {"a verb that appears and one that goes, in verb order",
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"PERFORM", 1}})},
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"GO", 1}})},
       false,
       SortKey::Path,
       "changed x.cbl 5>5(0) 4>4(0) 1>1(0) 2>2(0) 90>90(0) GO:0>1(+1) PERFORM:1>0(-1)\n"},
      {"bytes alone make a change",
       {file("x.cbl", {5, 4, 1, 2, 90})},
       {file("x.cbl", {5, 4, 1, 2, 91})},
       false,
       SortKey::Path,
       "changed x.cbl 5>5(0) 4>4(0) 1>1(0) 2>2(0) 90>91(+1)\n"},
      {"an unchanged file has no row, and a verb listed as 0 is one not listed",
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"MOVE", 0}})},
       {file("x.cbl", {5, 4, 1, 2, 90})},
       false,
       SortKey::Path,
       ""},
      {"with --all-rows an unchanged file has its row",
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"MOVE", 2}})},
       {file("x.cbl", {5, 4, 1, 2, 90}, {{"MOVE", 2}})},
       true,
       SortKey::Path,
       "unchanged x.cbl 5>5(0) 4>4(0) 1>1(0) 2>2(0) 90>90(0)\n"},
      {"keys in walk order: a component's end before any byte, bytes unsigned, in any "
       "order given",
       {file("a.b", {1, 0, 0, 0, 0}), file("a/c/d", {1, 0, 0, 0, 0}), file("z", {1, 0, 0, 0, 0}),
        file("B", {1, 0, 0, 0, 0})},
       {file("\xC3\xA9", {1, 0, 0, 0, 0}), file("a-b", {1, 0, 0, 0, 0}),
        file("a/b", {1, 0, 0, 0, 0}), file("a", {1, 0, 0, 0, 0}), file("a/c/d", {2, 0, 0, 0, 0})},
       false,
       SortKey::Path,
       "removed B 1>0(-1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "added a 0>1(+1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "added a/b 0>1(+1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "changed a/c/d 1>2(+1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "added a-b 0>1(+1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "removed a.b 1>0(-1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "removed z 1>0(-1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "added \xC3\xA9 0>1(+1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"},
      {"--sort=lines: by the size of the change, falls as large as rises, ties in key order",
       {file("a", {10, 0, 0, 0, 0}), file("b", {10, 0, 0, 0, 0}), file("c", {10, 0, 0, 0, 0}),
        file("d", {10, 0, 0, 0, 0}), file("e", {10, 0, 0, 0, 0})},
       {file("a", {11, 0, 0, 0, 0}), file("b", {5, 0, 0, 0, 0}), file("c", {10, 0, 0, 0, 0}),
        file("d", {15, 0, 0, 0, 0}), file("e", {9, 0, 0, 0, 0})},
       true,
       SortKey::Lines,
       "changed b 10>5(-5) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "changed d 10>15(+5) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "changed a 10>11(+1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "changed e 10>9(-1) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"
       "unchanged c 10>10(0) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n"},
      {"--sort=statements orders by statements, not lines",
       {file("a", {1, 0, 0, 1, 0}), file("b", {1, 0, 0, 1, 0})},
       {file("a", {100, 0, 0, 2, 0}), file("b", {2, 0, 0, 9, 0})},
       false,
       SortKey::Statements,
       "changed b 1>2(+1) 0>0(0) 0>0(0) 1>9(+8) 0>0(0)\n"
       "changed a 1>100(+99) 0>0(0) 0>0(0) 1>2(+1) 0>0(0)\n"},
      {"changes as large as 64 bits go, both ways",
       {file("down", {kMost, kMost, 0, 0, kMost}), file("up", {0, 0, 0, 0, 0})},
       {file("down", {0, 1, 0, 0, kMost}), file("up", {kMost, 0, 0, 0, 0})},
       false,
       SortKey::Lines,
       "changed down 18446744073709551615>0(-18446744073709551615) "
       "18446744073709551615>1(-18446744073709551614) 0>0(0) 0>0(0) "
       "18446744073709551615>18446744073709551615(0)\n"
       "changed up 0>18446744073709551615(+18446744073709551615) 0>0(0) 0>0(0) 0>0(0) "
       "0>0(0)\n"},
      {"two empty sides", {}, {}, true, SortKey::Path, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ComparisonOutcome outcome =
        compareSets(side("OLD", row.before), side("NEW", row.after), row.sort, row.allRows);
    // Taking a Comparison out of a variant that holds a refusal would throw, so a refused case
    // ends the test here, with its name in the trace.
    ASSERT_TRUE(std::holds_alternative<Comparison>(outcome));
    const Comparison& comparison = std::get<Comparison>(outcome);
    EXPECT_EQ(describe(comparison.files), row.rows);
    // A form says how its rows are ordered and chosen.
    EXPECT_EQ(comparison.order, row.sort);
    EXPECT_EQ(comparison.allRows, row.allRows);
  }
}

// The totals cover every file of each side, shown or not; counts of each status; the verbs
// whose total changed, even where no single file shows it as a change of its own.
TEST(CompareSets, TotalsCoverEveryFileOfEachSide) {
  // The lines of this side add up to 10 + 2 + (kMost - 12) + 0 = kMost, the largest sum that is
  // still accepted.
  MeasuredSet measured = side("app", {file("same", {10, 8, 2, 3, 100}, {{"MOVE", 3}}),
                                      file("grown", {2, 2, 0, 1, 20}, {{"STOP", 1}}),
                                      file("new1", {kMost - 12, 0, 0, 0, 0}, {{"MOVE", 1}}),
                                      file("new2", {0, 0, 0, 0, 0})});
  measured.measuredNow = true;
  ComparisonOutcome outcome =
      compareSets(side("old.json", {file("same", {10, 8, 2, 3, 100}, {{"MOVE", 3}}),
                                    file("gone", {4, 4, 0, 1, 50}, {{"MOVE", 1}, {"STOP", 1}}),
                                    file("grown", {1, 1, 0, 0, 10})}),
                  std::move(measured), SortKey::Path, false);
  ASSERT_TRUE(std::holds_alternative<Comparison>(outcome));
  const Comparison& comparison = std::get<Comparison>(outcome);
  // The file "same" has no row, as unchanged files weren't asked for, yet it counts in the totals
  // below. The file "new2" has a row although all its figures are 0: being added depends on the
  // key, not on the figures.
  EXPECT_EQ(describe(comparison.files),
            "removed gone 4>0(-4) 4>0(-4) 0>0(0) 1>0(-1) 50>0(-50) MOVE:1>0(-1) STOP:1>0(-1)\n"
            "changed grown 1>2(+1) 1>2(+1) 0>0(0) 0>1(+1) 10>20(+10) STOP:0>1(+1)\n"
            "added new1 0>18446744073709551603(+18446744073709551603) 0>0(0) 0>0(0) 0>0(0) "
            "0>0(0) MOVE:0>1(+1)\n"
            "added new2 0>0(0) 0>0(0) 0>0(0) 0>0(0) 0>0(0)\n");
  const ComparisonTotals& totals = comparison.totals;
  EXPECT_EQ(totals.files, (FigureChange{3, 4}));
  // Lines before are 10 + 4 + 1 = 15. The other columns add up in the same way, for example bytes:
  // 100 + 50 + 10 = 160 before and 100 + 20 = 120 after.
  EXPECT_EQ(totals.figures[0], (FigureChange{15, kMost}));
  EXPECT_EQ(totals.figures[1], (FigureChange{13, 10}));
  EXPECT_EQ(totals.figures[2], (FigureChange{2, 2}));
  EXPECT_EQ(totals.figures[3], (FigureChange{4, 4}));
  EXPECT_EQ(totals.figures[4], (FigureChange{160, 120}));
  // MOVE: 4 before and after; STOP: 1 before and after; nothing changed in total.
  EXPECT_TRUE(totals.verbs.empty());
  EXPECT_EQ(totals.added, 2U);
  EXPECT_EQ(totals.removed, 1U);
  EXPECT_EQ(totals.changed, 1U);
  // The unchanged file is counted even though it has no row.
  EXPECT_EQ(totals.unchanged, 1U);
  EXPECT_EQ(comparison.oldSide.source, "old.json");
  EXPECT_EQ(comparison.newSide.source, "app");
  EXPECT_EQ(comparison.oldSide.roots, std::vector<std::string>{"root"});
  EXPECT_FALSE(comparison.oldSide.measuredNow);
  EXPECT_TRUE(comparison.newSide.measuredNow);

  // No file is on both sides here, yet the verb totals still meet: GO goes from 2 in x to 3 in y,
  // so it is listed as one change.
  ComparisonOutcome verbs =
      compareSets(side("a", {file("x", {1, 1, 0, 1, 1}, {{"GO", 2}})}),
                  side("b", {file("y", {1, 1, 0, 1, 1}, {{"GO", 3}})}), SortKey::Path, false);
  ASSERT_TRUE(std::holds_alternative<Comparison>(verbs));
  EXPECT_EQ(std::get<Comparison>(verbs).totals.verbs,
            (std::vector<VerbChange>{{static_cast<std::uint8_t>(verbIndex("GO")), {2, 3}}}));
}

TEST(CompareSets, RefusesASideThatCannotBeAddedUpOrListsAFileTwice) {
  struct Refusal {
    std::string_view name;
    MeasuredSet before;
    MeasuredSet after;
    std::string_view path;
    std::string_view reason;
  };
  // The repeated a/x stands on either side of b, so a duplicate has to be found without its two
  // entries being neighbours. Each overflow is the smallest there is: kMost + 1, once in a figure
  // and once in a verb. The path expected is the source of the side at fault, not that of a file.
  const std::vector<Refusal> refusals = {
      {"a key listed twice, apart",
       side("old.json", {file("a/x", {1, 0, 0, 0, 0}), file("b", {1, 0, 0, 0, 0}),
                         file("a/x", {2, 0, 0, 0, 0})}),
       side("new", {}), "old.json", "the file a/x is listed twice"},
      {"NEW is checked too", side("old", {}),
       side("new.json", {file("k", {1, 0, 0, 0, 0}), file("k", {1, 0, 0, 0, 0})}), "new.json",
       "the file k is listed twice"},
      {"a figure whose sum passes 2^64 - 1",
       side("old", {file("a", {0, 0, 0, 0, kMost}), file("b", {0, 0, 0, 0, 1})}), side("new", {}),
       "old", "the total of bytes is too large to add up"},
      {"a verb whose sum passes 2^64 - 1", side("old", {}),
       side("new",
            {file("a", {0, 0, 0, 0, 0}, {{"IF", kMost}}), file("b", {0, 0, 0, 0, 0}, {{"IF", 1}})}),
       "new", "the total of IF is too large to add up"},
  };
  for (const Refusal& row : refusals) {
    SCOPED_TRACE(row.name);
    ComparisonOutcome outcome = compareSets(row.before, row.after, SortKey::Path, false);
    ASSERT_TRUE(std::holds_alternative<ScanError>(outcome));
    EXPECT_EQ(std::get<ScanError>(outcome).path, row.path);
    EXPECT_EQ(std::get<ScanError>(outcome).reason, row.reason);
    // The refused side alone, as a run checks a document before it measures the other side.
    MeasuredSet refused = row.path == row.before.source ? row.before : row.after;
    // The set checked is a copy picked by its source, because checkSet takes a set it may reorder.
    // Its reason must match the one that compareSets gave.
    const std::optional<ScanError> alone = checkSet(refused);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(alone->reason, row.reason);
  }
  // The lines add up to 1 + 1 + (kMost - 2) = kMost, which just fits, so this set passes.
  MeasuredSet fine = side("ok.json", {file("b", {1, 0, 0, 0, 0}), file("a/x", {1, 0, 0, 0, 0}),
                                      file("a-x", {kMost - 2, 0, 0, 0, 0})});
  EXPECT_FALSE(checkSet(fine).has_value());
  ASSERT_EQ(fine.files.size(), 3U);
  // The files were given as b, a/x, a-x and now stand in walk order: checkSet sorts the set in
  // place. a/x precedes a-x because '/' ends a path component.
  EXPECT_EQ(fine.files[0].key, "a/x");
  EXPECT_EQ(fine.files[1].key, "a-x");
  EXPECT_EQ(fine.files[2].key, "b");
}

}  // namespace
}  // namespace loctaly::scan
