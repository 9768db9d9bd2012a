/*
 * Runs a scratch file in a temporary directory and counts the directory's entries to see what it
 * leaves on disk. One test appends pieces and reads them back by the offsets that append returned;
 * the other plans a single fault for each block and follows the error to open or to a later read.
 */
#include "scan/output/scratch_file.hpp"

#include "support/faulty_output_system.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyOutputSystem;
using testing::OutputCall;
using testing::OutputFault;
using testing::TempDir;

// Does not descend into subdirectories, but counts dot files, which matters because the scratch
// name starts with a dot.
std::size_t entriesIn(const fs::path& directory) {
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory)) {
    ++entries;
  }
  return entries;
}

TEST(ScratchFile, HasNoNameOnceOpenAndGivesBackWhatWasSetAside) {
  TempDir work;
  FaultyOutputSystem system;
  PendingRemoval removal;
  // scratch is handed the address of removal, so both removal and system are declared before it
  // and outlive it.
  ScratchFile scratch(system, &removal);
  ASSERT_TRUE(scratch.open((work.path() / "page.html").string()).ok());
  EXPECT_EQ(entriesIn(work.path()), 0U);  // created beside the output, removed at once
  EXPECT_EQ(fs::path(scratch.path()).parent_path(), work.path());
  EXPECT_TRUE(fs::path(scratch.path()).filename().string().starts_with(".page.html.rows."));

  // Pieces on both sides of the 64 KiB gathered before a write, read back in any order.
  const std::string large(100000, 'x');
  const std::uint64_t first = scratch.append("first");
  const std::uint64_t second = scratch.append(large);
  const std::uint64_t third = scratch.append("third");
  // Offsets count bytes: "first" takes 0 to 4, so the large piece starts at 5 and "third" at
  // 100005.
  EXPECT_EQ(second, 5U);
  std::string out;
  ASSERT_TRUE(scratch.read(third, 5, out));
  EXPECT_EQ(out, "third");
  ASSERT_TRUE(scratch.read(first, 5, out));
  EXPECT_EQ(out, "first");
  ASSERT_TRUE(scratch.read(second, large.size(), out));
  EXPECT_EQ(out, large);
  EXPECT_FALSE(scratch.failed());
}

TEST(ScratchFile, AFailureIsKeptAndNothingIsLeftBehind) {
  TempDir work;
  const std::string output = (work.path() / "page.html").string();
  {
    FaultyOutputSystem system;
    system.plan(OutputFault{OutputCall::CreateScratchFile, EACCES});
    ScratchFile scratch(system);
    EXPECT_EQ(scratch.open(output).error, EACCES);
  }
  {
    FaultyOutputSystem system;
    system.plan(OutputFault{OutputCall::Write, ENOSPC});
    ScratchFile scratch(system);
    ASSERT_TRUE(scratch.open(output).ok());
    (void)scratch.append("row");
    std::string out;
    // The result of append is dropped, so the write error has to surface here at the latest and
    // stay in error().
    EXPECT_FALSE(scratch.read(0, 3, out));
    EXPECT_TRUE(scratch.failed());
    EXPECT_EQ(scratch.error(), ENOSPC);
  }
  {
    FaultyOutputSystem system;
    system.plan(OutputFault{OutputCall::ReadAt, EIO});
    ScratchFile scratch(system);
    ASSERT_TRUE(scratch.open(output).ok());
    (void)scratch.append("row");
    std::string out;
    EXPECT_FALSE(scratch.read(0, 3, out));
    EXPECT_EQ(scratch.error(), EIO);
  }
  // Counted after the inner blocks have destroyed their scratch files, so one check covers all
  // three failures.
  EXPECT_EQ(entriesIn(work.path()), 0U);
}

}  // namespace
}  // namespace loctaly::scan
