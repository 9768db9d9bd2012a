// Duplicate files on real trees: which earlier file each one names, with the byte comparison
// faced with collisions, changes and faults put in through the platform seam.
#include "scan/measure/duplicate_files.hpp"

#include "platform/content_hash.hpp"
#include "platform/posix_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "scan/measure/text_normaliser.hpp"
#include "support/faultable_systems.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"
#include "support/temp_dir.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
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

std::size_t openDescriptorCount() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The real systems under a test's fault plan, working inside a fresh directory.
using Systems = testing::FaultableSystems;

// The key a file's content is measured as; `collide` gives every content one digest, as a
// collision of the digest would.
ContentKey keyOf(const std::string& content, bool collide) {
  ContentKey key{content.size(), platform::ContentHash::of(content.data(), content.size())};
  if (collide) {
    key.digest = platform::Digest{0x1234, 0x5678};
  }
  return key;
}

struct Step {
  std::string path;
  std::string duplicateOf;  // empty: the first of its content
};

struct DuplicateCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<Step> steps;
  bool collide = false;
  // Runs after the first step is taken, before the others.
  std::function<void(Systems&)> afterFirst;
};

TEST(DuplicateFiles, EachFileNamesTheFirstWithItsBytes) {
  const std::string block(100000, 'x');  // more than one read of the comparison
  const std::string lastDiffers = block.substr(0, block.size() - 1) + "y";
  const std::vector<DuplicateCase> cases = {
      {"identical files name the first; a third names the first too",
       {{"a.cbl", "SAME\n"}, {"sub/b.cbl", "SAME\n"}, {"sub/c.cbl", "SAME\n"}},
       {{"a.cbl", ""}, {"sub/b.cbl", "a.cbl"}, {"sub/c.cbl", "a.cbl"}},
       false,
       {}},
      {"files larger than a read, differing only in the last byte",
       {{"a.cbl", block}, {"b.cbl", lastDiffers}, {"c.cbl", block}, {"d.cbl", lastDiffers}},
       {{"a.cbl", ""}, {"b.cbl", ""}, {"c.cbl", "a.cbl"}, {"d.cbl", "b.cbl"}},
       false,
       {}},
      {"a digest collision: same size, different bytes, kept apart; each finds its own",
       {{"a.cbl", "AAAA"}, {"b.cbl", "BBBB"}, {"c.cbl", "BBBB"}, {"d.cbl", "AAAA"}},
       {{"a.cbl", ""}, {"b.cbl", ""}, {"c.cbl", "b.cbl"}, {"d.cbl", "a.cbl"}},
       true,
       {}},
      {"a digest collision of different sizes",
       {{"a.cbl", "AAAA"}, {"b.cbl", "AAAAA"}},
       {{"a.cbl", ""}, {"b.cbl", ""}},
       true,
       {}},
      {"empty files are all one content",
       {{"a.cpy", ""}, {"b/e.cpy", ""}, {"c.cpy", "X"}, {"d.cpy", ""}},
       {{"a.cpy", ""}, {"b/e.cpy", "a.cpy"}, {"c.cpy", ""}, {"d.cpy", "a.cpy"}},
       false,
       {}},
      {"two names of one file",
       {{"a.cbl", block}},
       {{"a.cbl", ""}, {"link.cbl", "a.cbl"}},
       false,
       [](Systems& s) { fs::create_hard_link(s.dir.path() / "a.cbl", s.dir.path() / "link.cbl"); }},
      {"the first file changes its bytes before the comparison",
       {{"a.cbl", "AAAA"}, {"b.cbl", "AAAA"}, {"c.cbl", "AAAA"}},
       {{"a.cbl", ""}, {"b.cbl", ""}, {"c.cbl", "b.cbl"}},
       false,
       [](Systems& s) { writeFile(s.dir.path() / "a.cbl", "AAAB"); }},
      {"the first file grows before the comparison",
       {{"a.cbl", "AAAA"}, {"b.cbl", "AAAA"}},
       {{"a.cbl", ""}, {"b.cbl", ""}},
       false,
       [](Systems& s) { writeFile(s.dir.path() / "a.cbl", "AAAAA"); }},
      {"the first file vanishes before the comparison",
       {{"a.cbl", "AAAA"}, {"b.cbl", "AAAA"}, {"c.cbl", "AAAA"}},
       {{"a.cbl", ""}, {"b.cbl", ""}, {"c.cbl", "b.cbl"}},
       false,
       [](Systems& s) { fs::remove(s.dir.path() / "a.cbl"); }},
      {"the first file cannot be opened again",
       {{"a.cbl", "AAAA"}, {"b.cbl", "AAAA"}},
       {{"a.cbl", ""}, {"b.cbl", ""}},
       false,
       [](Systems& s) { s.tree.fail(TreeCall::OpenFile, "a.cbl", EACCES); }},
      {"a read of the comparison fails midway",
       {{"a.cbl", block}, {"b.cbl", block}, {"c.cbl", block}},
       {{"a.cbl", ""}, {"b.cbl", ""}, {"c.cbl", "b.cbl"}},
       false,
       [](Systems& s) { s.reads.failAfter("a.cbl", 70000, EIO); }},
      {"a read of the new file fails at once",
       {{"a.cbl", "AAAA"}, {"b.cbl", "AAAA"}},
       {{"a.cbl", ""}, {"b.cbl", ""}},
       false,
       [](Systems& s) { s.reads.failAfter("b.cbl", 0, EIO); }},
  };
  for (const DuplicateCase& row : cases) {
    SCOPED_TRACE(row.name);
    Systems systems;
    for (const auto& [path, content] : row.files) {
      writeFile(systems.dir.path() / path, content);
    }
    const std::size_t descriptors = openDescriptorCount();
    DuplicateFiles duplicates(systems.tree, systems.reads);
    bool first = true;
    for (const Step& step : row.steps) {
      SCOPED_TRACE(step.path);
      // Each file is measured as it was made, whatever became of it later.
      std::string content = testing::readFileBytes(systems.dir.path() / step.path);
      if (first && row.afterFirst) {
        row.afterFirst(systems);
      }
      first = false;
      EXPECT_EQ(duplicates.firstWithSameBytes(step.path, keyOf(content, row.collide)),
                step.duplicateOf);
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
  }
}

// The key of a file's text in `form`, every text given one digest, as a collision would: only
// the comparison of the texts tells them apart.
ContentKey collidingTextKeyOf(const std::string& content, TextForm form) {
  TextNormaliser text(form);
  std::size_t at = 0;
  while (at < content.size()) {
    at += text.add(content.data() + at, content.size() - at);
    text.take(text.output().size());
  }
  text.finish();
  return ContentKey{text.size(), platform::Digest{0x1234, 0x5678},
                    form == TextForm::Fixed ? ContentForm::FixedText : ContentForm::WholeText};
}

// By text, files are compared line for line once normalised, read again in pieces larger
// than a read: bytes that differ in line ends, trailing spaces and the areas of the fixed
// layout do not keep them apart, a difference in the text does, and so does a failed read.
TEST(DuplicateFiles, ComparesTextsWhereTheKeyIsMadeOfText) {
  std::string program;
  std::string sameText;
  std::string otherText;
  for (int line = 0; line < 5000; ++line) {
    const std::string number = std::to_string(100000 + line);
    program += number + " MOVE A TO B." + std::string(54, ' ') + "PROGA\n";
    sameText += std::to_string(900000 - line) + " MOVE A TO B.   \r\n";
    otherText += number + (line == 4999 ? " MOVE A TO C.\n" : " MOVE A TO B.\n");
  }
  Systems systems;
  writeFile(systems.dir.path() / "a.cbl", program);
  writeFile(systems.dir.path() / "b.cbl", otherText);
  writeFile(systems.dir.path() / "c.cbl", sameText);
  writeFile(systems.dir.path() / "d.cbl", sameText);
  writeFile(systems.dir.path() / "e.cbl", "MOVE\n");
  writeFile(systems.dir.path() / "f.cbl", "MOVE\n");
  systems.reads.failAfter("d.cbl", 70000, EIO);
  DuplicateFiles duplicates(systems.tree, systems.reads);
  const auto firstOf = [&](const std::string& path, TextForm form) {
    return duplicates.firstWithSameBytes(
        path, collidingTextKeyOf(testing::readFileBytes(systems.dir.path() / path), form));
  };
  EXPECT_EQ(firstOf("a.cbl", TextForm::Fixed), "");
  EXPECT_EQ(firstOf("b.cbl", TextForm::Fixed), "");
  EXPECT_EQ(firstOf("c.cbl", TextForm::Fixed), "a.cbl");
  EXPECT_EQ(firstOf("d.cbl", TextForm::Fixed), "");
  // Whole lines keep the first columns: "MOVE" alone is no text of a.cbl's in that form.
  EXPECT_EQ(firstOf("e.cbl", TextForm::Whole), "");
  EXPECT_EQ(firstOf("f.cbl", TextForm::Whole), "e.cbl");
}

// Empty files need no comparison: nothing is opened for them.
TEST(DuplicateFiles, EmptyFilesAreNeverOpened) {
  Systems systems;
  DuplicateFiles duplicates(systems.tree, systems.reads);
  EXPECT_EQ(duplicates.firstWithSameBytes("gone.cbl", keyOf("", false)), "");
  EXPECT_EQ(duplicates.firstWithSameBytes("gone2.cbl", keyOf("", false)), "gone.cbl");
  EXPECT_TRUE(systems.tree.namesGiven(TreeCall::OpenFile).empty());
}

// A file past PATH_MAX is opened again one directory at a time: the chain "d/d/..." holds a.cbl
// at every level, all with the same bytes.
TEST(DuplicateFiles, ComparesFilesFarPastPathMax) {
  Systems systems;
  constexpr std::size_t kLevels = 3000;  // 6,000 bytes of "d/"
  testing::makeDeepChain(systems.dir.path(), "d", kLevels, "a.cbl", "");
  std::string deep;
  for (std::size_t level = 0; level < kLevels; ++level) {
    deep += "d/";
  }
  const std::string deepest = deep + "a.cbl";
  const std::string higher = deep.substr(0, deep.size() - 20) + "a.cbl";
  const std::size_t descriptors = openDescriptorCount();
  {
    DuplicateFiles duplicates(systems.tree, systems.reads);
    EXPECT_EQ(duplicates.firstWithSameBytes(higher, keyOf("a.cbl", false)), "");
    EXPECT_EQ(duplicates.firstWithSameBytes(deepest, keyOf("a.cbl", false)), higher);
    // Every level was opened on the way down, twice.
    EXPECT_GE(systems.tree.namesGiven(TreeCall::OpenDirectory).size(), 2 * (kLevels - 10));
  }
  EXPECT_EQ(openDescriptorCount(), descriptors);
  {
    // A level that cannot be entered makes the file unreadable: taken as different.
    systems.tree.fail(TreeCall::OpenDirectory, "d", EACCES);
    DuplicateFiles duplicates(systems.tree, systems.reads);
    EXPECT_EQ(duplicates.firstWithSameBytes(higher, keyOf("a.cbl", false)), "");
    EXPECT_EQ(duplicates.firstWithSameBytes(deepest, keyOf("a.cbl", false)), "");
  }
  EXPECT_EQ(openDescriptorCount(), descriptors);
  testing::flattenDeepChain(systems.dir.path(), "d");
}

// A worker's comparison is taken for the file it names and that file alone: taken, nothing is
// opened (a verdict that the bytes differ then stands against bytes that agree); about another
// file, or about none, the comparison is made again; failed, it counts as different.
TEST(DuplicateFiles, TakesAWorkersComparisonOnlyForTheFileItNames) {
  struct VerdictCase {
    const char* name;
    WorkerComparison compared;
    std::string duplicateOf;
    bool opened;
  };
  const std::vector<VerdictCase> cases = {
      {"the same bytes, as the worker found", {"a.cbl", true}, "a.cbl", false},
      {"different bytes, as the worker found, taken without a look", {"a.cbl", false}, "", false},
      {"about another file: compared again", {"other.cbl", false}, "a.cbl", true},
      {"no comparison made: compared again", {}, "a.cbl", true},
  };
  for (const VerdictCase& row : cases) {
    SCOPED_TRACE(row.name);
    Systems systems;
    writeFile(systems.dir.path() / "a.cbl", "SAME\n");
    writeFile(systems.dir.path() / "b.cbl", "SAME\n");
    const ContentKey key = keyOf("SAME\n", false);
    DuplicateFiles duplicates(systems.tree, systems.reads);
    EXPECT_EQ(duplicates.firstWithSameBytes("a.cbl", key, 0), "");
    EXPECT_EQ(duplicates.firstWithSameBytes("b.cbl", key, 1, row.compared), row.duplicateOf);
    EXPECT_EQ(systems.tree.namesGiven(TreeCall::OpenFile).empty(), !row.opened);
  }
}

// Under a digest collision the worker compares with the first file of the key only; the files
// after it are compared where the rows are told.
TEST(DuplicateFiles, ComparesItselfPastTheFileAWorkerComparedWith) {
  Systems systems;
  writeFile(systems.dir.path() / "a.cbl", "AAAA");
  writeFile(systems.dir.path() / "b.cbl", "BBBB");
  writeFile(systems.dir.path() / "c.cbl", "BBBB");
  DuplicateFiles duplicates(systems.tree, systems.reads);
  EXPECT_EQ(duplicates.firstWithSameBytes("a.cbl", keyOf("AAAA", true), 0), "");
  EXPECT_EQ(duplicates.firstWithSameBytes("b.cbl", keyOf("BBBB", true), 1, {"a.cbl", false}), "");
  EXPECT_EQ(duplicates.firstWithSameBytes("c.cbl", keyOf("BBBB", true), 2, {"a.cbl", false}),
            "b.cbl");
  EXPECT_EQ(systems.tree.namesGiven(TreeCall::OpenFile),
            (std::vector<std::string>{"b.cbl", "c.cbl"}));
}

// What a worker is given to compare with: the first told of its key, else the earliest in
// flight, which a file before it measured later takes over; a file told leaves the flight.
TEST(SharedContents, NamesTheEarliestFileKnownOfAKey) {
  const ContentKey same = keyOf("SAME\n", false);
  const ContentKey other = keyOf("OTHER\n", false);
  SharedContents contents;
  EXPECT_EQ(contents.earlierOf(same, 5, "e.cbl"), "");  // the first of its key: not kept
  EXPECT_EQ(contents.earlierOf(same, 7, "g.cbl"), "");
  EXPECT_EQ(contents.earlierOf(same, 3, "c.cbl"), "");  // measured after g.cbl, before it in walk
  EXPECT_EQ(contents.earlierOf(same, 9, "i.cbl"), "c.cbl");
  EXPECT_EQ(contents.earlierOf(other, 4, "d.cbl"), "");
  EXPECT_EQ(contents.inFlight(), 1U);
  contents.told(same, 3, "c.cbl", true);
  contents.told(other, 4, "d.cbl", true);
  contents.told(same, 5, "e.cbl", false);  // no longer the one kept: nothing to take out
  EXPECT_EQ(contents.inFlight(), 0U);
  EXPECT_EQ(contents.earlierOf(same, 11, "k.cbl"), "c.cbl");
  EXPECT_EQ(contents.earlierOf(other, 12, "l.cbl"), "d.cbl");
  EXPECT_EQ(contents.inFlight(), 0U);
  std::vector<std::string> told;
  contents.toldWithKey(same, told);
  EXPECT_EQ(told, std::vector<std::string>{"c.cbl"});
}

}  // namespace
}  // namespace loctaly::scan
