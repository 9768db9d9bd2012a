// Opening a report whose name is a link: the name gets a new file, whatever it led to keeps its
// bytes, and a failure on the way leaves the link as it was and no temporary file behind.
#include "platform/posix_system.hpp"
#include "support/fake_system.hpp"
#include "support/temp_dir.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loctaly::textio {
namespace {

namespace fs = std::filesystem;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::TempDir;

// Unlike the "N\r\n" that writeOneRecord leaves behind, so a write that reached the linked file
// would show in its content.
constexpr std::string_view kNotes = "NOTES, NOT A REPORT\n";
constexpr std::string_view kSource = "       PROGRAM-ID. SEQ.\n";

// Returns a sorted copy, so two snapshots compare by name alone and the earlier one stays as it
// was while the system changes.
std::set<std::string> entriesOf(const FakeSystem& system) {
  return {system.entries().begin(), system.entries().end()};
}

/// Opens `name` for output, writes one record and closes it; the status of the open.
FileStatus writeOneRecord(platform::System& system, const std::string& name) {
  TextRecordFile report(system);
  report.name = name;
  const FileStatus opened = openOutput(report);
  // Both outcomes are checked with EXPECT, so the status gets back to the caller either way. A
  // refused open has to leave the mode Closed, and a successful one has to carry through to the
  // close.
  if (opened.isSuccess()) {
    EXPECT_EQ(report.mode, FileMode::Output);
    // The one-character record reaches the file as "N\r\n", the content the callers look for: its
    // padding is not written and CR LF ends it.
    EXPECT_EQ(writeRecord(report, Record(std::string_view("N"))), FileStatus::success());
    EXPECT_EQ(closeFile(report), FileStatus::success());
  } else {
    EXPECT_EQ(report.mode, FileMode::Closed);
  }
  return opened;
}

// One starting state for the fake system. setUp runs on a fresh system, report is the name then
// opened for output, and the last two fields say which file must survive with which bytes.
struct LinkRow {
  std::string_view name;
  std::string report;
  std::function<void(FakeSystem&)> setUp;
  std::string other;  // the file the link led to, or "" for none
  // Views kNotes or kSource, which outlive the rows. It is not looked at when `other` is empty.
  std::string_view otherBytes;
};

std::vector<LinkRow> linkRows() {
  return {
      {"link to a file in the same directory", "R.LTY",
       [](FakeSystem& s) {
         s.addFile("NOTES.TXT", std::string(kNotes));
         s.addSymbolicLink("R.LTY", "NOTES.TXT");
       },
       "NOTES.TXT", kNotes},
      {"link to a file in another directory", "SUB/R.LTY",
       [](FakeSystem& s) {
         s.addFile("NOTES.TXT", std::string(kNotes));
         s.addDirectory("SUB");
         s.addSymbolicLink("SUB/R.LTY", "../NOTES.TXT");
       },
       "NOTES.TXT", kNotes},
      {"link to a read-only file", "R.LTY",
       [](FakeSystem& s) {
         // A read-only report is refused with 21 when the name is the file itself, as the next
         // test shows. Through a link the open must succeed, since the target is never written.
         s.addFile("RO.TXT", std::string(kNotes), false);
         s.addSymbolicLink("R.LTY", "RO.TXT");
       },
       "RO.TXT", kNotes},
      {"link to a file that another process holds locked", "R.LTY",
       [](FakeSystem& s) {
         s.addFile("HELD.TXT", std::string(kNotes));
         // The lock is on the target and not on the new file that takes the name, so it must not
         // stop the open. Held on the report itself, such a lock gives 65.
         s.lockByOtherProcess("HELD.TXT", true);
         s.addSymbolicLink("R.LTY", "HELD.TXT");
       },
       "HELD.TXT", kNotes},
      {"link to a directory", "R.LTY",
       [](FakeSystem& s) {
         s.addDirectory("DIR");
         // A file inside the directory shows that the replacement acted on the link and left the
         // directory and its content alone.
         s.addFile("DIR/KEEP.TXT", std::string(kNotes));
         s.addSymbolicLink("R.LTY", "DIR");
       },
       "DIR/KEEP.TXT", kNotes},
      {"dangling link", "R.LTY", [](FakeSystem& s) { s.addSymbolicLink("R.LTY", "MISSING.TXT"); },
       "", ""},
      {"link loop", "R.LTY",
       [](FakeSystem& s) {
         // Each link names the other, so following them never reaches a file. There are no bytes
         // to compare, but the entries must still hold both names afterwards.
         s.addSymbolicLink("R.LTY", "LOOP.LTY");
         s.addSymbolicLink("LOOP.LTY", "R.LTY");
       },
       "", ""},
      {"second name of a source file", "R.LTY",
       [](FakeSystem& s) {
         s.addFile("SEQ.CBL", std::string(kSource));
         // Nothing about the name itself tells a hard link from an ordinary file; the link count
         // of 2 is the sign. Emptying this file in place would wipe SEQ.CBL as well.
         s.addHardLink("SEQ.CBL", "R.LTY");
       },
       "SEQ.CBL", kSource},
  };
}

TEST(OpenOutputThroughLinks, ReplacesTheNameAndKeepsWhatItLedTo) {
  for (const LinkRow& row : linkRows()) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    row.setUp(system);
    // Taken after setUp, so the report name is already in it. A replaced name leaves the set
    // equal, while a leftover temporary file or a created MISSING.TXT would be one entry too many.
    const std::set<std::string> before = entriesOf(system);

    ASSERT_EQ(writeOneRecord(system, row.report), FileStatus::success());
    EXPECT_FALSE(system.isSymbolicLink(row.report));
    // For the hard link row the count was 2 before the open. Replacing one name leaves two
    // separate files with one name each, which is why `other` is expected at 1 too.
    EXPECT_EQ(system.linkCount(row.report), 1U);
    EXPECT_EQ(system.content(row.report), "N\r\n");
    if (!row.other.empty()) {
      EXPECT_EQ(system.content(row.other), row.otherBytes);
      EXPECT_EQ(system.linkCount(row.other), 1U);
    }
    // Nothing created where a link pointed, and the temporary name gone with the rename.
    EXPECT_EQ(entriesOf(system), before);
    EXPECT_EQ(system.openDescriptors(), 0U);
    // Made in the report's own directory, so that the rename never crosses file systems, and
    // hidden from every search.
    const std::string directory = row.report.substr(0, row.report.rfind('/') + 1);
    // The log gives each open a letter and a path. Here 'n' marks the creation of a new file, as
    // against the 'w' of an open for writing.
    const auto created = std::find_if(system.openLog().begin(), system.openLog().end(),
                                      [](const std::string& open) { return open[0] == 'n'; });
    ASSERT_NE(created, system.openLog().end());
    // rfind with position 0 matches at the start alone, so this is a prefix test: "n:SUB/." for
    // the report in SUB. The last dot is the first character of the hidden name.
    EXPECT_EQ(created->rfind("n:" + directory + ".", 0), 0U) << *created;
  }
}

TEST(OpenOutputThroughLinks, KeepsTheRulesOfAnOrdinaryName) {
  struct Row {
    std::string_view name;
    std::function<void(FakeSystem&)> setUp;
    FileStatus status;
    // The whole log expected, not just a part of it, so a row with a single "w:" entry also states
    // that no temporary file was created.
    std::vector<std::string> opens;
  };
  const std::vector<Row> rows = {
      {"a read-only file is refused",
       [](FakeSystem& s) { s.addFile("R.LTY", "OLD\r\n", false); },
       FileStatus::systemError(21),
       {"w:R.LTY"}},
      {"a read-only file with a second name is refused",
       [](FakeSystem& s) {
         // The second name would call for a replacement, but the missing write permission is met
         // first. The refusal therefore leaves both names on the old file.
         s.addFile("R.LTY", "OLD\r\n", false);
         s.addHardLink("R.LTY", "OTHER.TXT");
       },
       FileStatus::systemError(21),
       {"w:R.LTY"}},
      // The lock is asked for before the names are counted, as for any existing report.
      {"a file with a second name that another process holds is in use",
       [](FakeSystem& s) {
         s.addFile("R.LTY", "OLD\r\n");
         s.addHardLink("R.LTY", "OTHER.TXT");
         s.lockByOtherProcess("R.LTY", true);
       },
       FileStatus::systemError(65),
       {"w:R.LTY"}},
      {"a file with one name is emptied in place",
       [](FakeSystem& s) { s.addFile("R.LTY", "OLD\r\n"); },
       FileStatus::success(),
       {"w:R.LTY"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    row.setUp(system);
    const std::set<std::string> before = entriesOf(system);
    // Either 1 or 2 depending on the row, so it is read before the open and compared afterwards
    // instead of being written into the rows.
    const std::uint64_t links = system.linkCount("R.LTY");
    EXPECT_EQ(writeOneRecord(system, "R.LTY"), row.status);
    EXPECT_EQ(system.content("R.LTY"), row.status.isSuccess() ? "N\r\n" : "OLD\r\n");
    EXPECT_EQ(system.linkCount("R.LTY"), links);
    EXPECT_EQ(system.openLog(), row.opens);
    EXPECT_EQ(entriesOf(system), before);
    EXPECT_EQ(system.openDescriptors(), 0U);
  }
}

/// Makes `name` a link just before the report's open, after the look at the name.
class LastMomentLink : public FakeSystem {
 public:
  // Runs once, at the first open for writing. While it is empty the class behaves as a plain
  // FakeSystem.
  std::function<void(FakeSystem&)> plant;

  platform::Result openForWriting(const std::string& path) override {
    if (plant) {
      // The exchange empties `plant` before the callable runs, so a later open for writing does
      // not try to add the same link again.
      std::exchange(plant, nullptr)(*this);
    }
    // The base does the real open after the link is in place, so it meets a name that was not
    // there when the caller looked.
    return FakeSystem::openForWriting(path);
  }
};

TEST(OpenOutputThroughLinks, ALinkThatAppearsAtTheLastMomentIsReplacedToo) {
  const std::vector<std::pair<std::string_view, std::function<void(FakeSystem&)>>> rows = {
      {"symbolic link", [](FakeSystem& s) { s.addSymbolicLink("R.LTY", "SEQ.CBL"); }},
      {"second name", [](FakeSystem& s) { s.addHardLink("SEQ.CBL", "R.LTY"); }},
  };
  for (const auto& [name, plant] : rows) {
    SCOPED_TRACE(name);
    LastMomentLink system;
    system.addFile("SEQ.CBL", std::string(kSource));
    // R.LTY does not exist yet, so the look at the name finds nothing to replace. The link has to
    // be noticed by the open itself or after it.
    system.plant = plant;
    ASSERT_EQ(writeOneRecord(system, "R.LTY"), FileStatus::success());
    EXPECT_EQ(system.content("R.LTY"), "N\r\n");
    EXPECT_EQ(system.content("SEQ.CBL"), kSource);
    // Spelled out instead of compared with an earlier snapshot, because R.LTY first appears during
    // the open.
    EXPECT_EQ(entriesOf(system), (std::set<std::string>{"R.LTY", "SEQ.CBL"}));
  }
}

TEST(OpenOutputThroughLinks, AFailedReplacementLeavesTheLinkAndNoTemporaryFile) {
  struct Row {
    std::string_view name;
    Fault fault;
    FileStatus status;
  };
  // The faults follow the steps of a replacement: create, lock, rename. When creation fails there
  // is nothing to remove, but after a failed lock or rename the temporary file exists and has to
  // go. A lock held by another gives 65, while a lock call that breaks with EIO gives 24.
  const std::vector<Row> rows = {
      {"the directory refuses a new file",
       {Call::CreateNewFile, EACCES},
       FileStatus::systemError(21)},
      {"no space for a new entry", {Call::CreateNewFile, ENOSPC}, FileStatus::systemError(7)},
      {"too many open files", {Call::CreateNewFile, EMFILE}, FileStatus::systemError(14)},
      {"every drawn name is taken", {Call::CreateNewFile, EEXIST}, FileStatus::systemError(24)},
      {"the new file is locked at once by another",
       {Call::Lock, EWOULDBLOCK},
       FileStatus::systemError(65)},
      {"the lock fails", {Call::Lock, EIO}, FileStatus::systemError(24)},
      {"the rename is refused", {Call::Rename, EACCES}, FileStatus::systemError(21)},
      {"a directory took the name", {Call::Rename, EISDIR}, FileStatus::systemError(21)},
      {"the rename fails", {Call::Rename, EIO}, FileStatus::systemError(24)},
      {"the file system is read-only", {Call::Rename, EROFS}, FileStatus::systemError(30)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.addFile("NOTES.TXT", std::string(kNotes));
    system.addSymbolicLink("R.LTY", "NOTES.TXT");
    system.plan(row.fault);
    const std::set<std::string> before = entriesOf(system);
    EXPECT_EQ(writeOneRecord(system, "R.LTY"), row.status);
    // The name alone would also be present after a replacement, so the entry must still be a link.
    EXPECT_TRUE(system.isSymbolicLink("R.LTY"));
    EXPECT_EQ(system.content("NOTES.TXT"), kNotes);
    EXPECT_EQ(entriesOf(system), before);
    EXPECT_EQ(system.openDescriptors(), 0U);
  }
}

TEST(OpenOutputThroughLinks, ReplacementGoesOnPastATakenNameAndWithoutLocks) {
  // Here the EEXIST hits one creation and the next drawn name succeeds, whereas the plain EEXIST
  // fault of the test above ends in 24. ENOLCK differs from the other lock errors: the replacement
  // goes on without a lock.
  const std::vector<std::pair<std::string_view, Fault>> rows = {
      {"first drawn name taken", {Call::CreateNewFile, EEXIST, "", 1, std::nullopt, true}},
      {"file system without locks", {Call::Lock, ENOLCK}},
  };
  for (const auto& [name, fault] : rows) {
    SCOPED_TRACE(name);
    FakeSystem system;
    system.addFile("NOTES.TXT", std::string(kNotes));
    system.addSymbolicLink("R.LTY", "NOTES.TXT");
    system.plan(fault);
    ASSERT_EQ(writeOneRecord(system, "R.LTY"), FileStatus::success());
    EXPECT_EQ(system.content("R.LTY"), "N\r\n");
    EXPECT_EQ(system.content("NOTES.TXT"), kNotes);
    EXPECT_EQ(entriesOf(system), (std::set<std::string>{"NOTES.TXT", "R.LTY"}));
  }
}

// The same cases on the real file system, where the flags of the open and the rename decide.
class PosixReportLinks : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    // Descends into SUB and DIR, so a temporary file left there is seen too. The iterator does not
    // follow links to directories by default, so R.LTY leading to DIR is listed once as a name and
    // its target is not walked twice.
    for (auto it = fs::recursive_directory_iterator(dir.path());
         it != fs::recursive_directory_iterator(); ++it) {
      names.insert(it->path().lexically_relative(dir.path()).string());
    }
    return names;
  }

  // Shared by the rows of a test, which is why the loop over them empties it first.
  TempDir dir;
  platform::PosixSystem system;
};

TEST_F(PosixReportLinks, ReplacesTheNameAndKeepsWhatItLedTo) {
  struct Row {
    std::string_view name;
    std::string report;
    std::function<void(const TempDir&)> setUp;
    std::string other;
  };
  const auto notes = [](const TempDir& d) { d.write("NOTES.TXT", std::string(kNotes)); };
  const std::vector<Row> rows = {
      {"link to a file in the same directory", "R.LTY",
       [&](const TempDir& d) {
         notes(d);
         // The link stores this text as it is, and it is resolved from the link's own directory,
         // not from the working directory of the test.
         fs::create_symlink("NOTES.TXT", d.path() / "R.LTY");
       },
       "NOTES.TXT"},
      {"link to a file in another directory", "SUB/R.LTY",
       [&](const TempDir& d) {
         notes(d);
         fs::create_directory(d.path() / "SUB");
         fs::create_symlink("../NOTES.TXT", d.path() / "SUB/R.LTY");
       },
       "NOTES.TXT"},
      {"link to a read-only file", "R.LTY",
       [&](const TempDir& d) {
         notes(d);
         // Clears the three write bits and keeps the read bits, so the content can still be read
         // back at the end.
         fs::permissions(d.path() / "NOTES.TXT",
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         fs::create_symlink("NOTES.TXT", d.path() / "R.LTY");
       },
       "NOTES.TXT"},
      {"link to a directory", "R.LTY",
       [&](const TempDir& d) {
         fs::create_directory(d.path() / "DIR");
         d.write("DIR/NOTES.TXT", std::string(kNotes));
         fs::create_symlink("DIR", d.path() / "R.LTY");
       },
       "DIR/NOTES.TXT"},
      {"dangling link", "R.LTY",
       [](const TempDir& d) { fs::create_symlink("MISSING.TXT", d.path() / "R.LTY"); }, ""},
      {"link loop", "R.LTY",
       [](const TempDir& d) {
         fs::create_symlink("LOOP.LTY", d.path() / "R.LTY");
         fs::create_symlink("R.LTY", d.path() / "LOOP.LTY");
       },
       ""},
      {"second name of a file", "R.LTY",
       [&](const TempDir& d) {
         notes(d);
         fs::create_hard_link(d.path() / "NOTES.TXT", d.path() / "R.LTY");
       },
       "NOTES.TXT"},
  };
  // The mask can be read only by setting it, so a value is set and the old one put back at once.
  // It belongs to the whole process, and files created later depend on it.
  const mode_t umask = ::umask(022);
  ::umask(umask);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // remove_all takes away a link itself and not what it leads to, so the dangling and looping
    // links of earlier rows are cleared as well.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      fs::remove_all(entry.path());
    }
    row.setUp(dir);
    const std::set<std::string> before = entries();

    // The steps of writeOneRecord are written out here because the lock has to be tried between
    // the open and the close.
    TextRecordFile report(system);
    report.name = path(row.report);
    ASSERT_EQ(openOutput(report), FileStatus::success());
    // Locked before it took the name: a run that finds its own report cannot open it.
    TextRecordFile reader(system);
    reader.name = path(row.report);
    // Both opens come from this one process, so the lock must conflict between two opens of a file
    // and not merely between processes.
    EXPECT_EQ(openInput(reader), FileStatus::systemError(65));
    ASSERT_EQ(writeRecord(report, Record(std::string_view("N"))), FileStatus::success());
    ASSERT_EQ(closeFile(report), FileStatus::success());

    struct stat status {};
    // lstat looks at the name without following it, so a link still in place would fail the
    // regular file check instead of passing for its target.
    ASSERT_EQ(::lstat(path(row.report).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_nlink, 1U);
    // The new file gets the permissions of an ordinary one: with a mask of 022 that is 0644. A
    // temporary file made with private permissions would keep them through the rename and fail
    // here.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~umask);
    EXPECT_EQ(dir.read(row.report), "N\r\n");
    if (!row.other.empty()) {
      EXPECT_EQ(dir.read(row.other), kNotes);
    }
    EXPECT_EQ(entries(), before);
  }
}

TEST_F(PosixReportLinks, ReadOnlyFileWithASecondNameIsRefused) {
  dir.write("R.LTY", "OLD REPORT\r\n");
  fs::create_hard_link(dir.path() / "R.LTY", dir.path() / "OTHER.TXT");
  // Without further options the given bits replace the old ones. They belong to the file and not
  // to the name, so OTHER.TXT becomes read-only too.
  fs::permissions(dir.path() / "R.LTY",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TextRecordFile report(system);
  report.name = path("R.LTY");
  EXPECT_EQ(openOutput(report), FileStatus::systemError(21));
  EXPECT_EQ(dir.read("R.LTY"), "OLD REPORT\r\n");
  // A count of 2 shows that the refused open did not replace the name; equal bytes alone would
  // not.
  EXPECT_EQ(fs::hard_link_count(dir.path() / "R.LTY"), 2U);
  EXPECT_EQ(entries(), (std::set<std::string>{"OTHER.TXT", "R.LTY"}));
}

TEST_F(PosixReportLinks, NeitherOpenForWritingGoesThroughADanglingLink) {
  fs::create_symlink("MISSING.TXT", dir.path() / "R.LTY");
  // Calls the system directly to pin the two errors. ELOOP is what an open that refuses to follow
  // links reports for a link, and EEXIST is what an exclusive creation reports for a name already
  // present, even a dangling link.
  EXPECT_EQ(system.openForWriting(path("R.LTY")).error, ELOOP);
  EXPECT_EQ(system.createNewFile(path("R.LTY")).error, EEXIST);
  // Had either call followed the link, it could have created the missing target.
  EXPECT_FALSE(fs::exists(dir.path() / "MISSING.TXT"));
}

}  // namespace
}  // namespace loctaly::textio
