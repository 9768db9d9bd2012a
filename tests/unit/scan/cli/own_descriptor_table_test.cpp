// Workers that open their files in descriptor tables of their own, as loctaly-scan's do where
// the system allows it: the rows are those of one job, whatever fails on the way, and no
// descriptor of the shared table is lost or closed by a worker.

#include "scan/cli/scan_run.hpp"

#include "platform/posix_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "support/faulty_output_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyOutputSystem;
using testing::makeTree;
using testing::TempDir;
using testing::WorkingDirectory;

// The real tree calls, with the shared-table calls counted and made to fail on demand.
class TableFaults final : public platform::TreeSystem {
 public:
  bool failHandle = false;
  bool failLeave = false;
  bool failFirstCopy = false;
  // Copies of the descriptors of directories with this name fail with EMFILE.
  std::string failCopyOf;
  std::atomic<int> left{0};
  std::atomic<int> copies{0};

  platform::Result openDirectoryAt(int directory, const char* name, bool followLink) override {
    const platform::Result opened = real_.openDirectoryAt(directory, name, followLink);
    if (opened.ok()) {
      // Only the walk opens directories, in the shared table, where a number names one
      // directory until it is opened again.
      const std::lock_guard<std::mutex> lock(mutex_);
      names_[static_cast<int>(opened.value)] = fs::path(name).filename().string();
    }
    return opened;
  }
  platform::Result listDirectory(int directory, platform::DirectoryListing& listing) override {
    return real_.listDirectory(directory, listing);
  }
  platform::Result statAt(int directory, const char* name, bool followLink,
                          platform::NodeInfo& info) override {
    return real_.statAt(directory, name, followLink, info);
  }
  platform::Result statOpen(int fd, platform::NodeInfo& info) override {
    return real_.statOpen(fd, info);
  }
  platform::Result openFileAt(int directory, const char* name) override {
    return real_.openFileAt(directory, name);
  }
  platform::Result openStreamAt(int directory, const char* name) override {
    return real_.openStreamAt(directory, name);
  }
  platform::Result copyStandardInput() override { return real_.copyStandardInput(); }
  platform::Result closeDescriptor(int fd) override { return real_.closeDescriptor(fd); }
  platform::Result openSharedTableHandle() override {
    return failHandle ? platform::Result{0, ENOSYS} : real_.openSharedTableHandle();
  }
  platform::Result leaveSharedTable() override {
    if (failLeave) {
      return platform::Result{0, ENOMEM};
    }
    const platform::Result result = real_.leaveSharedTable();
    if (result.ok()) {
      ++left;
    }
    return result;
  }
  platform::Result copySharedDescriptor(int handle, int fd) override {
    if (copies++ == 0 && failFirstCopy) {
      return platform::Result{0, EPERM};
    }
    if (!failCopyOf.empty()) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (names_[fd] == failCopyOf) {
        return platform::Result{0, EMFILE};
      }
    }
    return real_.copySharedDescriptor(handle, fd);
  }

 private:
  platform::PosixTreeSystem real_;
  std::mutex mutex_;
  std::map<int, std::string> names_;
};

// The descriptors the process holds in the calling thread's table.
std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry :
       fs::directory_iterator("/proc/thread-self/fd")) {
    ++count;
  }
  return count;
}

struct ScanResult {
  int status = 0;
  std::string output;
};

class OwnDescriptorTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Directories of one file and of many, nested, so that workers move from one directory to
    // the next both within a batch and between batches.
    std::vector<std::string> entries;
    for (int d = 0; d < 12; ++d) {
      const std::string directory = "d" + std::to_string(d) + "/";
      const int files = d % 3 == 0 ? 1 : 40;
      for (int f = 0; f < files; ++f) {
        entries.push_back(directory + "p" + std::to_string(f) + ".cbl");
      }
      entries.push_back(directory + "inner/q.cpy");
    }
    entries.emplace_back("b/x.cbl");
    entries.emplace_back("b/y.cbl");
    entries.emplace_back("top.cbl");
    for (const std::string& entry : entries) {
      makeTree(dir.path(), {entry});
    }
  }

  ScanResult scan(platform::TreeSystem& tree, const std::string& jobs) {
    FaultyOutputSystem output;
    ScanSystems systems{reads, tree, output, threads};
    const std::vector<std::string_view> arguments = {"-j", jobs, "--format=json"};
    const std::size_t before = openDescriptors();
    const ScanEnd end = runScan(systems, arguments);
    EXPECT_EQ(openDescriptors(), before) << "-j " << jobs;
    return ScanResult{end.status, output.standardOutput()};
  }

  TempDir dir;
  WorkingDirectory inside{dir.path()};
  platform::PosixSystem reads;
  platform::PosixThreadSystem threads;
  TableFaults tree;
};

TEST_F(OwnDescriptorTable, GivesTheRowsOfOneJobAndLeavesNoDescriptorBehind) {
  const ScanResult one = scan(tree, "1");
  EXPECT_EQ(tree.left, 0) << "one job measures in the calling thread, in its table";
  ASSERT_EQ(one.status, 0);
  for (const char* jobs : {"2", "8"}) {
    EXPECT_EQ(scan(tree, jobs).output, one.output) << "-j " << jobs;
  }
  if (tree.left == 0) {
    GTEST_SKIP() << "no table of one's own here: the shared one was used";
  }
}

TEST_F(OwnDescriptorTable, KeepsTheSharedTableWhereItCannotLeaveOrReachIt) {
  const ScanResult one = scan(tree, "1");
  struct Case {
    const char* name;
    bool failHandle;
    bool failFirstCopy;
    bool failLeave;
  };
  for (const Case& c : {Case{"no handle", true, false, false},
                        Case{"copies refused", false, true, false},
                        Case{"cannot leave", false, false, true}}) {
    TableFaults faulty;
    faulty.failHandle = c.failHandle;
    faulty.failFirstCopy = c.failFirstCopy;
    faulty.failLeave = c.failLeave;
    EXPECT_EQ(scan(faulty, "4").output, one.output) << c.name;
    EXPECT_EQ(faulty.left, 0) << c.name;
  }
}

TEST_F(OwnDescriptorTable, ADirectoryThatCannotBeReachedGivesAnErrorForEachOfItsFiles) {
  tree.failCopyOf = "b";
  const ScanResult run = scan(tree, "4");
  if (tree.left == 0) {
    GTEST_SKIP() << "no table of one's own here: nothing is copied";
  }
  EXPECT_EQ(run.status, 1);
  const nlohmann::json document = nlohmann::json::parse(run.output);
  std::vector<std::string> errors;
  for (const nlohmann::json& error : document["errors"]) {
    errors.push_back(error["path"].get<std::string>() + ": " + error["reason"].get<std::string>());
  }
  const std::vector<std::string> expected = {"b/x.cbl: Too many open files",
                                             "b/y.cbl: Too many open files"};
  EXPECT_EQ(errors, expected);
  // d0, d3, d6 and d9 hold one file each, the other eight 40; each has inner/q.cpy; top.cbl.
  EXPECT_EQ(document["totals"]["files"], 4 + 8 * 40 + 12 + 1);
}

}  // namespace
}  // namespace loctaly::scan
