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
  // Zeros are no text: each file is said, marked and not measured, but still read to its end
  // for its digest, and the run ends as one whose every file was not measured does.
  ASSERT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_EQ(run.err,
            "loctaly-scan: a.cbl: binary data, no text: not measured\n"
            "loctaly-scan: b.cbl: binary data, no text: not measured\n"
            "loctaly-scan: c.cbl: binary data, no text: not measured\n");
  const nlohmann::json document = nlohmann::json::parse(run.out);
  const nlohmann::json& files = document["files"];
  ASSERT_EQ(files.size(), 3U);
  EXPECT_TRUE(files[0]["duplicate_of"].is_null());
  EXPECT_EQ(files[1]["path"], "b.cbl");
  EXPECT_EQ(files[1]["duplicate_of"], "a.cbl");
  EXPECT_TRUE(files[2]["duplicate_of"].is_null());
  for (const auto& file : files) {
    EXPECT_EQ(file["bytes"], kGiB);
    EXPECT_EQ(file["encoding"], "binary");
    EXPECT_EQ(file["lines"], 0);
  }
  // Each content once: b.cbl is left out of the totals.
  EXPECT_EQ(document["totals"]["files"], 2);
  EXPECT_EQ(document["totals"]["bytes"], 2 * kGiB);
}

}  // namespace
