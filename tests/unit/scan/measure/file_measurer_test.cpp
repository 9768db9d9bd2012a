// Workers that compare each file they measure with the file before it of the same content key,
// and what the assembly in walk order makes of their comparisons, faults included.
#include "scan/measure/file_measurer.hpp"

#include "platform/posix_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "scan/measure/duplicate_files.hpp"
#include "scan/walk/walk.hpp"
#include "support/faultable_systems.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyReadSystem;
using testing::FaultyTreeSystem;
using testing::TempDir;
using testing::TreeCall;
using testing::WorkingDirectory;
using testing::writeFile;

using Systems = testing::FaultableSystems;

// a.cbl, b.cbl and c.cbl hold the same bytes. After a.cbl is measured and told, a fault strikes
// when it is read again: the worker's comparisons of b.cbl and c.cbl with it fail and count as
// different, and c.cbl, told after b.cbl, is compared with b.cbl where the rows are told.
TEST(MeasureFile, AWorkersFailedComparisonCountsAsDifferent) {
  const std::string block(100000, 'x');  // more than one read of the comparison
  struct FaultCase {
    const char* name;
    std::function<void(Systems&)> fault;
  };
  const std::vector<FaultCase> cases = {
      {"a.cbl cannot be opened again",
       [](Systems& s) { s.tree.fail(TreeCall::OpenFile, "a.cbl", EACCES); }},
      {"a read of a.cbl fails midway", [](Systems& s) { s.reads.failAfter("a.cbl", 70000, EIO); }},
  };
  for (const FaultCase& row : cases) {
    SCOPED_TRACE(row.name);
    Systems systems;
    for (const char* name : {"a.cbl", "b.cbl", "c.cbl"}) {
      writeFile(systems.dir.path() / name, block);
    }
    DuplicateFiles duplicates(systems.tree, systems.reads);
    const std::vector<std::string> roots = {"."};
    FileMeasurer measurer(systems.reads, systems.tree, analysis::MeasureRules{}, roots, {});
    measurer.shareContents(duplicates.contents());
    Walker walker(systems.tree, WalkOptions{});
    std::vector<StepOutcome> outcomes;
    WalkItem item;
    std::vector<std::string> measured;
    std::vector<std::string> named;
    std::vector<std::string> comparedWith;
    const auto tell = [&](const StepOutcome& outcome) {
      measured.push_back(outcome.row.path);
      EXPECT_FALSE(outcome.compared.same);
      comparedWith.push_back(outcome.compared.with);
      named.push_back(duplicates.firstWithSameBytes(outcome.row.path, outcome.content,
                                                    outcome.sequence, outcome.compared));
    };
    for (std::uint64_t sequence = 0; walker.next(item); ++sequence) {
      item.sequence = sequence;
      StepOutcome outcome = measurer.take(item);
      if (outcome.kind == StepOutcome::Kind::Measured && sequence == 0) {
        // Told before the others are measured, so that their workers compare with it.
        tell(outcome);
        row.fault(systems);
      } else if (outcome.kind == StepOutcome::Kind::Measured) {
        outcomes.push_back(std::move(outcome));
      }
      item = WalkItem{};
    }
    for (const StepOutcome& outcome : outcomes) {
      tell(outcome);
    }
    EXPECT_EQ(measured, (std::vector<std::string>{"a.cbl", "b.cbl", "c.cbl"}));
    EXPECT_EQ(comparedWith, (std::vector<std::string>{"", "a.cbl", "a.cbl"}));
    EXPECT_EQ(named, (std::vector<std::string>{"", "", "b.cbl"}));
    EXPECT_EQ(duplicates.contents().inFlight(), 0U);
  }
}

}  // namespace
}  // namespace loctaly::scan
