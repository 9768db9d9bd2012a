// loctaly-scan on three 1 GiB files made sparse at test time, so that they cost no disk: two
// hold only zeros, the third differs from them in its last byte alone. Left out of the runs
// under valgrind (its name is not EndToEnd), where reading 3 GiB would take minutes.
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;
using loctaly::testing::ChildOutcome;
using loctaly::testing::runChild;
using loctaly::testing::TempDir;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(ScanSparseDuplicates, GigabyteFilesAreComparedToTheirLastByte) {
  TempDir work;
  for (const char* name : {"a.cbl", "b.cbl", "c.cbl"}) {
    std::ofstream(work.path() / name, std::ios::binary).close();
    fs::resize_file(work.path() / name, kGiB);
  }
  {
    std::fstream last(work.path() / "c.cbl", std::ios::binary | std::ios::in | std::ios::out);
    last.seekp(static_cast<std::streamoff>(kGiB - 1));
    last.put('x');
  }
  const ChildOutcome run = runChild({LOCTALY_SCAN_BINARY, "-f", "json", "--unique"}, work.path(),
                                    std::chrono::seconds(300));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const nlohmann::json document = nlohmann::json::parse(run.out);
  const nlohmann::json& files = document["files"];
  ASSERT_EQ(files.size(), 3U);
  EXPECT_TRUE(files[0]["duplicate_of"].is_null());
  EXPECT_EQ(files[1]["path"], "b.cbl");
  EXPECT_EQ(files[1]["duplicate_of"], "a.cbl");
  EXPECT_TRUE(files[2]["duplicate_of"].is_null());
  for (const auto& file : files) {
    EXPECT_EQ(file["bytes"], kGiB);
  }
  // Each content once: b.cbl is left out of the totals.
  EXPECT_EQ(document["totals"]["files"], 2);
  EXPECT_EQ(document["totals"]["bytes"], 2 * kGiB);
}

}  // namespace
