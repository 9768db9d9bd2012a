/*
 * Exercises writing a result to a named file on a real temporary directory, partly with a system
 * layer that can be told to fail at a chosen call. The order is `open`, any number of `write`
 * calls, then `finish` or `abandon`. For a regular file the bytes go to a temporary beside it,
 * which `finish` renames over the name, so the tests look at the directory before and after to see
 * that the old content stays until then. Devices and FIFOs are written in place instead.
 */
#include "scan/output/output_file.hpp"

#include "platform/posix_output_system.hpp"
#include "support/faulty_output_system.hpp"
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyOutputSystem;
using testing::OutputCall;
using testing::OutputFault;
using testing::TempDir;

// Sorted because a directory iterator gives no fixed order. Hidden names are included, so a
// temporary left behind shows up in the comparisons.
std::vector<std::string> entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Uses `lstat`, so a link would be described itself and not its target. A function that returns a
// value cannot use ASSERT, so on failure the test is marked as failed and the zeroed structure is
// returned.
struct stat statOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Device and inode together tell whether a name still leads to the same file: rewriting a file in
// place keeps them, renaming another file over it changes them.
FileIdentity identityOf(const fs::path& path) {
  const struct stat status = statOf(path);
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

// Keeps the nine permission bits and drops the file type, which `st_mode` also holds.
unsigned permissionsOf(const fs::path& path) {
  return static_cast<unsigned>(statOf(path).st_mode) & 0777U;
}

// Output of a few buffers' worth, so that it is written out in several calls.
std::string largeOutput() {
  std::string text;
  // The row number makes each line different, so a lost, repeated or swapped buffer cannot go
  // unnoticed when the content is compared.
  for (int row = 0; text.size() < 3 * BufferedOutput::kCapacity; ++row) {
    text +=
        "app/prog" + std::to_string(row) + ".cbl,program,PROG,1,1,0,120,80,30,2,50,60,10,4000\n";
  }
  return text;
}

// Stops at the first refused write and does not report it; the tests learn of the failure from
// `finish`. The pieces are 1000 bytes, and `substr` shortens the last one.
void writeInPieces(OutputFile& file, const std::string& text) {
  for (std::size_t at = 0; at < text.size(); at += 1000) {
    if (!file.write(std::string_view(text).substr(at, 1000))) {
      return;
    }
  }
}

// GoogleTest builds a new fixture for each test, so each one starts with its own directory and
// cannot see files left by another.
class OutputFileTest : public ::testing::Test {
 protected:
  [[nodiscard]] std::string path(const std::string& name) const {
    return (dir.path() / name).string();
  }

  TempDir dir;
  platform::PosixOutputSystem system;
};

// Follows a new file from `open` to `finish`. The file "reference" supplies the expected
// permissions, so the test holds under any umask.
TEST_F(OutputFileTest, NewFileAppearsWholeOnlyAtTheEnd) {
  dir.write("reference", "");  // created as any program creates a file: 0666 less the umask
  const std::string text = largeOutput();
  OutputFile file(system);
  ASSERT_TRUE(file.open(path("out.csv")).ok());
  EXPECT_FALSE(file.inPlace());
  writeInPieces(file, text);
  // Until the end, only the temporary exists, beside the file and hidden.
  const std::string temporary = fs::path(file.temporaryPath()).filename().string();
  EXPECT_TRUE(temporary.starts_with(".out.csv.")) << temporary;
  // The temporary is a dot, the file's name, a dot and six more characters.
  EXPECT_EQ(temporary.size(), std::string(".out.csv.").size() + 6);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{temporary, "reference"}));
  // Nothing existed under the name, so the temporary is the only identity to report.
  EXPECT_EQ(file.identities(), std::vector<FileIdentity>{identityOf(file.temporaryPath())});

  EXPECT_TRUE(file.finish().isWritten());
  EXPECT_EQ(dir.read("out.csv"), text);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"out.csv", "reference"}));
  EXPECT_EQ(permissionsOf(path("out.csv")), permissionsOf(path("reference")));
  // After `finish` the file is complete under its name, and further writes are refused.
  EXPECT_FALSE(file.write("more"));
}

// What becomes of an existing FILE: a hard-linked one is refused whatever is asked (replacing it
// would part its names), a read-only one unless `force`; the temporary is created with the
// file's own bits from the start (never wider), and an owner the process may not give is one
// error to tell, not a failure.
TEST_F(OutputFileTest, RulesForAnExistingFile) {
  struct Row {
    std::string_view name;
    unsigned mode;
    bool hardLinked;
    bool force;
    bool opens;
    std::string_view refusal;
  };
  // The message is empty exactly where the file opens. `force` overcomes the missing write bits
  // but not the hard link.
  const std::vector<Row> rows = {
      {"a private file is replaced", 0600U, false, false, true, ""},
      {"a read-only file is refused", 0444U, false, false, false,
       "is read-only (--force replaces it)"},
      {"a file without any bit is refused", 0000U, false, false, false,
       "is read-only (--force replaces it)"},
      {"a read-only file is replaced with force", 0444U, false, true, true, ""},
      {"a hard-linked file is refused", 0644U, true, false, false,
       "has other hard links, which replacing it would leave with the old content"},
      {"a hard-linked file is refused with force too", 0644U, true, true, false,
       "has other hard links, which replacing it would leave with the old content"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dir.write("out.csv", "old rows\n");
    if (row.hardLinked) {
      fs::create_hard_link(path("out.csv"), path("other"));
    }
    // The bits are set only after the content is written and the link made, since a file with mode
    // 0444 or 0000 could not be opened for writing by an ordinary user.
    fs::permissions(path("out.csv"), static_cast<fs::perms>(row.mode));
    testing::FaultyOutputSystem faulty;
    {
      OutputFile file(faulty);
      EXPECT_EQ(file.open(path("out.csv"), row.force).ok(), row.opens);
      EXPECT_EQ(file.refusal(), row.refusal);
      if (row.opens) {
        // Exactly one file was created, and it was asked for with the old file's bits. Creating it
        // wider and narrowing it afterwards would leave a moment in which others could open it.
        EXPECT_EQ(faulty.createdPermissions(), std::vector<std::uint32_t>{row.mode});
        EXPECT_EQ(file.ownerError(), 0);
        ASSERT_TRUE(file.write("new rows\n"));
        EXPECT_TRUE(file.finish().isWritten());
      }
    }
    // A file of mode 0000 cannot be read even by its owner, so the read bit is added before the
    // content is compared. The check of the bits below allows for it: 0000 is expected as 0400,
    // while 0600 stays as it is.
    fs::permissions(path("out.csv"), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(dir.read("out.csv"), row.opens ? "new rows\n" : "old rows\n");
    EXPECT_EQ(permissionsOf(path("out.csv")), row.mode | 0400U);
    fs::remove(path("out.csv"));
    // Only some rows make this second name; `fs::remove` just returns false when there is nothing
    // to remove.
    fs::remove(path("other"));
  }
  // A new file is created 0666 less the umask, as any.
  testing::FaultyOutputSystem faulty;
  OutputFile file(faulty);
  ASSERT_TRUE(file.open(path("new.csv")).ok());
  EXPECT_EQ(faulty.createdPermissions(), std::vector<std::uint32_t>{0666U});
  file.abandon();
  // An owner that cannot be given is told, and the file written all the same.
  dir.write("owned.csv", "old rows\n");
  // The same faulty system is used again, and from here on its ownership call fails.
  faulty.plan(testing::OutputFault{testing::OutputCall::SetOwner, EPERM});
  OutputFile owned(faulty);
  ASSERT_TRUE(owned.open(path("owned.csv")).ok());
  EXPECT_EQ(owned.ownerError(), EPERM);
  ASSERT_TRUE(owned.write("new rows\n"));
  EXPECT_TRUE(owned.finish().isWritten());
  EXPECT_EQ(dir.read("owned.csv"), "new rows\n");
}

// A file nobody may write is replaced only with `force`, and keeps its bits as the others do.
TEST_F(OutputFileTest, ReplacingKeepsTheOldPermissionBits) {
  // For each mode, replaces the file and checks that the new one has the old bits, although it is
  // a different file.
  for (const unsigned mode : {0600U, 0640U, 0755U, 0444U, 0000U}) {
    SCOPED_TRACE(mode);
    dir.write("out.csv", "old rows\n");
    fs::permissions(path("out.csv"), static_cast<fs::perms>(mode));
    const FileIdentity old = identityOf(path("out.csv"));
    {
      OutputFile file(system);
      // Force is passed only when no write bit is set: 0444 & 0222 is 0, while 0755 & 0222 is
      // 0200.
      ASSERT_TRUE(file.open(path("out.csv"), /*force=*/(mode & 0222U) == 0).ok());
      // The file to be replaced comes first and the temporary second, so both can be recognised
      // while the output is open.
      EXPECT_EQ(file.identities(),
                (std::vector<FileIdentity>{old, identityOf(file.temporaryPath())}));
      ASSERT_TRUE(file.write("new rows\n"));
      // This makes the old file readable for the next line. It also shows that the bits were taken
      // at `open`: a file of mode 0640 is 0400 when `finish` runs and must still end as 0640.
      fs::permissions(path("out.csv"), fs::perms::owner_read);
      EXPECT_EQ(dir.read("out.csv"), "old rows\n");
      EXPECT_TRUE(file.finish().isWritten());
    }
    EXPECT_EQ(permissionsOf(path("out.csv")), mode);
    fs::permissions(path("out.csv"), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(dir.read("out.csv"), "new rows\n");
    // The old file and the temporary existed side by side, so their inodes differ, and a changed
    // identity proves a rename rather than a rewrite.
    EXPECT_NE(identityOf(path("out.csv")), old);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.csv"});
    fs::remove(path("out.csv"));
  }
}

// A link as FILE is refused whether it leads to a file or nowhere: replacing the link or the
// file behind it would each surprise someone, and following it steps around the kernel's link
// protections. Nothing is created, neither beside the link nor beside its target.
TEST_F(OutputFileTest, ALinkToAFileOrToNothingIsRefused) {
  struct LinkRow {
    const char* name;
    const char* target;
  };
  const std::vector<LinkRow> rows = {
      {"a link to a file in another directory", "real/target.csv"},
      {"a link to a file beside it", "beside.csv"},
      {"a dangling link", "nowhere/target.csv"},
      {"a link to a link", "second"},
  };
  fs::create_directory(dir.path() / "real");
  dir.write("real/target.csv", "old\n");
  dir.write("beside.csv", "old\n");
  // A relative target is resolved from the directory of the link, so this one reaches the file
  // just written.
  fs::create_symlink("real/target.csv", dir.path() / "second");
  for (const LinkRow& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_symlink(row.target, dir.path() / "out.csv");
    {
      OutputFile file(system);
      // Force is given to show that it does not lift this refusal.
      const platform::Result opened = file.open(path("out.csv"), true);
      EXPECT_EQ(opened.error, ELOOP);
      EXPECT_EQ(file.refusal(), "is a symbolic link; name its target");
      EXPECT_EQ(file.failedPath(), path("out.csv"));
      EXPECT_TRUE(file.identities().empty());
    }
    EXPECT_TRUE(fs::is_symlink(dir.path() / "out.csv"));
    EXPECT_EQ(dir.read("real/target.csv"), "old\n");
    EXPECT_EQ(dir.read("beside.csv"), "old\n");
    // Looking in the target's directory too would reveal a temporary made beside the file behind
    // the link.
    EXPECT_EQ(entries(dir.path() / "real"), std::vector<std::string>{"target.csv"});
    EXPECT_EQ(entries(dir.path()),
              (std::vector<std::string>{"beside.csv", "out.csv", "real", "second"}));
    fs::remove(dir.path() / "out.csv");
  }
}

// The refusal of links is for those that lead to a regular file or nowhere. Here the target is a
// device, nothing is renamed, and the link itself is still there afterwards.
TEST_F(OutputFileTest, ALinkToWhatIsNotARegularFileIsWrittenThrough) {
  fs::create_symlink("/dev/null", dir.path() / "out.csv");
  OutputFile file(system);
  ASSERT_TRUE(file.open(path("out.csv")).ok());
  EXPECT_TRUE(file.inPlace());
  ASSERT_TRUE(file.write("rows\n"));
  EXPECT_TRUE(file.finish().isWritten());
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out.csv"));
}

// A rename would put a regular file in place of the device or FIFO, so these are opened and
// written directly, and `temporaryPath` stays empty.
TEST_F(OutputFileTest, WhatIsNotARegularFileIsWrittenInPlace) {
  {
    OutputFile file(system);
    ASSERT_TRUE(file.open("/dev/null").ok());
    EXPECT_TRUE(file.inPlace());
    EXPECT_TRUE(file.temporaryPath().empty());
    EXPECT_EQ(file.identities(), std::vector<FileIdentity>{identityOf("/dev/null")});
    ASSERT_TRUE(file.write(largeOutput()));
    EXPECT_TRUE(file.finish().isWritten());
  }
  {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::string received;
    // The reader has to run in its own thread: opening a FIFO for writing normally waits for a
    // reader, and a pipe holds less than a large output before writes block.
    std::thread reader([&] { received = testing::readFileBytes(dir.path() / "fifo"); });
    OutputFile file(system);
    ASSERT_TRUE(file.open(path("fifo")).ok());
    EXPECT_TRUE(file.inPlace());
    const std::string text = largeOutput();
    writeInPieces(file, text);
    EXPECT_TRUE(file.finish().isWritten());
    // The reader ends only when the writing end is closed, so `finish` must have closed it, as
    // `file` is still in scope. Joining also makes `received` safe to read from this thread.
    reader.join();
    EXPECT_EQ(received, text);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"fifo"});
  }
}

TEST_F(OutputFileTest, AFullDeviceInPlaceFails) {
  OutputFile file(system);
  ASSERT_TRUE(file.open("/dev/full").ok());
  // The result is ignored because these few bytes may still be in the buffer, in which case the
  // device has not refused them yet. `finish` has to report the error either way.
  static_cast<void>(file.write("rows\n"));
  const OutputOutcome outcome = file.finish();
  EXPECT_EQ(outcome.kind, OutputOutcome::Kind::Failed);
  EXPECT_EQ(outcome.error, ENOSPC);
}

// `open` itself must give the error, so that a run can stop before any work is done. Afterwards
// `write` and `finish` fail as well, and nothing has been created.
TEST_F(OutputFileTest, ANameThatCannotBeWrittenFailsAtOnce) {
  fs::create_directory(dir.path() / "sub");
  dir.write("plain", "");
  struct Row {
    const char* name;
    std::string path;
    int error;
  };
  const std::vector<Row> rows = {
      {"a directory", path("sub"), EISDIR},
      {"a directory that does not exist", path("none/out.csv"), ENOENT},
      {"a file as a directory", path("plain/out.csv"), ENOTDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OutputFile file(system);
    EXPECT_EQ(file.open(row.path).error, row.error);
    EXPECT_TRUE(file.identities().empty());
    EXPECT_FALSE(file.write("x"));
    EXPECT_EQ(file.finish().kind, OutputOutcome::Kind::Failed);
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"plain", "sub"}));
  EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
}

// With the usual pattern the temporary would have 1 + 250 + 1 + 6 = 258 characters, more than the
// 255 bytes common file systems allow for a name. It is cut to exactly 255, while the final file
// keeps its full name.
TEST_F(OutputFileTest, ALongNameGetsAShortenedTemporary) {
  const std::string name(250, 'n');
  OutputFile file(system);
  ASSERT_TRUE(file.open(path(name)).ok());
  EXPECT_EQ(fs::path(file.temporaryPath()).filename().string().size(), 255U);
  ASSERT_TRUE(file.write("x\n"));
  EXPECT_TRUE(file.finish().isWritten());
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{name});
}

// Two ways of giving up: destroying the object without `finish`, and calling `abandon`. Both
// remove the temporary and keep the old content.
TEST_F(OutputFileTest, GivingUpLeavesTheFileAsItWas) {
  dir.write("out.csv", "old\n");
  {
    OutputFile file(system);
    ASSERT_TRUE(file.open(path("out.csv")).ok());
    // The output is larger than the buffer, so the temporary has real content when it is dropped.
    ASSERT_TRUE(file.write(largeOutput()));
  }  // never finished: a run that failed elsewhere
  {
    OutputFile file(system);
    ASSERT_TRUE(file.open(path("out.csv")).ok());
    ASSERT_TRUE(file.write("x"));
    file.abandon();
    // `abandon` is final: a later write is refused and `finish` reports a failure instead of
    // putting the file in place.
    EXPECT_FALSE(file.write("y"));
    EXPECT_EQ(file.finish().kind, OutputOutcome::Kind::Failed);
  }
  EXPECT_EQ(dir.read("out.csv"), "old\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.csv"});
}

// `failsAtOpen` tells where the error must come out: from `open`, or from `finish` once writing
// has begun.
struct FaultRow {
  const char* name;
  OutputFault fault;
  bool failsAtOpen;
};

// Runs one planned failure at a time against an existing file. The rows for a failing close matter
// because some file systems report a full disk or quota only then, so the rename must wait for a
// successful close.
TEST_F(OutputFileTest, AnyFailureLeavesTheOldFileAndNoTemporary) {
  const std::vector<FaultRow> rows = {
      {"disk full midway", {OutputCall::Write, ENOSPC, 1, 0, 100000}, false},
      {"disk full on the first write", {OutputCall::Write, ENOSPC}, false},
      {"I/O error on the second write", {OutputCall::Write, EIO, 2}, false},
      {"quota exceeded on close", {OutputCall::Close, EDQUOT}, false},
      {"I/O error on close", {OutputCall::Close, EIO}, false},
      {"rename fails", {OutputCall::Rename, EIO}, false},
      {"the directory is not writable", {OutputCall::CreateNewFile, EACCES}, true},
      {"permissions cannot be kept", {OutputCall::SetPermissions, EPERM}, true},
      {"the temporary cannot be looked at", {OutputCall::FileDetails, EIO}, true},
      {"the name cannot be looked at as a link", {OutputCall::IsSymbolicLink, EIO}, true},
      {"the name cannot be looked at", {OutputCall::PathDetails, EACCES}, true},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    dir.write("out.csv", "old rows\n");
    FaultyOutputSystem faulty;
    faulty.plan(row.fault);
    OutputFile file(faulty);
    const platform::Result opened = file.open(path("out.csv"));
    if (row.failsAtOpen) {
      EXPECT_EQ(opened.error, row.fault.error);
      EXPECT_TRUE(file.identities().empty());
    } else {
      ASSERT_TRUE(opened.ok());
      // A failed write ends this early without a word; the outcome of `finish` must still carry
      // the first error.
      writeInPieces(file, largeOutput());
      const OutputOutcome outcome = file.finish();
      EXPECT_EQ(outcome.kind, OutputOutcome::Kind::Failed);
      EXPECT_EQ(outcome.error, row.fault.error);
    }
    EXPECT_EQ(dir.read("out.csv"), "old rows\n");
    // `file` has not been destroyed yet, so the temporary must already have been removed by `open`
    // or `finish`, not by the destructor.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.csv"});
  }
}

TEST_F(OutputFileTest, AWriteFailureStopsTheWritesAtOnce) {
  FaultyOutputSystem faulty;
  faulty.plan({OutputCall::Write, ENOSPC});
  OutputFile file(faulty);
  ASSERT_TRUE(file.open(path("out.csv")).ok());
  writeInPieces(file, largeOutput());
  // The text needs several writes, but after the first failure no more is sent to the system.
  EXPECT_EQ(faulty.calls(OutputCall::Write), 1);
  EXPECT_EQ(file.finish().error, ENOSPC);
  // `finish` returns the remembered error and does not try to write the remaining buffer again.
  EXPECT_EQ(faulty.calls(OutputCall::Write), 1);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A write call may accept fewer bytes than it was given. With at most 777 accepted at a time, the
// rest has to be sent from where the last call stopped; comparing the whole text shows any byte
// skipped or sent twice.
TEST_F(OutputFileTest, ShortWritesAreCarriedOn) {
  FaultyOutputSystem faulty;
  faulty.setWriteChunkLimit(777);
  OutputFile file(faulty);
  ASSERT_TRUE(file.open(path("out.csv")).ok());
  const std::string text = largeOutput();
  writeInPieces(file, text);
  EXPECT_TRUE(file.finish().isWritten());
  EXPECT_EQ(dir.read("out.csv"), text);
}

TEST_F(OutputFileTest, ATakenTemporaryNameIsPassedOver) {
  FaultyOutputSystem faulty;
  // The same bits twice: the second try must not be the first name again.
  faulty.setRandomBits({42, 42, 43});
  {
    OutputFile first(faulty);
    ASSERT_TRUE(first.open(path("out.csv")).ok());
    OutputFile second(faulty);
    ASSERT_TRUE(second.open(path("out.csv")).ok());
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    // The first file takes one try, with 42. The second draws 42 again, finds the name taken and
    // succeeds with 43, which makes 1 + 2 = 3 calls.
    EXPECT_EQ(faulty.calls(OutputCall::CreateNewFile), 3);
    ASSERT_TRUE(first.write("first\n"));
    ASSERT_TRUE(second.write("second\n"));
    EXPECT_TRUE(first.finish().isWritten());
    // Each output has its own temporary, so their contents do not mix, and the one finished last
    // is the one that stays under the name.
    EXPECT_TRUE(second.finish().isWritten());
  }
  EXPECT_EQ(dir.read("out.csv"), "second\n");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.csv"});

  FaultyOutputSystem crowded;
  // With each creation reporting a taken name, the search ends after 100 tries and returns the
  // error instead of looping for ever.
  crowded.plan({OutputCall::CreateNewFile, EEXIST});
  OutputFile file(crowded);
  EXPECT_EQ(file.open(path("out.csv")).error, EEXIST);
  EXPECT_EQ(crowded.calls(OutputCall::CreateNewFile), 100);
  EXPECT_EQ(dir.read("out.csv"), "second\n");
}

}  // namespace
}  // namespace loctaly::scan
