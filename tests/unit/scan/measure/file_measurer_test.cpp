// Workers that compare each file they measure with the file before it of the same content key,
// and what the assembly in walk order makes of their comparisons, faults included.
#include "scan/measure/file_measurer.hpp"

#include "platform/posix_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "scan/measure/duplicate_files.hpp"
#include "scan/walk/walk.hpp"
#include "support/faultable_systems.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"
#include "textio/code_page.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace loctaly::scan {
namespace {

namespace fs = std::filesystem;
using testing::FaultyReadSystem;
using testing::FaultyTreeSystem;
using testing::TempDir;
using testing::TreeCall;
using testing::WorkingDirectory;
using testing::writeFile;

using Systems = testing::FaultableSystems;

// a.cbl, b.cbl and c.cbl hold the same bytes. After a.cbl is measured and told, a fault strikes
// when it is read again: the worker's comparisons of b.cbl and c.cbl with it fail and count as
// different, and c.cbl, told after b.cbl, is compared with b.cbl where the rows are told.
TEST(MeasureFile, AWorkersFailedComparisonCountsAsDifferent) {
  const std::string block(100000, 'x');  // more than one read of the comparison
  struct FaultCase {
    const char* name;
    std::function<void(Systems&)> fault;
  };
  const std::vector<FaultCase> cases = {
      {"a.cbl cannot be opened again",
       [](Systems& s) { s.tree.fail(TreeCall::OpenFile, "a.cbl", EACCES); }},
      {"a read of a.cbl fails midway", [](Systems& s) { s.reads.failAfter("a.cbl", 70000, EIO); }},
  };
  for (const FaultCase& row : cases) {
    SCOPED_TRACE(row.name);
    Systems systems;
    for (const char* name : {"a.cbl", "b.cbl", "c.cbl"}) {
      writeFile(systems.dir.path() / name, block);
    }
    DuplicateFiles duplicates(systems.tree, systems.reads);
    const std::vector<std::string> roots = {"."};
    FileMeasurer measurer(systems.reads, systems.tree, analysis::MeasureRules{}, roots, {});
    measurer.shareContents(duplicates.contents());
    Walker walker(systems.tree, WalkOptions{});
    std::vector<StepOutcome> outcomes;
    WalkItem item;
    std::vector<std::string> measured;
    std::vector<std::string> named;
    std::vector<std::string> comparedWith;
    const auto tell = [&](const StepOutcome& outcome) {
      measured.push_back(outcome.row.path);
      EXPECT_FALSE(outcome.compared.same);
      comparedWith.push_back(outcome.compared.with);
      named.push_back(duplicates.firstWithSameBytes(outcome.row.path, outcome.content,
                                                    outcome.sequence, outcome.compared));
    };
    for (std::uint64_t sequence = 0; walker.next(item); ++sequence) {
      item.sequence = sequence;
      StepOutcome outcome = measurer.take(item);
      if (outcome.kind == StepOutcome::Kind::Measured && sequence == 0) {
        // Told before the others are measured, so that their workers compare with it.
        tell(outcome);
        row.fault(systems);
      } else if (outcome.kind == StepOutcome::Kind::Measured) {
        outcomes.push_back(std::move(outcome));
      }
      item = WalkItem{};
    }
    for (const StepOutcome& outcome : outcomes) {
      tell(outcome);
    }
    EXPECT_EQ(measured, (std::vector<std::string>{"a.cbl", "b.cbl", "c.cbl"}));
    EXPECT_EQ(comparedWith, (std::vector<std::string>{"", "a.cbl", "a.cbl"}));
    EXPECT_EQ(named, (std::vector<std::string>{"", "", "b.cbl"}));
    EXPECT_EQ(duplicates.contents().inFlight(), 0U);
  }
}

// IBM037 bytes of `text`, a line end of `end` (none for fixed records) after each line.
std::string ibm037(const std::vector<std::string>& lines, char end) {
  const std::optional<textio::CodePage> page = textio::lookUpCodePage("IBM037").page;
  std::string bytes;
  for (const std::string& line : lines) {
    for (const char c : line) {
      for (unsigned byte = 0; byte < 256; ++byte) {
        if (page->decoded(static_cast<unsigned char>(byte)) == c) {
          bytes += static_cast<char>(byte);
          break;
        }
      }
    }
    if (end != 0) {
      bytes += end;
    }
  }
  return bytes;
}

// Each file is read as its opening shows: EBCDIC decoded in each record form with its names in
// UTF-8, ASCII as it is, and what is no text (or EBCDIC where only ASCII is read) not measured.
TEST(FileMeasurer, ReadsEachFileInTheEncodingItsBytesShow) {
  const std::vector<std::string> program = {"       PROGRAM-ID. CAF\xC9.", "      * NOTE",
                                            "       PROCEDURE DIVISION.", "           STOP RUN."};
  std::vector<std::string> padded;
  for (const std::string& line : program) {
    padded.push_back(line + std::string(30 - line.size(), ' '));
  }
  struct Row {
    const char* name;
    std::string bytes;
    bool ebcdicRead;  // an IBM037 page given, as under --encoding=auto
    std::string encoding;
    std::uint64_t lines;
    std::string programId;
    bool looksEbcdic;
  };
  const std::vector<Row> rows = {
      {"EBCDIC with NL ends", ibm037(program, '\x15'), true, "IBM037", 4, "CAF\xC3\x89", false},
      {"EBCDIC with LF ends", ibm037(program, '\x25'), true, "IBM037", 4, "CAF\xC3\x89", false},
      {"EBCDIC in fixed records of 30", ibm037(padded, 0), true, "IBM037", 4, "CAF\xC3\x89",
       false},
      {"ASCII read as it is", "       PROGRAM-ID. A.\n      * NOTE\n", true, "ascii", 2, "A",
       false},
      {"binary data", std::string(200, '\x01') + "PROGRAM-ID.", true, "binary", 0, "", false},
      {"EBCDIC where only ASCII is read", ibm037(program, '\x15'), false, "binary", 0, "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Systems systems;
    writeFile(systems.dir.path() / "p.cbl", row.bytes);
    FileReading reading;
    reading.recordLength = 30;
    if (row.ebcdicRead) {
      reading.page = textio::lookUpCodePage("IBM037").page;
      reading.pageName = "IBM037";
    }
    const std::vector<std::string> roots = {"."};
    FileMeasurer measurer(systems.reads, systems.tree, analysis::kCompilerRules, roots, {}, false,
                          true, reading);
    Walker walker(systems.tree, WalkOptions{});
    WalkItem item;
    ASSERT_TRUE(walker.next(item));
    const StepOutcome outcome = measurer.take(item);
    ASSERT_EQ(outcome.kind, StepOutcome::Kind::Measured);
    EXPECT_EQ(outcome.row.encoding, row.encoding);
    EXPECT_EQ(outcome.row.figures.lines, row.lines);
    EXPECT_EQ(outcome.row.programId, row.programId);
    EXPECT_EQ(outcome.looksEbcdic, row.looksEbcdic);
    EXPECT_EQ(outcome.row.figures.bytes, row.bytes.size());
  }
}

// Where the walk's listing showed the -o file under another inode number, the worker tells it
// by the file it opened.
TEST(FileMeasurer, TellsTheOutputFileByTheFileItOpened) {
  Systems systems;
  writeFile(systems.dir.path() / "a.cbl", "       PROCEDURE DIVISION.\n");
  writeFile(systems.dir.path() / "out.cbl", "OLD\n");
  struct stat status {};
  ASSERT_EQ(::stat((systems.dir.path() / "out.cbl").c_str(), &status), 0);
  const std::vector<std::string> roots = {"."};
  FileMeasurer measurer(systems.reads, systems.tree, analysis::kCompilerRules, roots, {});
  measurer.refuseOutput(FileIdentity{status.st_dev, status.st_ino});
  Walker walker(systems.tree, WalkOptions{});
  std::vector<std::string> seen;
  WalkItem item;
  while (walker.next(item)) {
    const StepOutcome outcome = measurer.take(item);
    if (outcome.kind == StepOutcome::Kind::Measured) {
      seen.push_back("measured " + outcome.row.path);
    } else if (outcome.kind == StepOutcome::Kind::OutputFile) {
      seen.push_back("output " + outcome.path);
    }
    item = WalkItem{};
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"measured a.cbl", "output out.cbl"}));
}

// A FIFO named as a PATH is read once to its end, past a 0x1A and without a digest asked for,
// so that its size is what it gave; it has no content key, as it cannot be read again.
TEST(FileMeasurer, ReadsAStreamOnceToItsEndWithoutAContentKey) {
  const std::string bytes = std::string("       PROCEDURE DIVISION.\n\x1a") + "after the end\n";
  for (const bool digest : {false, true}) {
    SCOPED_TRACE(digest ? "digest asked for" : "no digest");
    Systems systems;
    ASSERT_EQ(::mkfifo((systems.dir.path() / "in.fifo").c_str(), 0600), 0);
    std::thread writer([&] {
      const int fd = ::open((systems.dir.path() / "in.fifo").c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::close(fd);
    });
    const std::vector<std::string> roots = {"in.fifo"};
    FileMeasurer measurer(systems.reads, systems.tree, analysis::kCompilerRules, roots, {},
                          false, digest);
    WalkOptions options;
    options.paths = roots;
    Walker walker(systems.tree, options);
    WalkItem item;
    ASSERT_TRUE(walker.next(item));
    ASSERT_TRUE(item.stream);
    const StepOutcome outcome = measurer.take(item);
    writer.join();
    ASSERT_EQ(outcome.kind, StepOutcome::Kind::Measured);
    EXPECT_TRUE(outcome.stream);
    EXPECT_EQ(outcome.row.path, "in.fifo");
    EXPECT_EQ(outcome.row.figures.lines, 1U);
    EXPECT_EQ(outcome.row.figures.bytes, bytes.size());
    EXPECT_EQ(outcome.content.size, 0U);
  }
}

// Where copy statements are looked for, a file with code lines but no PROCEDURE DIVISION header
// and no PROGRAM-ID line is read again as procedure code; a program, a file of comments alone
// and any file when statements are not looked for are not.
TEST(FileMeasurer, ReadsACopybookAgainAsProcedureCode) {
  struct Row {
    const char* name;
    std::string bytes;
    bool collectCopies;
    ProcedureFigures expected;
  };
  const auto verb = [](std::string_view name) {
    return static_cast<std::uint8_t>(
        std::find(analysis::kVerbNames.begin(), analysis::kVerbNames.end(), name) -
        analysis::kVerbNames.begin());
  };
  const std::uint8_t kCopy = verb("COPY");
  const std::uint8_t kMove = verb("MOVE");
  const std::string paragraphs =
      "       PARA-1.\n"
      "           MOVE 1 TO A\n"
      "      * NOTE\n"
      "           COPY MORE.\n";
  const std::vector<Row> rows = {
      {"a copybook of paragraphs", paragraphs, true, {true, 2, 3, 1, {{kCopy, 1}, {kMove, 1}}}},
      {"not where statements are not looked for", paragraphs, false, {}},
      {"a program", "       PROGRAM-ID. P.\n           MOVE 1 TO A.\n", true, {}},
      {"comments alone", "      * NOTE\n", true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Systems systems;
    writeFile(systems.dir.path() / "x.cpy", row.bytes);
    const std::vector<std::string> roots = {"."};
    FileMeasurer measurer(systems.reads, systems.tree, analysis::kCompilerRules, roots, {},
                          row.collectCopies);
    Walker walker(systems.tree, WalkOptions{});
    WalkItem item;
    ASSERT_TRUE(walker.next(item));
    const StepOutcome outcome = measurer.take(item);
    ASSERT_EQ(outcome.kind, StepOutcome::Kind::Measured);
    EXPECT_EQ(outcome.asProcedure.measured, row.expected.measured);
    EXPECT_EQ(outcome.asProcedure.statements, row.expected.statements);
    EXPECT_EQ(outcome.asProcedure.code, row.expected.code);
    EXPECT_EQ(outcome.asProcedure.comment, row.expected.comment);
    EXPECT_EQ(outcome.asProcedure.verbs, row.expected.verbs);
    // The file's own figures are those of its first reading.
    EXPECT_EQ(outcome.row.figures.statements, 0U);
  }
}

}  // namespace
}  // namespace loctaly::scan
