#include "scan/measure/copybook_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

// A measured file: its path, whether it is a program, and the copy statements it holds, each
// as "NAME" or "NAME OF LIBRARY".
struct FileSpec {
  std::string_view path;
  bool program;
  std::vector<std::string_view> copies;
};

constexpr bool P = true;   // a program
constexpr bool C = false;  // a copybook

Row rowOf(const FileSpec& spec, std::uint64_t lines) {
  Row row;
  row.kind = spec.program ? RowKind::Program : RowKind::Copybook;
  row.path = spec.path;
  row.figures.files = 1;
  row.figures.lines = lines;
  row.figures.code = lines / 2;
  row.figures.bytes = 80 * lines;
  std::uint64_t line = 0;
  for (const std::string_view copy : spec.copies) {
    const std::size_t of = copy.find(" OF ");
    row.copies.push_back(CopyReference{
        std::string(copy.substr(0, of)),
        of == std::string_view::npos ? std::string() : std::string(copy.substr(of + 4)), ++line});
  }
  return row;
}

// "status NAME[ OF LIBRARY] path-or-dash copied_by programs[ others,...]"
std::string describe(const CopybookRow& row) {
  std::string text = std::string(copybookStatusName(row.status)) + " " + row.name;
  if (!row.library.empty()) {
    text += " OF " + row.library;
  }
  text += " " + (row.path.empty() ? std::string("-") : row.path) + " " +
          std::to_string(row.figures.copiedBy) + " " + std::to_string(row.figures.programs);
  for (const std::string& other : row.others) {
    text += (&other == row.others.data() ? " " : ",") + other;
  }
  return text;
}

std::vector<CopybookRow> rowsOf(CopybookIndex& index) {
  index.resolve();
  std::vector<CopybookRow> rows;
  for (std::size_t row = 0; row < index.rowCount(); ++row) {
    rows.push_back(index.row(row));
    EXPECT_EQ(index.figures(row).copiedBy, rows.back().figures.copiedBy);
  }
  return rows;
}

std::vector<CopybookRow> resolveAll(const std::vector<FileSpec>& files) {
  CopybookIndex index;
  std::uint64_t lines = 10;
  for (const FileSpec& file : files) {
    index.add(rowOf(file, lines++));
  }
  return rowsOf(index);
}

struct ResolutionCase {
  const char* name;
  std::vector<FileSpec> files;  // in path order
  std::vector<std::string> rows;
};

TEST(CopybookIndex, ResolvesEachStatementAsTheRulesSay) {
  const std::vector<ResolutionCase> cases = {
      {"the same directory first; the others listed, in path order",
       {{"REC.cpy", C, {}}, {"a/P.cbl", P, {"REC"}}, {"a/REC.cpy", C, {}}, {"b/REC.cpy", C, {}}},
       {"unused REC REC.cpy 0 0", "found REC a/REC.cpy 1 1 REC.cpy,b/REC.cpy",
        "unused REC b/REC.cpy 0 0"}},
      {"the fewest steps up then down; a tie goes to the first in path order",
       {{"w/REC.cpy", C, {}},
        {"x/REC.cpy", C, {}},
        {"x/y/P.cbl", P, {"REC"}},
        {"x/y/z/REC.cpy", C, {}},
        {"x/y/z/q/REC.cpy", C, {}}},
       {"unused REC w/REC.cpy 0 0",
        "found REC x/REC.cpy 1 1 w/REC.cpy,x/y/z/REC.cpy,x/y/z/q/REC.cpy",
        "unused REC x/y/z/REC.cpy 0 0", "unused REC x/y/z/q/REC.cpy 0 0"}},
      {"each includer takes its own nearest",
       {{"a/P.cbl", P, {"REC"}},
        {"a/REC.cpy", C, {}},
        {"b/Q.cbl", P, {"REC"}},
        {"b/REC.cpy", C, {}}},
       {"found REC a/REC.cpy 1 1 b/REC.cpy", "found REC b/REC.cpy 1 1 a/REC.cpy"}},
      {"a library is a directory anywhere on the path, in any case; others do not count",
       {{"P.cbl", P, {"REC OF CopyLib"}},
        {"REC.cpy", C, {}},
        {"copylib/old/REC.cpy", C, {}},
        {"lib1/REC.cpy", C, {}}},
       {"unused REC REC.cpy 0 0", "found REC copylib/old/REC.cpy 1 1",
        "unused REC lib1/REC.cpy 0 0"}},
      {"a library that no candidate's path holds leaves the name missing, with its library",
       {{"P.cbl", P, {"REC OF nope", "REC"}}, {"REC.cpy", C, {}}},
       {"found REC REC.cpy 1 1", "missing REC OF NOPE - 1 1"}},
      {"missing names in the order first named, each once, any case",
       {{"P1.cbl", P, {"b", "A"}}, {"P2.cbl", P, {"a", "c"}}},
       {"missing B - 1 1", "missing A - 2 2", "missing C - 1 1"}},
      {"names ignore ASCII case on both sides",
       {{"P.cbl", P, {"rec", "Other"}}, {"cpy/Rec.CPY", C, {}}, {"cpy/OTHER.cpy", C, {}}},
       {"found REC cpy/Rec.CPY 1 1", "found OTHER cpy/OTHER.cpy 1 1"}},
      {"files without an extension, and names whose last '.' alone goes",
       {{"P", P, {"REC", "A.B", "LEAD"}},
        {"members/REC", C, {}},
        {"a.b.cpy", C, {}},
        {".lead", C, {}}},
       {"found REC members/REC 1 1", "found A.B a.b.cpy 1 1", "unused .LEAD .lead 0 0",
        "missing LEAD - 1 1"}},
      {"a name may give the file whole, its extension too, as a quoted name often does",
       {{"P.cbl", P, {"acctrec.cpy", "REC.CPY"}}, {"acctrec.cpy", C, {}}, {"cpy/Rec.cpy", C, {}}},
       {"found ACCTREC acctrec.cpy 1 1", "found REC cpy/Rec.cpy 1 1"}},
      {"nested copybooks: programs reach through them, each counted once",
       {{"P1.cbl", P, {"A"}},
        {"P2.cbl", P, {"A", "B"}},
        {"cpy/A.cpy", C, {"B"}},
        {"cpy/B.cpy", C, {"C", "GONE"}},
        {"cpy/C.cpy", C, {}}},
       {"found A cpy/A.cpy 2 2", "found B cpy/B.cpy 2 2", "found C cpy/C.cpy 1 2",
        "missing GONE - 1 2"}},
      {"unused: nothing copies it, or only copybooks that no program reaches",
       {{"P.cbl", P, {}}, {"U1.cpy", C, {"U2"}}, {"U2.cpy", C, {}}},
       {"unused U1 U1.cpy 0 0", "unused U2 U2.cpy 1 0"}},
      {"a copybook that copies itself: no loop, and it counts among its copiers",
       {{"P.cbl", P, {"S"}}, {"S.cpy", C, {"S"}}, {"T.cpy", C, {"T"}}},
       {"found S S.cpy 2 1", "unused T T.cpy 1 0"}},
      {"a cycle of copybooks ends",
       {{"P.cbl", P, {"A"}}, {"A.cpy", C, {"B"}}, {"B.cpy", C, {"A"}}},
       {"found A A.cpy 2 1", "found B B.cpy 1 1"}},
      {"a file takes itself only when no other file has the name",
       {{"P.cbl", P, {"P"}}, {"Q.cbl", P, {"Q"}}, {"cpy/P.cpy", C, {}}},
       {"found Q Q.cbl 1 1", "found P cpy/P.cpy 1 1"}},
      {"a file is no other candidate of its own statement",
       {{"P.cbl", P, {"P"}}, {"a/P.cpy", C, {}}, {"b/P.cpy", C, {}}},
       {"found P a/P.cpy 1 1 b/P.cpy", "unused P b/P.cpy 0 0"}},
      {"but it is one of another file's statement to the same choice",
       {{"P.cbl", P, {"P"}}, {"a/P.cpy", C, {}}, {"b/P.cpy", C, {}}, {"c/Q.cbl", P, {"P"}}},
       {"found P a/P.cpy 2 2 P.cbl,b/P.cpy", "unused P b/P.cpy 0 0"}},
      {"files of one directory choose alike, but for a file that has the name itself",
       {{"A.cbl", P, {"A"}}, {"B.cbl", P, {"A"}}, {"C.cbl", P, {"A"}}, {"c/A.cpy", C, {}}},
       {"found A c/A.cpy 3 3 A.cbl"}},
      {"a copybook before a program of the same name, however near",
       {{"X.cbl", P, {}}, {"Y.cbl", P, {"X"}}, {"far/away/X.cpy", C, {}}},
       {"found X far/away/X.cpy 1 1 X.cbl"}},
      {"a program some statement resolves to is a copybook row",
       {{"MAIN.cbl", P, {"SUB"}}, {"SUB.cbl", P, {"REC"}}, {"REC.cpy", C, {}}},
       {"found SUB SUB.cbl 1 1", "found REC REC.cpy 1 2"}},
      {"one file naming a copybook twice, or by two names of one file, copies it once",
       {{"P.cbl", P, {"REC", "rec", "REC OF CPY"}}, {"cpy/REC.cpy", C, {}}},
       {"found REC cpy/REC.cpy 1 1"}},
      {"no file, no row", {}, {}},
  };
  for (const ResolutionCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::vector<CopybookRow> rows = resolveAll(row.files);
    std::vector<std::string> described;
    for (const CopybookRow& copybook : rows) {
      described.push_back(describe(copybook));
      const CopybookFigures& figures = copybook.figures;
      EXPECT_EQ(figures.copybooks, 1U);
      EXPECT_EQ(figures.found, copybook.status == CopybookStatus::Found ? 1U : 0U);
      EXPECT_EQ(figures.missing, copybook.status == CopybookStatus::Missing ? 1U : 0U);
      EXPECT_EQ(figures.unused, copybook.status == CopybookStatus::Unused ? 1U : 0U);
      EXPECT_EQ(figures.ambiguous, copybook.others.empty() ? 0U : 1U);
    }
    EXPECT_EQ(described, row.rows);
  }
}

TEST(CopybookIndex, RowsCarryTheCopybookFilesOwnFigures) {
  CopybookIndex index;
  index.add(rowOf({"P.cbl", P, {"REC", "GONE"}}, 30));
  Row copybook = rowOf({"REC.cpy", C, {}}, 12);
  copybook.figures.comment = 2;
  copybook.figures.blank = 1;
  copybook.figures.statements = 4;
  index.add(copybook);
  EXPECT_EQ(index.files(), 2U);
  const std::vector<CopybookRow> rows = rowsOf(index);
  ASSERT_EQ(rows.size(), 2U);
  const CopybookFigures& found = rows[0].figures;
  EXPECT_EQ(found.lines, 12U);
  EXPECT_EQ(found.code, 6U);
  EXPECT_EQ(found.comment, 2U);
  EXPECT_EQ(found.blank, 1U);
  EXPECT_EQ(found.statements, 4U);
  EXPECT_EQ(found.bytes, 960U);
  const CopybookFigures& missing = rows[1].figures;
  EXPECT_EQ(missing.lines + missing.code + missing.comment + missing.bytes, 0U);
}

// Many programs in many directories, each copying a few of many copybooks kept in a library
// directory per group: a walk over every file for each statement would take minutes here.
TEST(CopybookIndex, ResolvesALargeTreeByName) {
  CopybookIndex index;
  constexpr int kGroups = 20;
  constexpr int kPerGroup = 1000;
  for (int group = 0; group < kGroups; ++group) {
    const std::string directory = "g" + std::to_string(group);
    for (int member = 0; member < kPerGroup; ++member) {
      Row row;
      row.kind = RowKind::Copybook;
      row.path = directory + "/copy/C" + std::to_string(member) + ".cpy";
      index.add(row);
    }
    for (int program = 0; program < kPerGroup; ++program) {
      Row row;
      row.kind = RowKind::Program;
      row.path = directory + "/src/P" + std::to_string(program) + ".cbl";
      for (int copy = 0; copy < 5; ++copy) {
        row.copies.push_back(
            CopyReference{"C" + std::to_string((program * 7 + copy) % kPerGroup), "", 1});
      }
      index.add(row);
    }
  }
  index.resolve();
  ASSERT_EQ(index.rowCount(), std::size_t{kGroups} * kPerGroup);
  // Every name is in every group: each program takes its own group's member, the other
  // groups' members are its others.
  const CopybookRow first = index.row(0);
  EXPECT_EQ(first.path, "g0/copy/C0.cpy");
  EXPECT_EQ(first.others.size(), std::size_t{kGroups} - 1);
  std::uint64_t copied = 0;
  for (std::size_t row = 0; row < index.rowCount(); ++row) {
    copied += index.figures(row).copiedBy;
    EXPECT_EQ(index.figures(row).copiedBy, index.figures(row).programs);
    EXPECT_EQ(index.figures(row).ambiguous, 1U);
  }
  EXPECT_EQ(copied, std::uint64_t{kGroups} * kPerGroup * 5);
}

}  // namespace
}  // namespace loctaly::scan
