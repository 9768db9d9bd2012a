/*
 * Runs the text files of textio on real files through PosixSystem, each test in a temporary
 * directory of its own. What is checked here depends on the host: the bytes on disk, locks between
 * open files, permission bits, the umask and names that cannot be opened. A file object gets its
 * name first and is then opened, used and closed, each step giving a FileStatus. After a refused
 * open the tests look at the disk as well, because a refusal must not have changed or created
 * anything.
 */
#include "platform/posix_system.hpp"

#include "support/temp_dir.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace loctaly::platform {
namespace {

using testing::TempDir;
using textio::FileMode;
using textio::FileStatus;
using textio::Record;
using textio::TextRecordFile;

class PosixTextFiles : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }

  TempDir dir;
  PosixSystem system;
};

TEST_F(PosixTextFiles, WritesAndReadsBackRealFiles) {
  dir.write("R.LTY", std::string(500, 'o'));  // emptied by the open
  TextRecordFile report(system);
  report.name = path("R.LTY");
  ASSERT_EQ(textio::openOutput(report), FileStatus::success());
  // Looked at before the first write, to show that the open itself removes the 500 old bytes.
  EXPECT_EQ(dir.read("R.LTY"), "");
  ASSERT_EQ(textio::writeRecord(report, Record(std::string_view("LINE 1"))), FileStatus::success());
  ASSERT_EQ(textio::writeRecord(report, Record(std::string_view("A\fB"))), FileStatus::success());
  ASSERT_EQ(textio::writeRecord(report, Record()), FileStatus::success());
  ASSERT_EQ(textio::closeFile(report), FileStatus::success());
  // A form feed is stored with a zero byte in front of it. The length is given because the literal
  // would otherwise end at that byte: 8 for the first line, 6 for the second and 2 for the empty
  // one.
  EXPECT_EQ(dir.read("R.LTY"), std::string("LINE 1\r\nA\0\fB\r\n\r\n", 16));

  TextRecordFile source(system, 7);
  source.name = path("R.LTY");
  ASSERT_EQ(textio::openInput(source), FileStatus::success());
  Record record;
  EXPECT_EQ(textio::readRecord(source, record), FileStatus::success());
  EXPECT_EQ(record.trimmedRight(), "LINE 1");
  EXPECT_EQ(textio::readRecord(source, record), FileStatus::success());
  // Reading drops the zero byte again, so the record comes back as it was written.
  EXPECT_EQ(record.trimmedRight(), "A\fB");
  EXPECT_EQ(textio::readRecord(source, record), FileStatus::success());
  EXPECT_EQ(record.trimmedRight(), "");
  // The empty record before this was a success; the end of the file has a status of its own, so
  // the two cannot be mixed up.
  EXPECT_EQ(textio::readRecord(source, record), FileStatus::endOfFile());
  EXPECT_EQ(textio::closeFile(source), FileStatus::success());
}

TEST_F(PosixTextFiles, SharedAndExclusiveOpensConflict) {
  dir.write("AA.LTY", "KEEP\r\n");
  TextRecordFile reader(system);
  TextRecordFile writer(system);
  reader.name = path("AA.LTY");
  writer.name = path("AA.LTY");

  ASSERT_EQ(textio::openInput(reader), FileStatus::success());
  // Both files are open in the same process, so the lock has to belong to the open file. A lock
  // owned by the process would not hold back its own second open.
  EXPECT_EQ(textio::openOutput(writer), FileStatus::systemError(65));
  // The status is a 9 followed by the character whose code is the error number, and 65 is "A".
  EXPECT_EQ(writer.status.text(), "9A");
  EXPECT_EQ(writer.mode, FileMode::Closed);
  // The writer must get its lock before it empties the file, or the refused open would already
  // have destroyed the content.
  EXPECT_EQ(dir.read("AA.LTY"), "KEEP\r\n");
  ASSERT_EQ(textio::closeFile(reader), FileStatus::success());

  ASSERT_EQ(textio::openOutput(writer), FileStatus::success());
  EXPECT_EQ(textio::openInput(reader), FileStatus::systemError(65));
  EXPECT_EQ(reader.mode, FileMode::Closed);
  ASSERT_EQ(textio::closeFile(writer), FileStatus::success());
  // The same reader works again once the writer is closed, so closing gives up the lock and the
  // refusal left the reader usable.
  EXPECT_EQ(textio::openInput(reader), FileStatus::success());
  EXPECT_EQ(textio::closeFile(reader), FileStatus::success());
}

TEST_F(PosixTextFiles, TwoReadersShareAFile) {
  dir.write("S.CBL", "X\n");
  TextRecordFile first(system);
  TextRecordFile second(system);
  first.name = second.name = path("S.CBL");
  EXPECT_EQ(textio::openInput(first), FileStatus::success());
  EXPECT_EQ(textio::openInput(second), FileStatus::success());
  EXPECT_EQ(textio::closeFile(first), FileStatus::success());
  EXPECT_EQ(textio::closeFile(second), FileStatus::success());
}

TEST_F(PosixTextFiles, ReadOnlyReportIsRefusedEvenForTheSuperuser) {
  dir.write("RO.LTY", "OLD REPORT\r\n");
  // Takes the write bit from everyone. The system lets the superuser write all the same, so the
  // refusal has to come from a look at the permission bits.
  std::filesystem::permissions(dir.path() / "RO.LTY", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
  TextRecordFile report(system);
  report.name = path("RO.LTY");
  EXPECT_EQ(textio::openOutput(report), FileStatus::systemError(21));
  EXPECT_EQ(report.mode, FileMode::Closed);
  EXPECT_EQ(dir.read("RO.LTY"), "OLD REPORT\r\n");

  // A read-only source is read as usual.
  TextRecordFile source(system);
  source.name = path("RO.LTY");
  EXPECT_EQ(textio::openInput(source), FileStatus::success());
  EXPECT_EQ(textio::closeFile(source), FileStatus::success());
}

TEST_F(PosixTextFiles, NewReportUnderRestrictiveUmaskIsWritten) {
  // Removes the owner's write bit from new files, so a mode of 0666 would become 0400. A report
  // just created looks read-only, yet must not be refused as an old one would be.
  const mode_t previous = ::umask(0277);
  TextRecordFile report(system);
  report.name = path("NEW.LTY");
  // Results are collected first and checked after the umask is restored, because the umask applies
  // to the whole process and would affect later tests.
  const FileStatus opened = textio::openOutput(report);
  const FileStatus written = textio::writeRecord(report, Record(std::string_view("X")));
  const FileStatus closed = textio::closeFile(report);
  ::umask(previous);
  EXPECT_EQ(opened, FileStatus::success());
  EXPECT_EQ(written, FileStatus::success());
  EXPECT_EQ(closed, FileStatus::success());
  EXPECT_EQ(dir.read("NEW.LTY"), "X\r\n");
}

TEST_F(PosixTextFiles, NamesThatCannotBeOpened) {
  std::filesystem::create_directory(dir.path() / "SUB");
  dir.write("PLAIN", "");
  // One object goes through all the failures, so each refused open must leave it ready for the
  // next name.
  TextRecordFile file(system);

  file.name = path("SUB");
  EXPECT_EQ(textio::openOutput(file), FileStatus::systemError(21));
  EXPECT_EQ(textio::openInput(file), FileStatus::systemError(21));
  file.name = path("MISSING/R.LTY");
  EXPECT_EQ(textio::openOutput(file), FileStatus::systemError(9));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "MISSING"));
  file.name = path("PLAIN/R.LTY");
  // A plain file in the place of a directory gives the same error as a directory that is missing.
  EXPECT_EQ(textio::openOutput(file), FileStatus::systemError(9));
  file.name = path("NONE.CBL");
  // A missing source has a status of its own and is not a system error, unlike the missing
  // directory of a report.
  EXPECT_EQ(textio::openInput(file), FileStatus::notFound());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NONE.CBL"));
  // Longer than the 255 bytes that common file systems allow for one name.
  file.name = path(std::string(300, 'n'));
  EXPECT_EQ(textio::openOutput(file), FileStatus::systemError(4));
  EXPECT_EQ(file.mode, FileMode::Closed);
}

TEST_F(PosixTextFiles, FifoOpenedForInputIsRefusedWithoutWaiting) {
  const std::string fifo = path("PIPE.CBL");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TextRecordFile file(system);
  file.name = fifo;
  // A plain open for reading would wait here until some process opened the other end, and the test
  // would hang. A FIFO is refused with the same error as a directory.
  EXPECT_EQ(textio::openInput(file), FileStatus::systemError(21));
  EXPECT_EQ(file.mode, FileMode::Closed);
}

}  // namespace
}  // namespace loctaly::platform
