/*
 * Checks how copy statements are matched to files, and what is counted for each copybook as a
 * result. Small trees are written as FileSpecs, turned into Rows by rowOf and libraryOf, and added
 * to a CopybookIndex in the order given; resolve then runs once, before any row is read. Most
 * expectations are one line of text per row, made by describe or copiersOf, so that a whole tree's
 * outcome can be compared at a glance. The later tests build their index directly, to pass
 * procedure figures, set a file's own counts or generate a large tree.
 */
#include "scan/measure/copybook_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

// A measured file: its path, whether it is a program, and the copy statements it holds, each
// as "NAME" or "NAME OF LIBRARY", after a '+' when it stands after a PROCEDURE DIVISION
// header. A path beginning "@lib/" (or "@lib2/") is a file of the first (second) copy path,
// whose root is "@lib" ("@lib2").
struct FileSpec {
  // These are views of string literals in the test tables, so they stay valid for the whole run; a
  // path built at run time would have to outlive its spec.
  std::string_view path;
  bool program;
  std::vector<std::string_view> copies;
};

constexpr bool P = true;   // a program
constexpr bool C = false;  // a copybook

// Derives the figures from the one number passed in, so a test can tell where a value came from:
// 12 lines give 6 of code and 960 bytes. The root stays empty here; libraryOf fills it in for
// files of a copy path.
Row rowOf(const FileSpec& spec, std::uint64_t lines) {
  Row row;
  row.kind = spec.program ? RowKind::Program : RowKind::Copybook;
  row.path = spec.path;
  row.figures.files = 1;
  row.figures.lines = lines;
  row.figures.code = lines / 2;
  row.figures.bytes = 80 * lines;
  // Statements are numbered from 1 in the order listed, as if each stood on its own line.
  std::uint64_t line = 0;
  for (std::string_view copy : spec.copies) {
    const bool procedure = copy.starts_with('+');
    // The mark has to go before the name is cut out, or "+PARAS" would be looked up with its '+'.
    copy.remove_prefix(procedure ? 1 : 0);
    const std::size_t of = copy.find(" OF ");
    // "REC OF CopyLib" splits at 3 into "REC" and, four characters on, "CopyLib". Without " OF "
    // the first substr takes the whole name, but npos + 4 wraps round to 3, so the library needs
    // its own test: "ACCT" would otherwise get the library "T", and a name shorter than three
    // characters would throw.
    row.copies.push_back(CopyReference{
        std::string(copy.substr(0, of)),
        of == std::string_view::npos ? std::string() : std::string(copy.substr(of + 4)), ++line,
        procedure});
  }
  return row;
}

// The copy path a spec's file is in (0 for none), its row's root set.
std::uint32_t libraryOf(const FileSpec& spec, Row& row) {
  // The trailing slash is part of the match, which keeps "@lib2/A.cpy" from being taken for a file
  // of "@lib".
  for (const auto& [root, library] :
       {std::pair<std::string_view, std::uint32_t>{"@lib/", 1}, {"@lib2/", 2}}) {
    if (spec.path.starts_with(root)) {
      // Drops the slash again, so the root is "@lib". The path keeps its prefix, and a file
      // outside the copy paths leaves the row untouched.
      row.root = std::string(root.substr(0, root.size() - 1));
      return library;
    }
  }
  return 0;
}

// "status NAME[ OF LIBRARY] path-or-dash copied_by programs[ others,...][ (note)]"
std::string describe(const CopybookRow& row) {
  // Builds the text that the case tables are compared with, so a change of format here means
  // changing every expected row.
  std::string text = std::string(copybookStatusName(row.status)) + " " + row.name;
  if (!row.library.empty()) {
    text += " OF " + row.library;
  }
  // The direct copiers come first, then the programs that reach the copybook by any route. The two
  // can differ either way: "1 2" is one copier reached by two programs, "2 1" a copybook that also
  // copies itself.
  text += " " + (row.path.empty() ? std::string("-") : row.path) + " " +
          std::to_string(row.figures.copiedBy) + " " + std::to_string(row.figures.programs);
  for (const std::string& other : row.others) {
    // The loop goes by reference, so an element's address tells whether it is the first: a space
    // sets the list off from the counts, and commas join the rest.
    text += (&other == row.others.data() ? " " : ",") + other;
  }
  if (!row.note.empty()) {
    text += " (" + row.note + ")";
  }
  return text;
}

std::vector<CopybookRow> rowsOf(CopybookIndex& index) {
  // Rows exist once the statements are resolved, so this must come after the last add and before
  // rowCount.
  index.resolve();
  std::vector<CopybookRow> rows;
  for (std::size_t row = 0; row < index.rowCount(); ++row) {
    rows.push_back(index.row(row));
    // The figures can be read without building the full row; both ways must agree.
    EXPECT_EQ(index.figures(row).copiedBy, rows.back().figures.copiedBy);
  }
  return rows;
}

// Runs one small tree from start to finish. Files are added in the order of the list, which has to
// be path order because ties go to the first in that order.
std::vector<CopybookRow> resolveAll(const std::vector<FileSpec>& files,
                                    CopyRules rules = CopyRules{}) {
  CopybookIndex index(std::move(rules));
  // Line counts rise by one per file, so no two files of a tree have the same figures.
  std::uint64_t lines = 10;
  for (const FileSpec& file : files) {
    Row row = rowOf(file, lines++);
    // Must run before add, since it also sets the row's root.
    const std::uint32_t library = libraryOf(file, row);
    index.add(row, {}, ProcedureFigures{}, library);
  }
  return rowsOf(index);
}

struct ResolutionCase {
  const char* name;
  std::vector<FileSpec> files;  // in path order, the copy paths' after the PATHs'
  // Expected describe texts in row order: copybooks with a file first, as they were added, then
  // names without a file in the order they were first named.
  std::vector<std::string> rows;
};

// Checks the described rows and also the counters of each one. A mismatch does not stop the loop,
// so one run reports every failing case under its name.
void expectRows(const std::vector<ResolutionCase>& cases, const CopyRules& rules = CopyRules{}) {
  for (const ResolutionCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::vector<CopybookRow> rows = resolveAll(row.files, rules);
    std::vector<std::string> described;
    for (const CopybookRow& copybook : rows) {
      described.push_back(describe(copybook));
      const CopybookFigures& figures = copybook.figures;
      // A row counts itself as one copybook and sets exactly one of the four status counters,
      // which lets a sum over rows give the number in each state.
      EXPECT_EQ(figures.copybooks, 1U);
      EXPECT_EQ(figures.found, copybook.status == CopybookStatus::Found ? 1U : 0U);
      EXPECT_EQ(figures.missing, copybook.status == CopybookStatus::Missing ? 1U : 0U);
      EXPECT_EQ(figures.unused, copybook.status == CopybookStatus::Unused ? 1U : 0U);
      EXPECT_EQ(figures.system, copybook.status == CopybookStatus::System ? 1U : 0U);
      // Ambiguity is separate from the status and counts the row once, however many other
      // candidates it lists.
      EXPECT_EQ(figures.ambiguous, copybook.others.empty() ? 0U : 1U);
    }
    EXPECT_EQ(described, row.rows);
  }
}

// Each case is resolved in an index of its own, so nothing carries over between them. They move
// from nearness and extensions through libraries, relative names and copy paths to nested copies,
// cycles and the choice between copybooks and programs.
TEST(CopybookIndex, ResolvesEachStatementAsTheRulesSay) {
  // Two cases worked through. From a/p, a/d/REC.cpy is one step up and one down, 2 in all, while
  // a/b/c/REC.cpy is one up and two down, 3, so the first wins. In the nested case B.cpy is copied
  // directly by P2.cbl and A.cpy, giving 2, and is reached by P1.cbl through A.cpy and by P2.cbl,
  // giving 2 again; C.cpy has B.cpy as its one copier but is reached by both programs, hence "1
  // 2".
  const std::vector<ResolutionCase> cases = {
      {"the same directory first, which decides: no tie",
       {{"REC.cpy", C, {}}, {"a/P.cbl", P, {"REC"}}, {"a/REC.cpy", C, {}}, {"b/REC.cpy", C, {}}},
       {"unused REC REC.cpy 0 0", "found REC a/REC.cpy 1 1", "unused REC b/REC.cpy 0 0"}},
      {"then a directory above, the nearer first, before any other directory",
       {{"REC.cpy", C, {}},
        {"x/REC.cpy", C, {}},
        {"x/y/P.cbl", P, {"REC"}},
        {"x/y/z/REC.cpy", C, {}}},
       {"unused REC REC.cpy 0 0", "found REC x/REC.cpy 1 1", "unused REC x/y/z/REC.cpy 0 0"}},
      {"then the fewest steps up and then down",
       {{"a/b/c/REC.cpy", C, {}}, {"a/d/REC.cpy", C, {}}, {"a/p/P.cbl", P, {"REC"}}},
       {"unused REC a/b/c/REC.cpy 0 0", "found REC a/d/REC.cpy 1 1"}},
      {"a tie at every rule: the first in path order, the others listed",
       {{"lib1/REC.cpy", C, {}}, {"lib2/REC.cpy", C, {}}, {"src/P.cbl", P, {"REC"}}},
       {"found REC lib1/REC.cpy 1 1 lib2/REC.cpy", "unused REC lib2/REC.cpy 0 0"}},
      {"names differing only in case in one directory tie",
       {{"P.cbl", P, {"REC"}}, {"REC.cpy", C, {}}, {"rec.cpy", C, {}}},
       {"found REC REC.cpy 1 1 rec.cpy", "unused REC rec.cpy 0 0"}},
      {"each includer takes its own nearest",
       {{"a/P.cbl", P, {"REC"}},
        {"a/REC.cpy", C, {}},
        {"b/Q.cbl", P, {"REC"}},
        {"b/REC.cpy", C, {}}},
       {"found REC a/REC.cpy 1 1", "found REC b/REC.cpy 1 1"}},
      {"in one place, the name as written, then the extensions in order",
       {{"P.cbl", P, {"REC", "ACCT"}},
        {"ACCT", C, {}},
        {"ACCT.cpy", C, {}},
        {"REC.cbl", C, {}},
        {"REC.cpy", C, {}}},
       {"found ACCT ACCT 1 1", "unused ACCT ACCT.cpy 0 0", "unused REC REC.cbl 0 0",
        "found REC REC.cpy 1 1"}},
      {"but a nearer place before an earlier extension",
       {{"P.cbl", P, {"REC"}}, {"REC.cob", C, {}}, {"lib/REC.cpy", C, {}}},
       {"found REC REC.cob 1 1", "unused REC lib/REC.cpy 0 0"}},
      {"an extension not tried is no candidate",
       {{"P.cbl", P, {"REC"}}, {"REC.txt", C, {}}},
       {"unused REC REC.txt 0 0", "missing REC - 1 1"}},
      {"a library is a directory anywhere on the path, in any case; others do not count",
       {{"P.cbl", P, {"REC OF CopyLib"}},
        {"REC.cpy", C, {}},
        {"copylib/old/REC.cpy", C, {}},
        {"lib1/REC.cpy", C, {}}},
       {"unused REC REC.cpy 0 0", "found REC copylib/old/REC.cpy 1 1",
        "unused REC lib1/REC.cpy 0 0"}},
      {"a library that names a directory without the name leaves it missing, with its library",
       {{"P.cbl", P, {"REC OF lib", "REC"}}, {"REC.cpy", C, {}}, {"lib/OTHER.cpy", C, {}}},
       {"found REC REC.cpy 1 1", "unused OTHER lib/OTHER.cpy 0 0", "missing REC OF LIB - 1 1"}},
      {"a library that names no directory falls back to the name alone, and says so",
       {{"src/P.cbl", P, {"ALTLB OF XXXXX047"}}, {"src/ALTLB.CPY", C, {}}},
       {"found ALTLB src/ALTLB.CPY 1 1 (library XXXXX047 not found, name used)"}},
      {"a relative name from the file's directory",
       {{"src/P.cbl", P, {"copy_files/z-constants.cpy"}},
        {"copy_files/z-constants.cpy", C, {}},
        {"src/copy_files/z-constants.cpy", C, {}}},
       {"unused Z-CONSTANTS copy_files/z-constants.cpy 0 0",
        "found Z-CONSTANTS src/copy_files/z-constants.cpy 1 1"}},
      {"a relative name from a directory above, where not beside the file",
       {{"app/src/P.cbl", P, {"sub/I.cpy"}}, {"app/sub/I.cpy", C, {}}},
       {"found I app/sub/I.cpy 1 1"}},
      {"a relative name is never looked for elsewhere, nor by its last part alone",
       {{"src/P.cbl", P, {"sub/I"}}, {"other/sub/I.cpy", C, {}}, {"src/I.cpy", C, {}}},
       {"unused I other/sub/I.cpy 0 0", "unused I src/I.cpy 0 0", "missing SUB/I - 1 1"}},
      {"a library that is a relative path, with '..'",
       {{"app/src/P.cbl", P, {"X OF ../COPYBOOKS"}},
        {"app/COPYBOOKS/X.cpy", C, {}},
        {"app/src/COPYBOOKS/X.cpy", C, {}}},
       {"found X app/COPYBOOKS/X.cpy 1 1", "unused X app/src/COPYBOOKS/X.cpy 0 0"}},
      {"a copy path after the tree; its files have rows only where copied",
       {{"P.cbl", P, {"REC", "OTHER"}},
        {"cpy/REC.cpy", C, {}},
        {"@lib/OTHER.cpy", C, {}},
        {"@lib/REC.cpy", C, {}},
        {"@lib/UNUSED.cpy", C, {}}},
       {"found REC cpy/REC.cpy 1 1", "found OTHER @lib/OTHER.cpy 1 1"}},
      {"copy paths in order, a file nearer each one's root first",
       {{"P.cbl", P, {"A", "B"}},
        {"@lib/deep/B.cpy", C, {}},
        {"@lib2/A.cpy", C, {}},
        {"@lib2/B.cpy", C, {}},
        {"@lib/deep/er/A.cpy", C, {}}},
       {"found B @lib/deep/B.cpy 1 1", "found A @lib/deep/er/A.cpy 1 1"}},
      {"a relative name from a copy path's root; a copy path's files copy too",
       {{"src/P.cbl", P, {"sub/I"}}, {"@lib/sub/I.cpy", C, {"J"}}, {"@lib/sub/J.cpy", C, {}}},
       {"found I @lib/sub/I.cpy 1 1", "found J @lib/sub/J.cpy 1 1"}},
      {"a library named as a copy path's root",
       {{"P.cbl", P, {"X OF @LIB"}}, {"X.cpy", C, {}}, {"@lib/X.cpy", C, {}}},
       {"unused X X.cpy 0 0", "found X @lib/X.cpy 1 1"}},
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
      {"files of one directory choose alike, but for a file that has the name itself",
       {{"A.cbl", P, {"A"}}, {"B.cbl", P, {"A"}}, {"C.cbl", P, {"A"}}, {"c/A.cpy", C, {}}},
       {"found A c/A.cpy 3 3"}},
      {"a copybook before a program of the same name, however near",
       {{"X.cbl", P, {}}, {"Y.cbl", P, {"X"}}, {"far/away/X.cpy", C, {}}},
       {"found X far/away/X.cpy 1 1"}},
      {"a program some statement resolves to is a copybook row",
       {{"MAIN.cbl", P, {"SUB"}}, {"SUB.cbl", P, {"REC"}}, {"REC.cpy", C, {}}},
       {"found SUB SUB.cbl 1 1", "found REC REC.cpy 1 2"}},
      {"one file naming a copybook twice, or by two names of one file, copies it once",
       {{"P.cbl", P, {"REC", "rec", "REC OF CPY"}}, {"cpy/REC.cpy", C, {}}},
       {"found REC cpy/REC.cpy 1 1"}},
      {"no file, no row", {}, {}},
  };
  expectRows(cases);
}

TEST(CopybookIndex, TakesTheExtensionsAndSystemCopybooksItIsGiven) {
  // Extensions come first and are tried in this order; the second list holds patterns for system
  // names, matched in any case. '*' lets "my*" take MyLib, while '?' stands for one character, so
  // "SITE?" takes SITE1 but not SITE12.
  const CopyRules rules{{"inc", "cpy"}, {"my*", "SITE?"}};
  // The system status is a fallback: a DFHAID file in the tree is used before it. For a system
  // name with no file, a library changes nothing, whether it names an existing directory (LIB) or
  // none (NOWHERE), where an ordinary name would be missing.
  expectRows(
      {
          {"the extensions given, in their order",
           {{"P.cbl", P, {"REC"}}, {"REC.cbl", C, {}}, {"REC.cpy", C, {}}, {"REC.inc", C, {}}},
           {"unused REC REC.cbl 0 0", "unused REC REC.cpy 0 0", "found REC REC.inc 1 1"}},
          {"built-in system copybooks and those asked for; missing ones stay missing",
           {{"P.cbl", P, {"DFHAID", "dfhbmsca", "CMQV", "CEEIGZCT", "MyLib", "SITE1", "SITE12",
                          "GONE"}}},
           {"system DFHAID - 1 1", "system DFHBMSCA - 1 1", "system CMQV - 1 1",
            "system CEEIGZCT - 1 1", "system MYLIB - 1 1", "system SITE1 - 1 1",
            "missing SITE12 - 1 1", "missing GONE - 1 1"}},
          {"a system copybook the tree holds is found; its library decides nothing",
           {{"P.cbl", P, {"DFHAID", "DFHEIBLK OF NOWHERE", "CMQMDV OF LIB"}},
            {"cpy/DFHAID.cpy", C, {}},
            {"lib/X.cpy", C, {}}},
           {"found DFHAID cpy/DFHAID.cpy 1 1", "unused X lib/X.cpy 0 0",
            "system DFHEIBLK OF NOWHERE - 1 1", "system CMQMDV OF LIB - 1 1"}},
      },
      rules);
}

// "path: copier,copier" for each row.
std::vector<std::string> copiersOf(const std::vector<CopybookRow>& rows) {
  // Turns each row into its copiers alone. A row with no file is labelled by its name, and a
  // copybook that nothing copies ends at the colon.
  std::vector<std::string> listed;
  for (const CopybookRow& row : rows) {
    std::string text = (row.path.empty() ? row.name : row.path) + ":";
    for (const std::string& copier : row.copiers) {
      text += (&copier == row.copiers.data() ? " " : ",") + copier;
    }
    listed.push_back(text);
  }
  return listed;
}

TEST(CopybookIndex, ListsTheFilesThatCopyEachCopybookDirectlyOrNot) {
  // The list of copiers follows nested copies, unlike the copied_by count, and leaves out the
  // copybook itself: A.cpy copies itself, yet just P1.cbl is listed for it. B.cpy and C.cpy copy
  // each other, so each appears in the other's list but not in its own.
  const std::vector<CopybookRow> rows = resolveAll({
      {"P1.cbl", P, {"A", "GONE"}},
      {"P2.cbl", P, {"B"}},
      {"cpy/A.cpy", C, {"B", "A"}},
      {"cpy/B.cpy", C, {"C", "GONE"}},
      {"cpy/C.cpy", C, {"B"}},
      {"cpy/U.cpy", C, {}},
  });
  // Through nested copybooks, a cycle and a self-copy, each file once and in path order; a
  // missing name lists the files that name it and those that reach them.
  EXPECT_EQ(copiersOf(rows), (std::vector<std::string>{
                                 "cpy/A.cpy: P1.cbl",
                                 "cpy/B.cpy: P1.cbl,P2.cbl,cpy/A.cpy,cpy/C.cpy",
                                 "cpy/C.cpy: P1.cbl,P2.cbl,cpy/A.cpy,cpy/B.cpy",
                                 "cpy/U.cpy:",
                                 "GONE: P1.cbl,P2.cbl,cpy/A.cpy,cpy/B.cpy,cpy/C.cpy",
                             }));
}

// Procedure figures are handed in along with each copybook, but they count only if some statement
// brings the copybook into procedure code, directly or through another copybook.
TEST(CopybookIndex, ACopybookCopiedAfterAProcedureDivisionHeaderCountsAsProcedureCode) {
  CopybookIndex index;
  index.add(rowOf({"P.cbl", P, {"DATA", "+PARAS"}}, 40));
  // Q.cbl names PARAS without the mark. That must not undo the one statement in P.cbl that does
  // stand after a header; a single such statement is enough.
  index.add(rowOf({"Q.cbl", P, {"PARAS", "DATA"}}, 40));
  // Gives a verb's index in kVerbNames, which is also its place in the verbs figures. A name that
  // is not in the table would give the index one past the end, so the names used below must be
  // spelled as they are there.
  const auto verb = [](std::string_view name) {
    return static_cast<std::uint8_t>(
        std::find(kVerbNames.begin(), kVerbNames.end(), name) - kVerbNames.begin());
  };
  // Nonzero on purpose: DATA is copied by both programs but not after a header, so none of these
  // numbers may reach its row or the totals.
  const ProcedureFigures asProcedure{true, 7, 9, 2, {{verb("MOVE"), 7}}};
  index.add(rowOf({"cpy/DATA.cpy", C, {}}, 12), {}, asProcedure);
  index.add(rowOf({"cpy/MORE.cpy", C, {}}, 6), {}, ProcedureFigures{true, 3, 5, 1, {{verb("DISPLAY"), 3}}});
  // Nested in a procedure copybook, so procedure code too, though its statement is not after a
  // header of its own file.
  index.add(rowOf({"cpy/PARAS.cpy", C, {"MORE"}}, 11), {}, ProcedureFigures{true, 4, 10, 1, {{verb("MOVE"), 3}, {verb("PERFORM"), 1}}});
  const std::vector<CopybookRow> rows = rowsOf(index);
  // Asserted, not just expected, because the checks below index rows 0 to 2.
  ASSERT_EQ(rows.size(), 3U);
  CopybookFigures totals;
  // Adds up the rows the way a total line would, to show that figures left out of a row stay out
  // of the sum as well.
  for (const CopybookRow& row : rows) {
    totals.add(row.figures);
  }
  EXPECT_EQ(rows[0].path, "cpy/DATA.cpy");
  EXPECT_EQ(rows[0].figures.procedure, 0U);
  EXPECT_EQ(rows[0].figures.statements, 0U);
  EXPECT_EQ(rows[0].figures.procedureCode, 0U);
  EXPECT_EQ(rows[0].figures.verbs[verb("MOVE")], 0U);
  EXPECT_EQ(rows[1].path, "cpy/MORE.cpy");
  // MORE is marked through PARAS, the copybook that copies it.
  EXPECT_EQ(rows[1].figures.procedure, 1U);
  EXPECT_EQ(rows[1].figures.statements, 3U);
  EXPECT_EQ(rows[2].path, "cpy/PARAS.cpy");
  EXPECT_EQ(rows[2].figures.procedure, 1U);
  EXPECT_EQ(rows[2].figures.statements, 4U);
  EXPECT_EQ(rows[2].figures.procedureCode, 10U);
  EXPECT_EQ(rows[2].figures.procedureComment, 1U);
  EXPECT_EQ(rows[2].figures.lines, 11U);  // the file's own lines stay
  EXPECT_EQ(rows[1].figures.verbs[verb("DISPLAY")], 3U);
  EXPECT_EQ(rows[2].figures.verbs[verb("MOVE")], 3U);
  EXPECT_EQ(rows[2].figures.verbs[verb("PERFORM")], 1U);
  // PARAS's 3 alone; with DATA's 7 it would be 10.
  EXPECT_EQ(totals.verbs[verb("MOVE")], 3U);
  EXPECT_EQ(totals.procedure, 2U);
  // MORE's 3 and PARAS's 4. DATA would have raised it to 14.
  EXPECT_EQ(totals.procedureStatements, 7U);
}

// The figures of a found copybook are those of its file, not of the program that copies it: the
// program has 30 lines, the copybook 12.
TEST(CopybookIndex, RowsCarryTheCopybookFilesOwnFigures) {
  CopybookIndex index;
  index.add(rowOf({"P.cbl", P, {"REC", "GONE"}}, 30));
  Row copybook = rowOf({"REC.cpy", C, {}}, 12);
  // rowOf leaves these three at their defaults, so they get distinct values here to show that none
  // is lost or swapped.
  copybook.figures.comment = 2;
  copybook.figures.blank = 1;
  copybook.figures.statements = 4;
  index.add(copybook);
  // Counts the files added, programs included, and can be asked before resolve.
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
  // One check for four unsigned figures: with no file behind the name there is nothing to measure.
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
      // The copybooks carry just a kind and a path, since this test looks at the choice of file
      // and the counts of copies.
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
        // 7 and 1000 have no common factor, so program * 7 starts at each member once per group,
        // and the five names that follow make every member copied by exactly five programs.
        // Program 1 takes C7 to C11, program 999 takes C993 to C997.
        row.copies.push_back(
            CopyReference{"C" + std::to_string((program * 7 + copy) % kPerGroup), "", 1});
      }
      index.add(row);
    }
  }
  index.resolve();
  // One row per copybook file, 20,000 in all. No statement is left missing and no program is
  // copied, either of which would add rows.
  ASSERT_EQ(index.rowCount(), std::size_t{kGroups} * kPerGroup);
  // Every name is in every group: each program takes its own group's member, nearer than any
  // other group's, so that no choice is a tie.
  const CopybookRow first = index.row(0);
  // From g0/src, g0/copy is one step up and one down, while g1/copy is two up and two down, so the
  // shared name C0 is no tie.
  EXPECT_EQ(first.path, "g0/copy/C0.cpy");
  EXPECT_TRUE(first.others.empty());
  std::uint64_t copied = 0;
  for (std::size_t row = 0; row < index.rowCount(); ++row) {
    copied += index.figures(row).copiedBy;
    // Only programs copy here, with no nesting, so direct copiers and programs reached are the
    // same number.
    EXPECT_EQ(index.figures(row).copiedBy, index.figures(row).programs);
    EXPECT_EQ(index.figures(row).ambiguous, 0U);
  }
  // 20 groups of 1,000 programs with five statements each make 100,000 copies; a lower sum would
  // mean a statement was dropped or merged with another.
  EXPECT_EQ(copied, std::uint64_t{kGroups} * kPerGroup * 5);
}

}  // namespace
}  // namespace loctaly::scan
