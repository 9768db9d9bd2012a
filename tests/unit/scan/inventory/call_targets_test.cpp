// Call targets against a tree's units and entries, the built-in system names and extra globs.
#include "scan/inventory/call_targets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace loctaly::scan {
namespace {

TEST(ProgramGlob, MatchesStarsAndQuestionMarksIgnoringCase) {
  struct Row {
    const char* name;
    std::string_view glob;
    std::string_view text;
    bool matches;
  };
  // The glob has to cover the whole text, so `IDCAMS` refuses `IDCAMSX`. In the retry row, a star
  // in `A*BC` that first takes nothing lets `B` match but then meets `X` where it needs `C`; it
  // must grow to `BX` before the rest of `ABXBC` fits.
  constexpr auto kRows = std::to_array<Row>({
      {"a prefix", "CEE*", "CEE3ABD", true},
      {"a prefix in lower case", "CEE*", "ceedate", true},
      {"the prefix alone", "CEE*", "CEE", true},
      {"another prefix", "CEE*", "CE", false},
      {"one character", "DSN?LI", "DSNALI", true},
      {"one character, not none", "DSN?LI", "DSNLI", false},
      {"a star between", "A*Z", "ABCZ", true},
      {"a star that must retry", "A*BC", "ABXBC", true},
      {"exact", "IDCAMS", "IDCAMS", true},
      {"exact, longer text", "IDCAMS", "IDCAMSX", false},
      {"a '$' is itself", "C$*", "C$TOUPPER", true},
      {"an empty glob", "", "X", false},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(matchesProgramGlob(row.glob, row.text), row.matches);
  }
}

TEST(CallTargets, ClassifiesResolvedBeforeSystemBeforeMissing) {
  // `ACME*` is the extra glob that `acmeutil` is there to meet, in the other case of letters. The
  // name `entry2` is added in lower case and asked for as `ENTRY2`, so case must not count for
  // added names any more than for targets.
  CallTargets targets({"ACME*"});
  targets.addProgram("PAYROLL");
  targets.addProgram("entry2");
  targets.addProgram("CEEDATE");  // a unit of the tree wins over the built-in name
  struct Row {
    std::string_view target;
    TargetStatus status;
  };
  constexpr auto kRows = std::to_array<Row>({
      {"PAYROLL", TargetStatus::Resolved},
      {"payroll", TargetStatus::Resolved},
      {"ENTRY2", TargetStatus::Resolved},
      {"CEEDATE", TargetStatus::Resolved},
      {"CEELOCT", TargetStatus::System},
      {"IGZEBST", TargetStatus::System},
      {"CBL_OPEN_FILE", TargetStatus::System},
      {"DSNTIAR", TargetStatus::System},
      {"DFHEI1", TargetStatus::System},
      {"acmeutil", TargetStatus::System},
      {"NOWHERE", TargetStatus::Missing},
      {"", TargetStatus::Missing},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.target);
    EXPECT_EQ(targets.classify(row.target), row.status);
  }
  EXPECT_EQ(targetStatusName(TargetStatus::Missing), "missing");
}

TEST(CallTargets, BuiltInListHoldsOnlyUpperCaseGlobs) {
  for (const std::string_view glob : builtInSystemPrograms()) {
    SCOPED_TRACE(glob);
    ASSERT_FALSE(glob.empty());
    for (const char c : glob) {
      // Only `a` to `z` are refused: digits, `_`, `*` and `?` may stand in a glob.
      EXPECT_FALSE(c >= 'a' && c <= 'z');
    }
  }
}

}  // namespace
}  // namespace loctaly::scan
