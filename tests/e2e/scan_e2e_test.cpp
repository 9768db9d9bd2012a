// Runs the built loctaly-scan once for each case folder under tests/e2e/scan-cases and compares
// the exit status, standard output, standard error and every file left behind, byte for byte.
#include "support/bytes.hpp"
#include "support/case_text.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using loctaly::testing::caseName;
using loctaly::testing::ChildOutcome;
using loctaly::testing::listCases;
using loctaly::testing::readFileBytes;
using loctaly::testing::replaceAll;
using loctaly::testing::runChild;
using loctaly::testing::splitArguments;
using loctaly::testing::TempDir;
using loctaly::testing::visible;
using loctaly::testing::wrapperCommand;

namespace {

constexpr std::string_view kVersionMark = "@VERSION@";

/// Every entry below `root`, links not followed, as paths relative to it.
std::set<std::string> entriesBelow(const fs::path& root) {
  std::set<std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    entries.insert(it->path().lexically_relative(root).string());
  }
  return entries;
}

/// An expected text with `@VERSION@` standing for the project's version.
std::string expand(std::string text) {
  return replaceAll(std::move(text), kVersionMark, LOCTALY_PROJECT_VERSION);
}

class ScanEndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(ScanEndToEnd, MatchesExpectedBytes) {
  const fs::path caseDir = fs::path(LOCTALY_SCAN_CASES) / GetParam();
  if (fs::exists(caseDir / "skip")) {
    GTEST_SKIP() << readFileBytes(caseDir / "skip");
  }
  // Setup scripts may copy the bundled sample programs or a shared tree.
  setenv("LOCTALY_EXAMPLES", LOCTALY_EXAMPLES, 1);
  setenv("LOCTALY_SCAN_TREES", LOCTALY_SCAN_TREES, 1);
  TempDir work;
  if (fs::is_directory(caseDir / "input")) {
    fs::copy(caseDir / "input", work.path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  if (fs::exists(caseDir / "setup")) {
    const ChildOutcome setup = runChild({"/bin/sh", (caseDir / "setup").string()}, work.path());
    ASSERT_EQ(setup.shellStatus(), 0) << "setup failed: " << setup.err;
  }
  const std::set<std::string> before = entriesBelow(work.path());
  std::vector<std::string> command = wrapperCommand();
  command.emplace_back(LOCTALY_SCAN_BINARY);
  for (std::string& argument : splitArguments(readFileBytes(caseDir / "args"))) {
    command.push_back(std::move(argument));
  }
  const ChildOutcome run = runChild(command, work.path());
  ASSERT_FALSE(run.timedOut) << "the run did not end in time";

  const fs::path expected = caseDir / "expected";
  EXPECT_EQ(run.shellStatus(), std::stoi(readFileBytes(expected / "status")));
  for (const char* stream : {"stdout", "stderr"}) {
    const fs::path file = expected / stream;
    const std::string want = fs::exists(file) ? expand(readFileBytes(file)) : std::string();
    const std::string& got = std::string(stream) == "stdout" ? run.out : run.err;
    EXPECT_EQ(visible(got), visible(want)) << stream;
  }
  // Every other file of expected/ is one the run must leave, with those bytes; nothing else
  // may appear (a temporary -o file, say) or go.
  std::set<std::string> wanted = before;
  for (const auto& entry : fs::recursive_directory_iterator(expected)) {
    const std::string name = entry.path().lexically_relative(expected).string();
    if (entry.is_directory() || name == "status" || name == "stdout" || name == "stderr") {
      continue;
    }
    for (fs::path part = name; !part.empty(); part = part.parent_path()) {
      wanted.insert(part.string());
    }
    const fs::path actual = work.path() / name;
    if (!fs::is_regular_file(fs::symlink_status(actual))) {
      ADD_FAILURE() << "no regular file " << name;
      continue;
    }
    EXPECT_EQ(visible(readFileBytes(actual)), visible(expand(readFileBytes(entry.path()))))
        << "file " << name;
  }
  const std::set<std::string> after = entriesBelow(work.path());
  for (const std::string& entry : after) {
    EXPECT_TRUE(wanted.count(entry) != 0) << "unexpected file " << visible(entry);
  }
  for (const std::string& entry : before) {
    EXPECT_TRUE(after.count(entry) != 0) << "file removed: " << visible(entry);
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScanEndToEnd);
INSTANTIATE_TEST_SUITE_P(Cases, ScanEndToEnd, ::testing::ValuesIn(listCases(LOCTALY_SCAN_CASES)),
                         caseName);

}  // namespace
