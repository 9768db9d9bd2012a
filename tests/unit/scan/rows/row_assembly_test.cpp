/*
 * Feeds hand-made walk steps to a RowAssembly and checks the exact sequence of calls that reaches
 * the writer. RecordingWriter turns each call into a string, so one comparison covers order,
 * figures and totals together. Small builders make the steps, which mostly go through begin, then
 * take for each step in walk order, then end; errors leave by a separate callback instead of the
 * writer. The tests vary the grouping, sort key, row plan and treatment of duplicates, largely
 * over the same small tree, so expected numbers can be followed from one test to the next.
 */
#include "scan/rows/row_assembly.hpp"

#include "platform/posix_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "support/faulty_tree_system.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

// Records what reaches the writer, one string per call.
class RecordingWriter final : public FileRowWriter, public CopybookRowWriter {
 public:
  std::vector<std::string> calls;

  void begin() override { calls.emplace_back("begin"); }
  // Serves file and directory rows alike; the kind name in front tells them apart, as in "program
  // app/a.cbl 10" and "directory app 30".
  void row(const Row& row) override {
    calls.push_back(std::string(rowKindName(row.kind)) + " " + row.path + " " +
                    std::to_string(row.figures.lines) + duplicatesOf(row));
  }
  void end(const Row& totals, std::span<const ScanError> errors) override {
    calls.push_back("end " + std::to_string(totals.figures.files) + " files " +
                    std::to_string(totals.figures.lines) + " lines " +
                    std::to_string(errors.size()) + " errors" + duplicatesOf(totals));
  }

 private:
  // Shown only where there are any, so that rows without duplicates read as before.
  static std::string duplicatesOf(const Row& row) {
    std::string shown;
    // A file row that repeats another reads " 1 dup of app/a.cbl"; directory rows and totals carry
    // a count but no first file, so they stop after "dup".
    if (row.figures.duplicates != 0) {
      shown += " " + std::to_string(row.figures.duplicates) + " dup";
    }
    if (!row.duplicateOf.empty()) {
      shown += " of " + row.duplicateOf;
    }
    return shown;
  }
  // Starts with the status, not the row kind, so "found REC 500" cannot be mistaken for the file
  // row "copybook app/REC.cpy 500" when a run gives both.
  void copybook(const CopybookRow& row) override {
    calls.push_back(std::string(copybookStatusName(row.status)) + " " + row.name + " " +
                    std::to_string(row.figures.lines));
  }
  // The type of the totals picks between the two end overloads, and the different wording shows
  // which one was called: copybook grouping ends here, the other plans tested end with file
  // totals.
  void end(const CopybookRow& totals, std::span<const ScanError> errors) override {
    calls.push_back("end " + std::to_string(totals.figures.copybooks) + " copybooks " +
                    std::to_string(totals.figures.missing) + " missing " +
                    std::to_string(totals.figures.lines) + " lines " +
                    std::to_string(errors.size()) + " errors");
  }
};

std::shared_ptr<const WalkDirectory> directory(std::uint64_t id, std::string path) {
  return std::make_shared<const WalkDirectory>(WalkDirectory{id, std::move(path)});
}

// The row kind keeps its default, which the expected calls show as "program". The file count is 1
// because totals and directory rows are sums of these figures.
StepOutcome measured(std::string path, std::uint64_t lines,
                     std::shared_ptr<const WalkDirectory> in) {
  StepOutcome outcome;
  outcome.kind = StepOutcome::Kind::Measured;
  outcome.row.path = std::move(path);
  outcome.row.figures.files = 1;
  outcome.row.figures.lines = lines;
  outcome.directory = std::move(in);
  return outcome;
}

// The path goes into the step itself and not into its row, and no directory is set: a failed file
// has no figures to add to one.
StepOutcome failed(std::string path, int error) {
  StepOutcome outcome;
  outcome.kind = StepOutcome::Kind::Failed;
  outcome.path = std::move(path);
  outcome.error = error;
  return outcome;
}

// Carries only the directory, no figures: the sum in a directory row has to come from the measured
// steps taken before this one.
StepOutcome ended(std::shared_ptr<const WalkDirectory> in) {
  StepOutcome outcome;
  outcome.kind = StepOutcome::Kind::DirectoryEnd;
  outcome.directory = std::move(in);
  return outcome;
}

// app holds a.cbl, then the directory app/b with b/x.cbl, then app/c.cbl: the walk order.
std::vector<StepOutcome> walkOfApp() {
  // Each directory is made once and shared by its files and its end step, with a different id for
  // each, so that the steps of one directory belong together.
  const auto app = directory(1, "app");
  const auto sub = directory(2, "app/b");
  std::vector<StepOutcome> steps;
  steps.push_back(measured("app/a.cbl", 10, app));
  steps.push_back(measured("app/b/x.cbl", 300, sub));
  // Gives one error and no row: the totals stay at 3 files but report 1 error.
  steps.push_back(failed("app/b/y.cbl", EACCES));
  steps.push_back(ended(sub));
  steps.push_back(StepOutcome{});  // skipped: no regular file after all
  // Comes after app/b has ended, so the sum of app must survive the directory inside it: 10 + 20 =
  // 30, with the 300 lines of x.cbl counted for app/b alone.
  steps.push_back(measured("app/c.cbl", 20, app));
  steps.push_back(ended(app));
  return steps;
}

struct AssemblyCase {
  const char* name;
  GroupBy by;
  SortKey sort;
  std::vector<std::string> calls;
};

TEST(RowAssembly, RowsComeAsTheGroupingAndSortAsk) {
  const std::vector<AssemblyCase> cases = {
      {"files in walk order",
       GroupBy::File,
       SortKey::Path,
       {"begin", "program app/a.cbl 10", "program app/b/x.cbl 300", "program app/c.cbl 20",
        "end 3 files 330 lines 1 errors"}},
      {"a directory after the ones inside it, summing only its own files",
       GroupBy::Directory,
       SortKey::Path,
       {"begin", "directory app/b 300", "directory app 30", "end 3 files 330 lines 1 errors"}},
      {"totals alone", GroupBy::Total, SortKey::Path, {"begin", "end 3 files 330 lines 1 errors"}},
      {"files by lines, the largest first",
       GroupBy::File,
       SortKey::Lines,
       {"begin", "program app/b/x.cbl 300", "program app/c.cbl 20", "program app/a.cbl 10",
        "end 3 files 330 lines 1 errors"}},
      {"directories by lines",
       GroupBy::Directory,
       SortKey::Lines,
       {"begin", "directory app/b 300", "directory app 30", "end 3 files 330 lines 1 errors"}},
  };
  for (const AssemblyCase& row : cases) {
    SCOPED_TRACE(row.name);
    RecordingWriter writer;
    std::vector<std::string> shown;
    RowAssembly assembly(row.by, row.sort, rowOutputOf(writer),
                         [&shown](const ScanError& error) { shown.push_back(error.path); });
    assembly.begin();
    // The steps are built afresh for each case, so nothing take does to a step can reach the next
    // case.
    for (StepOutcome& step : walkOfApp()) {
      assembly.take(step);
    }
    // A sort by lines cannot settle the order of the files earlier: app/c.cbl with 20 lines is the
    // last file taken, yet its row goes before app/a.cbl with 10.
    assembly.end();
    EXPECT_EQ(writer.calls, row.calls);
    // The failed file shows exactly once whatever the grouping and sort, and the skipped step
    // shows nothing.
    EXPECT_EQ(shown, std::vector<std::string>{"app/b/y.cbl"});
    EXPECT_TRUE(assembly.anyError());
  }
}

// The walk of app, with a.cbl copying REC and GONE, b/x.cbl a copybook that nothing copies and
// c.cbl the copybook REC, of 500 lines.
std::vector<StepOutcome> walkOfAppWithCopies() {
  std::vector<StepOutcome> steps = walkOfApp();
  // The copies are named before the file app/REC.cpy has been walked, so REC can only be matched
  // later; no file answers to GONE, which becomes the missing row.
  steps[0].row.copies = {{"REC", "", 3}, {"GONE", "", 4}};
  steps[1].row.kind = RowKind::Copybook;
  // Index 5 is c.cbl, because the failure, the end of app/b and the skipped step take indexes 2 to
  // 4. A change to walkOfApp must keep these positions.
  steps[5].row.kind = RowKind::Copybook;
  steps[5].row.path = "app/REC.cpy";
  steps[5].row.figures.lines = 500;
  return steps;
}

TEST(RowAssembly, CopybookRowsComeOnceEveryFileIsIn) {
  struct Case {
    const char* name;
    SortKey sort;
    std::vector<std::string> calls;
  };
  // Path order here is the walk order: X from app/b/x.cbl precedes REC from app/REC.cpy, although
  // 'R' sorts before 'b' as bytes. The totals count the missing one among the 3 copybooks, and
  // their lines are 300 + 500 = 800, without the 10 of the program.
  const std::vector<Case> cases = {
      {"in path order, then the missing ones",
       SortKey::Path,
       {"begin", "unused X 300", "found REC 500", "missing GONE 0",
        "end 3 copybooks 1 missing 800 lines 1 errors"}},
      {"by lines",
       SortKey::Lines,
       {"begin", "found REC 500", "unused X 300", "missing GONE 0",
        "end 3 copybooks 1 missing 800 lines 1 errors"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    RecordingWriter writer;
    std::vector<std::string> shown;
    RowAssembly assembly(GroupBy::Copybook, row.sort, rowOutputOf(writer),
                         [&shown, &writer](const ScanError& error) {
                           // An error shows as it comes, before any copybook row.
                           EXPECT_EQ(writer.calls.size(), 1U);
                           shown.push_back(error.path);
                         });
    assembly.begin();
    for (StepOutcome& step : walkOfAppWithCopies()) {
      assembly.take(step);
    }
    // Only "begin" has been recorded after the last step, so every copybook row comes out of end.
    EXPECT_EQ(writer.calls.size(), 1U);
    assembly.end();
    EXPECT_EQ(writer.calls, row.calls);
    EXPECT_EQ(shown, std::vector<std::string>{"app/b/y.cbl"});
  }
}

// The calls of a run of walkOfAppWithCopies through an assembly of `plan`.
std::vector<std::string> callsOf(RowPlan plan, SortKey sort) {
  RecordingWriter writer;
  RowAssembly assembly(plan, sort, rowOutputOf(writer), [](const ScanError&) {});
  assembly.begin();
  for (StepOutcome& step : walkOfAppWithCopies()) {
    assembly.take(step);
  }
  assembly.end();
  return writer.calls;
}

// Keeps the calls in their order. No prefix in a list may begin another one, or a call matching
// both would be kept twice.
std::vector<std::string> startingWith(const std::vector<std::string>& calls,
                                      const std::vector<std::string_view>& prefixes) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    for (const std::string_view prefix : prefixes) {
      if (call.starts_with(prefix)) {
        kept.push_back(call);
      }
    }
  }
  return kept;
}

TEST(RowAssembly, TheHtmlPageGetsFilesDirectoriesAndCopybooksInOneRun) {
  // What the page needs of the rows, as the table of forms says it (tested there).
  const RowPlan html = rowPlanOf(GroupBy::File, FormNeeds{.everyRowFirst = true});
  // The copybook files count as files too: app sums 10 + 500 = 510, and the totals are 10 + 300 +
  // 500 = 810 lines in 3 files. Each directory row follows its last file, and the copybook rows
  // wait until the walk is over.
  EXPECT_EQ(callsOf(html, SortKey::Path),
            (std::vector<std::string>{"begin", "program app/a.cbl 10", "copybook app/b/x.cbl 300",
                                      "directory app/b 300", "copybook app/REC.cpy 500",
                                      "directory app 510", "unused X 300", "found REC 500",
                                      "missing GONE 0", "end 3 files 810 lines 1 errors"}));
  for (const SortKey sort : {SortKey::Path, SortKey::Lines}) {
    SCOPED_TRACE(static_cast<int>(sort));
    const std::vector<std::string> page = callsOf(html, sort);
    // Files and directories in walk order whatever the sort: the page orders its own table.
    EXPECT_EQ(startingWith(page, {"program", "copybook", "directory"}),
              startingWith(callsOf(html, SortKey::Path), {"program", "copybook", "directory"}));
    // The copybook rows, in their order, are those of --by=copybook with the same sort.
    EXPECT_EQ(
        startingWith(page, {"found", "unused", "missing"}),
        startingWith(callsOf(rowPlanOf(GroupBy::Copybook), sort), {"found", "unused", "missing"}));
  }
  // The directory rows are those of --by=directory.
  EXPECT_EQ(startingWith(callsOf(html, SortKey::Path), {"directory"}),
            startingWith(callsOf(rowPlanOf(GroupBy::Directory), SortKey::Path), {"directory"}));
}

TEST(RowAssembly, TiesKeepTheWalkOrder) {
  RecordingWriter writer;
  // The steps set no code figure, so all three files tie on the sort key. The paths come as b, a,
  // c so that falling back on path order would show.
  RowAssembly assembly(GroupBy::File, SortKey::Code, rowOutputOf(writer), [](const ScanError&) {});
  assembly.begin();
  for (const char* path : {"b.cbl", "a.cbl", "c.cbl"}) {
    StepOutcome step = measured(path, 1, directory(1, "."));
    assembly.take(step);
  }
  assembly.end();
  EXPECT_EQ(writer.calls,
            (std::vector<std::string>{"begin", "program b.cbl 1", "program a.cbl 1",
                                      "program c.cbl 1", "end 3 files 3 lines 0 errors"}));
  EXPECT_FALSE(assembly.anyError());
}

// Duplicates by content key alone: empty files are the same bytes without a file being opened,
// and a key seen once has nothing to be compared with.
StepOutcome measuredAs(std::string path, std::uint64_t lines, std::uint64_t size,
                       std::shared_ptr<const WalkDirectory> in) {
  StepOutcome outcome = measured(std::move(path), lines, std::move(in));
  // The digest is derived from the size, so two steps share a key exactly when their sizes are
  // equal.
  outcome.content = ContentKey{size, platform::Digest{size, 1}};
  return outcome;
}

struct UniqueCase {
  const char* name;
  GroupBy by;
  bool unique;
  std::vector<std::string> calls;
};

TEST(RowAssembly, DuplicatesNameTheirFirstAndUniqueCountsEachContentOnce) {
  // Three of the four files share a key, so two are duplicates. All files give 10 + 10 + 7 + 10 =
  // 37 lines; with unique the two copies drop out, leaving 2 files and 17 lines, while the
  // duplicate count stays 2. The directory rows still add up to 17 + 20 = 37.
  const std::vector<UniqueCase> cases = {
      {"file rows name the first; totals count every file",
       GroupBy::File,
       false,
       {"begin", "program app/a.cbl 10", "program app/b/x.cbl 10 1 dup of app/a.cbl",
        "program app/b/y.cbl 7", "program app/c.cbl 10 1 dup of app/a.cbl",
        "end 4 files 37 lines 0 errors 2 dup"}},
      {"unique: the rows as they were, the totals without the copies but for their count",
       GroupBy::File,
       true,
       {"begin", "program app/a.cbl 10", "program app/b/x.cbl 10 1 dup of app/a.cbl",
        "program app/b/y.cbl 7", "program app/c.cbl 10 1 dup of app/a.cbl",
        "end 2 files 17 lines 0 errors 2 dup"}},
      {"directory rows sum the duplicates; unique leaves them whole",
       GroupBy::Directory,
       true,
       {"begin", "directory app/b 17 1 dup", "directory app 20 1 dup",
        "end 2 files 17 lines 0 errors 2 dup"}},
  };
  for (const UniqueCase& row : cases) {
    SCOPED_TRACE(row.name);
    platform::PosixSystem reads;
    platform::PosixTreeSystem posixTree;
    testing::FaultyTreeSystem tree(posixTree);
    // Made anew for each case, so that a file of one case cannot be taken for the first of
    // another. It is declared after the systems it is given and before the assembly that points to
    // it, so each outlives its user.
    DuplicateFiles duplicates(tree, reads);
    RecordingWriter writer;
    RowAssembly assembly(
        row.by, SortKey::Path, rowOutputOf(writer), [](const ScanError&) {}, &duplicates,
        row.unique);
    const auto app = directory(1, "app");
    const auto sub = directory(2, "app/b");
    std::vector<StepOutcome> steps;
    // First in the walk with size 0, so the later files of that size name it, also from another
    // directory; y.cbl with size 5 matches nothing.
    steps.push_back(measuredAs("app/a.cbl", 10, 0, app));
    steps.push_back(measuredAs("app/b/x.cbl", 10, 0, sub));
    steps.push_back(measuredAs("app/b/y.cbl", 7, 5, sub));
    steps.push_back(ended(sub));
    steps.push_back(measuredAs("app/c.cbl", 10, 0, app));
    steps.push_back(ended(app));
    assembly.begin();
    for (StepOutcome& step : steps) {
      assembly.take(step);
    }
    assembly.end();
    EXPECT_EQ(writer.calls, row.calls);
    // The keys alone decided the rows: no open was asked of the tree, so these paths need not
    // exist on disk.
    EXPECT_TRUE(tree.namesGiven(testing::TreeCall::OpenFile).empty());
  }
}

TEST(RowAssembly, ErrorsCarryTheSystemsReason) {
  RecordingWriter writer;
  std::vector<ScanError> shown;
  RowAssembly assembly(GroupBy::File, SortKey::Path, rowOutputOf(writer),
                       [&shown](const ScanError& error) { shown.push_back(error); });
  StepOutcome missing = failed("gone.cbl", ENOENT);
  // Taken without begin or end around it: the error reaches the callback during take itself.
  assembly.take(missing);
  // Stops the test here if nothing was shown, since reading shown[0] of an empty vector is
  // undefined.
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0].path, "gone.cbl");
  // The text is the C library's message for ENOENT, the number the step carried, so the check
  // depends on that wording.
  EXPECT_EQ(shown[0].reason, "No such file or directory");
}

}  // namespace
}  // namespace loctaly::scan
