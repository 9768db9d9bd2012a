/*
 * Feeds hand-made walk steps to the row assembly and records what it passes on to a writer and to
 * an error callback. The steps stand for a small tree in walk order, where a directory's end step
 * follows everything inside it. File and directory rows, sorted or not, are compared as one
 * ordered list of calls, and copybook rows are expected only at the end, since they depend on the
 * whole walk. Errors take their own path through the callback and are also counted in the writer's
 * closing call.
 */
#include "scan/row_assembly.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

// Records what reaches the writer, one string per call.
class RecordingWriter final : public RowWriter {
 public:
  // Tests compare the whole list, so an extra, missing or misplaced call fails just as a wrong
  // figure does.
  std::vector<std::string> calls;

  void begin() override { calls.emplace_back("begin"); }
  // Keeps only kind, path and lines; a difference in another figure of a row does not show in
  // these tests.
  void row(const Row& row) override {
    calls.push_back(std::string(rowKindName(row.kind)) + " " + row.path + " " +
                    std::to_string(row.figures.lines));
  }
  void end(const Row& totals, std::span<const ScanError> errors) override {
    calls.push_back("end " + std::to_string(totals.figures.files) + " files " +
                    std::to_string(totals.figures.lines) + " lines " +
                    std::to_string(errors.size()) + " errors");
  }
  void copybook(const CopybookRow& row) override {
    calls.push_back(std::string(copybookStatusName(row.status)) + " " + row.name + " " +
                    std::to_string(row.figures.lines));
  }
  void endCopybooks(const CopybookRow& totals, std::span<const ScanError> errors) override {
    calls.push_back("end " + std::to_string(totals.figures.copybooks) + " copybooks " +
                    std::to_string(totals.figures.missing) + " missing " +
                    std::to_string(totals.figures.lines) + " lines " +
                    std::to_string(errors.size()) + " errors");
  }
};

// Steps share ownership of the directory they belong to, so files of one directory and its end
// step can point at the same object.
std::shared_ptr<const WalkDirectory> directory(std::uint64_t id, std::string path) {
  return std::make_shared<const WalkDirectory>(WalkDirectory{id, std::move(path)});
}

// Sets files to 1 so that the totals count the file. The kind keeps its default, which the
// expected calls show as program.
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

// A failed step carries its path and errno value in the outcome itself; its row stays empty and it
// names no directory.
StepOutcome failed(std::string path, int error) {
  StepOutcome outcome;
  outcome.kind = StepOutcome::Kind::Failed;
  outcome.path = std::move(path);
  outcome.error = error;
  return outcome;
}

// Tells the assembly that no more files of this directory follow, so its sum is final.
StepOutcome ended(std::shared_ptr<const WalkDirectory> in) {
  StepOutcome outcome;
  outcome.kind = StepOutcome::Kind::DirectoryEnd;
  outcome.directory = std::move(in);
  return outcome;
}

// app holds a.cbl, then the directory app/b with b/x.cbl, then app/c.cbl: the walk order.
std::vector<StepOutcome> walkOfApp() {
  const auto app = directory(1, "app");
  const auto sub = directory(2, "app/b");
  std::vector<StepOutcome> steps;
  steps.push_back(measured("app/a.cbl", 10, app));
  steps.push_back(measured("app/b/x.cbl", 300, sub));
  steps.push_back(failed("app/b/y.cbl", EACCES));
  steps.push_back(ended(sub));
  steps.push_back(StepOutcome{});  // skipped: no regular file after all
  steps.push_back(measured("app/c.cbl", 20, app));
  steps.push_back(ended(app));
  return steps;
}

// The calls field is the complete expected record, from begin to the closing totals.
struct AssemblyCase {
  const char* name;
  GroupBy by;
  SortKey sort;
  std::vector<std::string> calls;
};

// Each case walks the same tree: 10 + 300 + 20 = 330 lines in 3 files, and one unreadable file
// that adds to the errors but not to the files. Grouped by directory, app gets 10 + 20 = 30,
// without the 300 of app/b, and comes second because its end step comes last.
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
    RowAssembly assembly(row.by, row.sort, writer,
                         [&shown](const ScanError& error) { shown.push_back(error.path); });
    assembly.begin();
    // The walk is built anew for each case, because take() receives the step by non-const
    // reference and may change it.
    for (StepOutcome& step : walkOfApp()) {
      assembly.take(step);
    }
    assembly.end();
    EXPECT_EQ(writer.calls, row.calls);
    EXPECT_EQ(shown, std::vector<std::string>{"app/b/y.cbl"});
    EXPECT_TRUE(assembly.anyError());
  }
}

// The walk of app, with a.cbl copying REC and GONE, b/x.cbl a copybook that nothing copies and
// c.cbl the copybook REC, of 500 lines.
std::vector<StepOutcome> walkOfAppWithCopies() {
  // The indexes below are positions in walkOfApp: 0 is a.cbl, 1 is b/x.cbl and 5 is c.cbl, after
  // the failed, directory end and skipped steps. Adding a step there shifts them.
  std::vector<StepOutcome> steps = walkOfApp();
  steps[0].row.copies = {{"REC", "", 3}, {"GONE", "", 4}};
  steps[1].row.kind = RowKind::Copybook;
  steps[5].row.kind = RowKind::Copybook;
  // The new file name is what ties this copybook to the REC that a.cbl copies; the directory step
  // is unchanged.
  steps[5].row.path = "app/REC.cpy";
  steps[5].row.figures.lines = 500;
  return steps;
}

// Copybook totals leave programs out: 300 + 500 + 0 = 800 lines, without the 10 of a.cbl. GONE has
// no file, so it counts as a copybook with no lines and comes after those that have a path. The
// copybook in x.cbl is listed as X, its file name without extension in capitals.
TEST(RowAssembly, CopybookRowsComeOnceEveryFileIsIn) {
  struct Case {
    const char* name;
    SortKey sort;
    std::vector<std::string> calls;
  };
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
    RowAssembly assembly(GroupBy::Copybook, row.sort, writer,
                         [&shown, &writer](const ScanError& error) {
                           // An error shows as it comes, before any copybook row.
                           EXPECT_EQ(writer.calls.size(), 1U);
                           shown.push_back(error.path);
                         });
    assembly.begin();
    for (StepOutcome& step : walkOfAppWithCopies()) {
      assembly.take(step);
    }
    // Still only begin, although every step has been taken: a later file could copy a copybook
    // already seen or supply one that seemed missing, so no status is settled before end().
    EXPECT_EQ(writer.calls.size(), 1U);
    assembly.end();
    EXPECT_EQ(writer.calls, row.calls);
    EXPECT_EQ(shown, std::vector<std::string>{"app/b/y.cbl"});
  }
}

// measured() sets no code figure, so all three files tie under this key. The paths are given as b,
// a, c, so that breaking ties by path instead of by arrival would show.
TEST(RowAssembly, TiesKeepTheWalkOrder) {
  RecordingWriter writer;
  RowAssembly assembly(GroupBy::File, SortKey::Code, writer, [](const ScanError&) {});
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

TEST(RowAssembly, ErrorsCarryTheSystemsReason) {
  RecordingWriter writer;
  std::vector<ScanError> shown;
  RowAssembly assembly(GroupBy::File, SortKey::Path, writer,
                       [&shown](const ScanError& error) { shown.push_back(error); });
  StepOutcome missing = failed("gone.cbl", ENOENT);
  // Taken without begin() or end(): the error must reach the callback during this very call. The
  // reason expected below is the system's own message for ENOENT.
  assembly.take(missing);
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0].path, "gone.cbl");
  EXPECT_EQ(shown[0].reason, "No such file or directory");
}

}  // namespace
}  // namespace loctaly::scan
