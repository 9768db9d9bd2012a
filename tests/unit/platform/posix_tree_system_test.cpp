/*
 * Checks the calls for walking a directory tree against a real one: listing, stat and open
 * relative to a directory descriptor, with symbolic links followed only on request. Descriptors
 * are plain numbers that the caller must close, so each test begins with openTop and gives back
 * what it opened. The last test has a thread leave the descriptor table it shares with the process
 * and reach back into it through a handle. Where the host does not offer this, the test is skipped
 * and does not fail.
 */
#include "platform/posix_tree_system.hpp"

#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace loctaly::platform {
namespace {

using testing::TempDir;

class PosixTree : public ::testing::Test {
 protected:
  // The caller owns the descriptor and closes it. A failure is noted with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  int openTop() {
    const Result opened =
        system.openDirectoryAt(TreeSystem::kWorkingDirectory, dir.path().c_str(), false);
    EXPECT_TRUE(opened.ok()) << opened.error;
    return static_cast<int>(opened.value);
  }
  std::vector<std::pair<std::string, NodeType>> namesAndTypes(int fd) {
    DirectoryListing listing;
    const Result listed = system.listDirectory(fd, listing);
    EXPECT_TRUE(listed.ok()) << listed.error;
    std::vector<std::pair<std::string, NodeType>> found;
    for (const ListedEntry& entry : listing.entries()) {
      // The names are copied, since they would otherwise refer to a listing that ends with this
      // function.
      found.emplace_back(std::string(listing.name(entry)), entry.type);
    }
    // The order of a directory is up to the file system, so it is sorted away before the
    // comparison.
    std::sort(found.begin(), found.end());
    return found;
  }

  TempDir dir;
  PosixTreeSystem system;
};

TEST_F(PosixTree, ListsEntriesWithTheirTypesAndKeepsTheDescriptorUsable) {
  // The ending tells makeTree what to create: a slash for a directory, an arrow for a link, a bar
  // for a FIFO and an equals sign for a socket.
  testing::makeTree(dir.path(), {"file.cbl", "sub/", "link -> file.cbl", "fifo|", "sock="});
  const int fd = openTop();
  // The link is listed as a link and not as the regular file it leads to; FIFO and socket share
  // one type.
  const std::vector<std::pair<std::string, NodeType>> expected = {{"fifo", NodeType::Other},
                                                                  {"file.cbl", NodeType::Regular},
                                                                  {"link", NodeType::SymbolicLink},
                                                                  {"sock", NodeType::Other},
                                                                  {"sub", NodeType::Directory}};
  EXPECT_EQ(namesAndTypes(fd), expected);
  EXPECT_EQ(namesAndTypes(fd), expected);  // a second listing starts from the beginning again

  DirectoryListing listing;
  ASSERT_TRUE(system.listDirectory(fd, listing).ok());
  struct stat status {};
  // Asks the system directly, to have device and inode from a source other than the class under
  // test.
  ASSERT_EQ(::stat((dir.path() / "file.cbl").c_str(), &status), 0);
  const auto file =
      std::find_if(listing.entries().begin(), listing.entries().end(),
                   [&](const ListedEntry& e) { return listing.name(e) == "file.cbl"; });
  ASSERT_NE(file, listing.entries().end());
  EXPECT_EQ(file->inode, status.st_ino);
  EXPECT_STREQ(listing.cName(*file), "file.cbl");

  const Result opened = system.openFileAt(fd, "file.cbl");
  ASSERT_TRUE(opened.ok()) << opened.error;
  NodeInfo info;
  ASSERT_TRUE(system.statOpen(static_cast<int>(opened.value), info).ok());
  EXPECT_EQ(info.type, NodeType::Regular);
  EXPECT_EQ(info.device, status.st_dev);
  EXPECT_EQ(info.inode, status.st_ino);
  // The tree's file is expected to be as long as its own name, 8 bytes.
  EXPECT_EQ(info.size, static_cast<std::int64_t>(std::string("file.cbl").size()));
  EXPECT_TRUE(system.closeDescriptor(static_cast<int>(opened.value)).ok());
  EXPECT_TRUE(system.closeDescriptor(fd).ok());
  // The second close shows that the first one really released the number. It works because nothing
  // has been opened in between that could have been given the same number.
  EXPECT_EQ(system.closeDescriptor(fd).error, EBADF);
}

TEST_F(PosixTree, StatsAndOpensLinksOnlyWhenAsked) {
  testing::makeTree(dir.path(), {"file.cbl", "sub/", "to-file -> file.cbl", "to-sub -> sub",
                                 "dangling -> nowhere"});
  const int fd = openTop();
  NodeInfo info;
  ASSERT_TRUE(system.statAt(fd, "to-file", false, info).ok());
  // The third argument decides about links: false describes the link itself, true what it leads
  // to.
  EXPECT_EQ(info.type, NodeType::SymbolicLink);
  ASSERT_TRUE(system.statAt(fd, "to-file", true, info).ok());
  EXPECT_EQ(info.type, NodeType::Regular);
  ASSERT_TRUE(system.statAt(fd, "dangling", false, info).ok());
  EXPECT_EQ(info.type, NodeType::SymbolicLink);
  // The dangling link can be described as a link, but following it fails, as its target does not
  // exist.
  EXPECT_EQ(system.statAt(fd, "dangling", true, info).error, ENOENT);

  EXPECT_FALSE(system.openDirectoryAt(fd, "to-sub", false).ok());
  const Result followed = system.openDirectoryAt(fd, "to-sub", true);
  ASSERT_TRUE(followed.ok());
  // Looks at what was opened, to make sure that the descriptor stands for the directory and not
  // for the link.
  ASSERT_TRUE(system.statOpen(static_cast<int>(followed.value), info).ok());
  EXPECT_EQ(info.type, NodeType::Directory);
  EXPECT_TRUE(system.closeDescriptor(static_cast<int>(followed.value)).ok());
  // Following links does not loosen the rule that a directory is wanted: a regular file is still
  // refused.
  EXPECT_EQ(system.openDirectoryAt(fd, "file.cbl", true).error, ENOTDIR);
  EXPECT_EQ(system.openFileAt(fd, "missing").error, ENOENT);
  EXPECT_TRUE(system.closeDescriptor(fd).ok());
}

TEST_F(PosixTree, OpensAFifoWithoutWaitingForAWriter) {
  testing::makeTree(dir.path(), {"fifo|"});
  const int fd = openTop();
  // Without a writer an ordinary open for reading would block here. This layer lets the open
  // succeed and leaves it to the caller to find out the type with statOpen.
  const Result opened = system.openFileAt(fd, "fifo");
  ASSERT_TRUE(opened.ok()) << opened.error;
  NodeInfo info;
  ASSERT_TRUE(system.statOpen(static_cast<int>(opened.value), info).ok());
  EXPECT_EQ(info.type, NodeType::Other);
  EXPECT_TRUE(system.closeDescriptor(static_cast<int>(opened.value)).ok());
  EXPECT_TRUE(system.closeDescriptor(fd).ok());
}

// A system that offers no tables of one's own, or forbids reaching into another.
bool unsupported(int error) {
  return error == ENOSYS || error == EPERM;
}

// Two promises fix the order: the worker leaves the shared table, then the main thread opens
// "sub", then the worker copies that descriptor. Had "sub" been opened earlier, the worker's own
// table would hold it too, and reaching it would prove nothing about the handle.
TEST_F(PosixTree, AThreadWithATableOfItsOwnClosesInItAndReachesTheSharedOneThroughTheHandle) {
  testing::makeTree(dir.path(), {"sub/x.cbl"});
  const int top = openTop();
  const Result handle = system.openSharedTableHandle();
  if (unsupported(handle.error)) {
    (void)system.closeDescriptor(top);
    GTEST_SKIP() << "no handle to the shared table here: " << handle.error;
  }
  ASSERT_TRUE(handle.ok()) << handle.error;

  std::promise<Result> left;
  std::promise<int> openedLater;
  // The worker only fills these in; they are checked after the join, when it can no longer write
  // to them.
  Result closedInOwn;
  Result copied;
  Result opened;
  NodeInfo seen;
  std::thread worker([&] {
    const Result leaving = system.leaveSharedTable();
    // Set before the early return below, because the main thread waits for it whether or not
    // leaving worked.
    left.set_value(leaving);
    if (!leaving.ok()) {
      return;
    }
    // A descriptor both tables hold: closed in this one only.
    closedInOwn = system.closeDescriptor(top);
    // One the shared table opened after this thread left, reached only through the handle.
    copied = system.copySharedDescriptor(static_cast<int>(handle.value),
                                         openedLater.get_future().get());
    if (copied.ok()) {
      opened = system.openFileAt(static_cast<int>(copied.value), "x.cbl");
      if (opened.ok()) {
        (void)system.statOpen(static_cast<int>(opened.value), seen);
        (void)system.closeDescriptor(static_cast<int>(opened.value));
      }
      (void)system.closeDescriptor(static_cast<int>(copied.value));
    }
  });
  const Result leaving = left.get_future().get();
  // Opened after the worker has left, so this descriptor exists in the shared table alone.
  const Result sub = system.openDirectoryAt(top, "sub", false);
  // Handed over even if the open failed, as the worker may be waiting for it and the join would
  // then not return.
  openedLater.set_value(static_cast<int>(sub.value));
  worker.join();
  NodeInfo info;
  // Asked before the main thread closes the descriptor itself, so it tells whether the worker's
  // close reached the shared table.
  const bool topStillOpen = system.statOpen(top, info).ok();
  // The closing comes before the first ASSERT or skip, since both leave the test at once and would
  // let the descriptors leak.
  EXPECT_TRUE(system.closeDescriptor(static_cast<int>(sub.value)).ok());
  EXPECT_TRUE(system.closeDescriptor(static_cast<int>(handle.value)).ok());
  EXPECT_TRUE(system.closeDescriptor(top).ok());
  ASSERT_TRUE(sub.ok()) << sub.error;
  if (unsupported(leaving.error)) {
    GTEST_SKIP() << "no table of one's own here: " << leaving.error;
  }
  ASSERT_TRUE(leaving.ok()) << leaving.error;
  EXPECT_TRUE(closedInOwn.ok()) << closedInOwn.error;
  EXPECT_TRUE(topStillOpen) << "closed in the shared table too";
  // Copying can be forbidden even where the handle was granted, so it has a skip of its own, after
  // the checks that do not depend on it.
  if (unsupported(copied.error)) {
    GTEST_SKIP() << "descriptors of the shared table cannot be copied here: " << copied.error;
  }
  ASSERT_TRUE(copied.ok()) << copied.error;
  ASSERT_TRUE(opened.ok()) << opened.error;
  struct stat status {};
  ASSERT_EQ(::stat((dir.path() / "sub" / "x.cbl").c_str(), &status), 0);
  // The same inode shows that the copied descriptor led to the real "sub" and not to some other
  // directory under the same number.
  EXPECT_EQ(seen.inode, status.st_ino);
}

}  // namespace
}  // namespace loctaly::platform
