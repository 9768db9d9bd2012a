// The inventory of hand-written sources: each call form, each decision phrase, nesting with and
// without scope terminators, procedure names and what names them, identifiers given one VALUE
// or moved to, units nested and in sequence, and the layouts a source may be written in.
#include "scan/inventory/inventory_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

using analysis::SourceFormat;

// A fixed-format source from lines written from column 7 (the indicator) on.
std::string fixedSource(std::initializer_list<std::string_view> lines) {
  // The six digits fill columns 1 to 6, so the first character of each given line lands in column
  // 7. A line of code therefore starts with a space, and a comment or continuation line with its
  // own indicator. Each line gets a line feed, which the line numbers expected below and the loop
  // over single lines rely on.
  std::string text;
  for (const std::string_view line : lines) {
    text.append("000100").append(line).append("\n");
  }
  return text;
}

// A program whose PROCEDURE DIVISION begins with paragraph MAIN and holds `code`, each line
// in area B; its working storage declares the items `data` lists.
std::string program(const std::vector<std::string_view>& code,
                    const std::vector<std::string_view>& data = {}) {
  std::string text = fixedSource({" IDENTIFICATION DIVISION.", " PROGRAM-ID. MAINPGM.",
                                  " DATA DIVISION.", " WORKING-STORAGE SECTION."});
  for (const std::string_view line : data) {
    // Six digits and five spaces put the text in column 12, so even a level 01 item given here
    // stands in area B.
    text.append("000100     ").append(line).append("\n");
  }
  text.append(fixedSource({" PROCEDURE DIVISION.", " MAIN."}));
  for (const std::string_view line : code) {
    text.append("000100     ").append(line).append("\n");
  }
  return text;
}

SourceInventory inventoryOf(std::string_view text, SourceFormat layout = SourceFormat::Auto) {
  SourceInventory out;
  takeInventory(text, out, layout);
  return out;
}

// The strings are copies, so a list of these can be kept and compared apart from the inventory it
// was taken from. The expected values are written as plain braces in member order: kind, target,
// identifier, dynamic, line. Moving a member would change what those lists mean.
struct SeenCall {
  CallKind kind;
  std::string target;
  std::string identifier;
  bool dynamic;
  std::uint64_t line;
  friend bool operator==(const SeenCall&, const SeenCall&) = default;
};

// Takes the calls of all units together, in the order the inventory lists them. The comparisons
// are of whole vectors, so an extra call, a lost one or a changed order fails as surely as a wrong
// field.
std::vector<SeenCall> callsOf(const SourceInventory& inventory) {
  std::vector<SeenCall> seen;
  for (const CallSite& call : inventory.calls) {
    seen.push_back({call.kind, std::string(inventory.text(call.target)),
                    std::string(inventory.text(call.identifier)), call.dynamic, call.line});
  }
  return seen;
}

std::vector<std::string> unreferencedOf(const SourceInventory& inventory) {
  std::vector<std::string> names;
  for (const ProcedureName& procedure : inventory.procedures) {
    // Keeps the order of the inventory's list, which the expected vectors of names follow.
    if (!procedure.referenced) {
      names.emplace_back(inventory.text(procedure.name));
    }
  }
  return names;
}

TEST(InventoryCalls, FindsEveryFormWithItsKindTargetAndLine) {
  struct Row {
    const char* name;
    std::string_view statement;
    CallKind kind;
    std::string_view target;
    std::string_view identifier;
    bool dynamic;
  };
  // A literal gives a target and no identifier. An item with a usable VALUE gives both, as
  // `WS-PGM` gives `VALPGM`, and is not dynamic. An item without one gives only its identifier and
  // is dynamic. Targets keep the case they are written in, so `lowpgm` stays in lower case, and a
  // doubled quote in a literal counts as one.
  constexpr auto kRows = std::to_array<Row>({
      {"CALL a quoted literal", "CALL 'SUBPGM' USING WS-A.", CallKind::Call, "SUBPGM", "", false},
      {"CALL a double-quoted literal", "CALL \"SUB2\".", CallKind::Call, "SUB2", "", false},
      {"lower case", "call 'lowpgm' using ws-a.", CallKind::Call, "lowpgm", "", false},
      {"CALL an identifier with one VALUE", "CALL WS-PGM.", CallKind::Call, "VALPGM", "WS-PGM",
       false},
      {"CALL an identifier without VALUE", "CALL WS-NONE.", CallKind::Call, "", "WS-NONE", true},
      {"CANCEL a literal", "CANCEL 'SUBPGM'.", CallKind::Cancel, "SUBPGM", "", false},
      {"CICS LINK", "EXEC CICS LINK PROGRAM('CICSPGM') COMMAREA(WS-A) END-EXEC.",
       CallKind::CicsLink, "CICSPGM", "", false},
      {"CICS LINK, the program after other options",
       "EXEC CICS LINK COMMAREA(WS-A) LENGTH(10) PROGRAM('LATE') END-EXEC.", CallKind::CicsLink,
       "LATE", "", false},
      {"CICS XCTL by identifier", "EXEC CICS XCTL PROGRAM(WS-PGM) END-EXEC.", CallKind::CicsXctl,
       "VALPGM", "WS-PGM", false},
      {"CICS START TRANSID", "EXEC CICS START TRANSID('TR01') END-EXEC.", CallKind::CicsStart,
       "TR01", "", false},
      {"CICS RETURN TRANSID", "EXEC CICS RETURN TRANSID('TR02') COMMAREA(WS-A) END-EXEC.",
       CallKind::CicsReturn, "TR02", "", false},
      {"SQL CALL a procedure", "EXEC SQL CALL SCHEMA1.PROC1(:WS-A) END-EXEC.", CallKind::SqlCall,
       "SCHEMA1.PROC1", "", false},
      {"SQL CALL a host variable", "EXEC SQL CALL :WS-NONE END-EXEC.", CallKind::SqlCall, "",
       "WS-NONE", true},
      {"a literal with a doubled quote", "CALL 'IT''S'.", CallKind::Call, "IT'S", "", false},
  });
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const SourceInventory inventory = inventoryOf(program(
        {"DISPLAY 'X'", row.statement},
        {"01 WS-PGM PIC X(8) VALUE 'VALPGM'.", "01 WS-NONE PIC X(8).", "01 WS-A PIC X(10)."}));
    // The line is 11 in each row: four header lines, three data items, PROCEDURE DIVISION, MAIN
    // and the DISPLAY make ten lines before the statement. The one-element list also shows that
    // neither the DISPLAY nor an option such as COMMAREA is taken for a call.
    const std::vector<SeenCall> expected = {
        {row.kind, std::string(row.target), std::string(row.identifier), row.dynamic, 11}};
    EXPECT_EQ(callsOf(inventory), expected);
  }
}

TEST(InventoryCalls, AreNoCallsWhereTheyAreNoCode) {
  // The word CALL or a CICS command is present in these rows, but not as a call. In the first one
  // the doubled quotes keep the literal open, so `X` never stands outside it. In the SQL row CALL
  // is not the first word of the statement.
  constexpr auto kRows = std::to_array<std::pair<const char*, std::string_view>>({
      {"in a literal", "DISPLAY 'CALL ''X'''."},
      {"after a floating comment", "DISPLAY 'A' *> CALL 'X'"},
      {"RETURN without TRANSID", "EXEC CICS RETURN END-EXEC."},
      {"CICS LINK of no program", "EXEC CICS SEND MAP('M1') END-EXEC."},
      {"in copied text's REPLACING", "COPY BOOK1 REPLACING ==CALL 'X'== BY ==CALL 'Y'==."},
      {"SQL that is no CALL", "EXEC SQL SELECT CALL INTO :A FROM T END-EXEC."},
  });
  for (const auto& [name, statement] : kRows) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(inventoryOf(program({statement})).calls.empty());
  }
  // The helper `program` always leaves column 7 blank, so the lines with `*` and `/` as indicators
  // are added through `fixedSource`, where the first character is the indicator.
  const std::string commented =
      program({"DISPLAY 'A'"}) + fixedSource({"*    CALL 'STARRED'.", "/    CALL 'EJECT'."});
  EXPECT_TRUE(inventoryOf(commented).calls.empty());
}

TEST(InventoryCalls, CancelNamesEachOperandAndEntryNamesTheUnit) {
  const SourceInventory inventory =
      inventoryOf(program({"CANCEL 'ONE' WS-PGM", "  'TWO'.", "ENTRY 'ALTNAME' USING WS-A."},
                          {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."}));
  const std::vector<SeenCall> expected = {{CallKind::Cancel, "ONE", "", false, 8},
                                          {CallKind::Cancel, "VALPGM", "WS-PGM", false, 8},
                                          {CallKind::Cancel, "TWO", "", false, 9}};
  EXPECT_EQ(callsOf(inventory), expected);
  // ENTRY goes to a list of its own. The full comparison above already shows that it adds no call.
  ASSERT_EQ(inventory.entries.size(), 1U);
  EXPECT_EQ(inventory.text(inventory.entries[0].name), "ALTNAME");
  EXPECT_EQ(inventory.entries[0].line, 10U);
}

TEST(InventoryCalls, AnIdentifierIsStaticOnlyWithOneValueAndNoOtherMove) {
  struct Row {
    const char* name;
    std::vector<std::string_view> data;
    std::vector<std::string_view> code;
    bool dynamic;
  };
  // The item's value is known only if a single literal can ever be in it. A MOVE of that same
  // literal changes nothing, while a MOVE of another literal, an identifier or SPACES makes the
  // call dynamic. The MOVE may come after the CALL, so the answer cannot be settled when the CALL
  // is read. Two items sharing the name with different literals leave it open too, and the VALUE
  // of a level 88 belongs to the condition.
  const std::vector<Row> rows({
      {"one VALUE, never moved to", {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."}, {}, false},
      {"VALUE IS", {"01 WS-PGM PIC X(8) VALUE IS 'VALPGM'."}, {}, false},
      {"in a group, lower case", {"01 WS-G.", "   05 ws-pgm pic x(8) value 'VALPGM'."}, {}, false},
      {"a MOVE of the same literal",
       {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."},
       {"MOVE 'VALPGM' TO WS-PGM"},
       false},
      {"a MOVE of another literal",
       {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."},
       {"MOVE 'OTHER' TO WS-PGM"},
       true},
      {"a MOVE of an identifier, after the CALL",
       {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."},
       {"CALL WS-PGM", "MOVE WS-IN TO WS-X WS-PGM"},
       true},
      {"a MOVE to it subscripted and qualified",
       {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."},
       {"MOVE SPACES TO WS-PGM OF WS-G (1)"},
       true},
      {"a MOVE to another item",
       {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."},
       {"MOVE 'OTHER' TO WS-OTHER"},
       false},
      {"two items of the name, two literals",
       {"01 G1.", "  05 WS-PGM PIC X(8) VALUE 'VALPGM'.", "01 G2.",
        "  05 WS-PGM PIC X(8) VALUE 'ELSE'."},
       {},
       true},
      {"a condition's VALUE is not the item's",
       {"01 WS-PGM PIC X(8).", "  88 IS-VAL VALUE 'VALPGM'."},
       {},
       true},
      {"no VALUE", {"01 WS-PGM PIC X(8)."}, {}, true},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = fixedSource({" IDENTIFICATION DIVISION.", " PROGRAM-ID. P.",
                                    " DATA DIVISION.", " WORKING-STORAGE SECTION."});
    // One space after the digits puts the data in column 8, so level 01 stands in area A and the
    // indented 05 and 88 lines keep their place below it. The helper `program` would move them all
    // to column 12.
    for (const std::string_view line : row.data) {
      text.append("000100 ").append(line).append("\n");
    }
    // The CALL under test comes ahead of the row's own code, which keeps it at index 0 even in the
    // row that adds a second `CALL WS-PGM`.
    text.append(fixedSource({" PROCEDURE DIVISION.", "     CALL WS-PGM."}));
    for (const std::string_view line : row.code) {
      text.append("000100     ").append(line).append(".\n");
    }
    const SourceInventory inventory = inventoryOf(text);
    ASSERT_FALSE(inventory.calls.empty());
    EXPECT_EQ(inventory.calls[0].dynamic, row.dynamic);
    // A dynamic call must leave its target empty: a VALUE that may have been replaced is not
    // offered as a guess.
    EXPECT_EQ(inventory.text(inventory.calls[0].target), row.dynamic ? "" : "VALPGM");
  }
}

// Shared by the two tests of figures below. `decisions` is the count before the one that
// `complexity()` adds, and `maxNesting` is the deepest level reached, not the level at the end.
struct FigureRow {
  const char* name;
  std::vector<std::string_view> code;
  std::uint64_t decisions;
  std::uint64_t maxNesting;
};

TEST(InventoryFigures, CountsEachDecisionPhrase) {
  // Each condition and each way out counts once. `IF A = 1 AND B = 2 OR C = 3` gives one for IF,
  // one for AND and one for OR, so 3. In the EVALUATE, WHEN 2 and WHEN 3 share their statements
  // yet count apart, and WHEN OTHER adds nothing. VARYING with AFTER has two UNTIL, so 2. Only IF,
  // EVALUATE and an inline PERFORM raise the nesting; SEARCH, an out-of-line PERFORM and phrases
  // such as AT END leave it at 0.
  const std::vector<FigureRow> rows({
      {"no decision", {"DISPLAY 'A'."}, 0, 0},
      {"IF", {"IF A = 1 DISPLAY 'A'."}, 1, 1},
      {"IF with ELSE", {"IF A = 1 DISPLAY 'A' ELSE DISPLAY 'B' END-IF."}, 1, 1},
      {"AND and OR", {"IF A = 1 AND B = 2 OR C = 3", "  DISPLAY 'A'."}, 3, 1},
      {"EVALUATE: each WHEN but OTHER",
       {"EVALUATE A", "  WHEN 1 DISPLAY 'A'", "  WHEN 2", "  WHEN 3 DISPLAY 'B'",
        "  WHEN OTHER DISPLAY 'C'", "END-EVALUATE."},
       3,
       1},
      {"SEARCH WHEN and AT END",
       {"SEARCH T AT END DISPLAY 'N'", "  WHEN T-K (I) = 1 DISPLAY 'Y'", "END-SEARCH."},
       2,
       0},
      {"PERFORM UNTIL, out of line", {"PERFORM P1 UNTIL A > 1."}, 1, 0},
      {"PERFORM VARYING with AFTER",
       {"PERFORM P1 VARYING I FROM 1 BY 1 UNTIL I > 9", "  AFTER J FROM 1 BY 1 UNTIL J > 9."},
       2,
       0},
      {"inline PERFORM UNTIL", {"PERFORM UNTIL A > 1", "  ADD 1 TO A", "END-PERFORM."}, 1, 1},
      {"READ AT END and NOT AT END",
       {"READ F AT END MOVE 1 TO E", "  NOT AT END ADD 1 TO C", "END-READ."},
       2,
       0},
      {"END without AT", {"READ F END MOVE 1 TO E."}, 1, 0},
      {"INVALID KEY and NOT INVALID KEY",
       {"READ F INVALID KEY MOVE 1 TO E", "  NOT INVALID KEY ADD 1 TO C."},
       2,
       0},
      {"ON SIZE ERROR and NOT ON SIZE ERROR",
       {"ADD 1 TO A ON SIZE ERROR MOVE 1 TO E", "  NOT ON SIZE ERROR ADD 1 TO C."},
       2,
       0},
      {"SIZE that is no SIZE ERROR", {"STRING A DELIMITED BY SIZE INTO B."}, 0, 0},
      {"ON OVERFLOW", {"STRING A DELIMITED BY SIZE INTO B ON OVERFLOW MOVE 1 TO E."}, 1, 0},
      {"ON EXCEPTION and NOT ON EXCEPTION",
       {"CALL 'X' ON EXCEPTION MOVE 1 TO E", "  NOT ON EXCEPTION ADD 1 TO C END-CALL."},
       2,
       0},
      {"GO TO DEPENDING ON: one per target", {"GO TO P1 P2 P3 DEPENDING ON I."}, 3, 0},
      {"UNSTRING's OR delimits", {"UNSTRING A DELIMITED BY ',' OR ';' INTO B C."}, 0, 0},
      {"SQL's AND is no condition",
       {"EXEC SQL SELECT A INTO :A FROM T WHERE B = 1 AND C = 2 END-EXEC."},
       0,
       0},
      {"lower case", {"if a = 1 and b = 2", "  display 'a'", "end-if."}, 2, 1},
  });
  for (const FigureRow& row : rows) {
    SCOPED_TRACE(row.name);
    const SourceInventory inventory = inventoryOf(program(row.code));
    ASSERT_EQ(inventory.units.size(), 1U);
    EXPECT_EQ(inventory.units[0].figures.decisions, row.decisions);
    // A unit without decisions still has one path, so its complexity is 1.
    EXPECT_EQ(inventory.units[0].figures.complexity(), row.decisions + 1);
    EXPECT_EQ(inventory.units[0].figures.maxNesting, row.maxNesting);
  }
}

TEST(InventoryFigures, NestingClosesByTerminatorsAndPeriods) {
  // The depth shows whether a scope was closed at the right time. In the row of two sentences, `IF
  // D = 1` would be at level 4 if the period had left the three IFs open. In the last row END-IF
  // comes while an inline PERFORM is still open inside the IF; were it ignored for that reason,
  // the next IF would reach level 3 instead of 2. TIMES opens a level but is no decision, so that
  // row has 1 decision and a depth of 2.
  const std::vector<FigureRow> rows({
      {"IF in IF, terminated",
       {"IF A = 1", "  IF B = 1 DISPLAY 'A' END-IF", "  IF C = 1 DISPLAY 'C' END-IF", "END-IF."},
       3,
       2},
      {"IF in IF, closed by the period", {"IF A = 1", "  IF B = 1", "    DISPLAY 'A'."}, 2, 2},
      {"the period closes all: the next IF is at the top",
       {"IF A = 1 IF B = 1 IF C = 1 DISPLAY 'A'.", "IF D = 1 DISPLAY 'D'."},
       4,
       3},
      {"IF, EVALUATE and inline PERFORM",
       {"PERFORM VARYING I FROM 1 BY 1 UNTIL I > 2", "  EVALUATE TRUE",
        "    WHEN A = 1 IF B = 1 DISPLAY 'A' END-IF", "  END-EVALUATE", "END-PERFORM."},
       3,
       3},
      {"ELSE IF nests",
       {"IF A = 1 DISPLAY 'A'", "ELSE IF B = 1 DISPLAY 'B'", "END-IF END-IF."},
       2,
       2},
      {"a count and TIMES: inline",
       {"PERFORM WS-N TIMES", "  IF A = 1 ADD 1 TO B END-IF", "END-PERFORM."},
       1,
       2},
      {"EXIT PERFORM leaves a loop, opening none",
       {"PERFORM UNTIL A > 1", "  IF B = 1 EXIT PERFORM END-IF", "END-PERFORM."},
       2,
       2},
      {"an out-of-line PERFORM does not nest",
       {"IF A = 1", "  PERFORM P1 3 TIMES", "END-IF."},
       1,
       1},
      {"END-IF closes what was left open in it",
       {"IF A = 1 PERFORM UNTIL B = 1 ADD 1 TO B END-IF", "IF C = 1 DISPLAY 'C' END-IF."},
       3,
       2},
  });
  for (const FigureRow& row : rows) {
    SCOPED_TRACE(row.name);
    const SourceInventory inventory = inventoryOf(program(row.code));
    EXPECT_EQ(inventory.units[0].figures.decisions, row.decisions);
    EXPECT_EQ(inventory.units[0].figures.maxNesting, row.maxNesting);
  }
}

TEST(InventoryProcedures, ListsTheNamesNothingReaches) {
  const std::string text = fixedSource({
      " IDENTIFICATION DIVISION.",
      " PROGRAM-ID. P.",
      " PROCEDURE DIVISION.",
      " MAIN-PARA.",
      "     PERFORM INIT-PARA.",
      "     PERFORM RANGE-A THRU RANGE-C.",
      "     SORT SF ON ASCENDING KEY K INPUT PROCEDURE IS SORT-IN",
      "         OUTPUT PROCEDURE SORT-OUT.",
      "     ALTER SWITCH-PARA TO PROCEED TO ALTERED-PARA.",
      "     GO TO SWITCH-PARA.",
      "     IF A = 1 NEXT SENTENCE ELSE GO TO GONE-PARA.",
      "     COPY PROCBOOK.",
      " INIT-PARA.",
      "     EXIT.",
      " FALLEN-INTO.",
      "     DISPLAY 'ONLY BY FALLING THROUGH'.",
      " RANGE-A.",
      "     EXIT.",
      " RANGE-B.",
      "     EXIT.",
      " RANGE-C.",
      "     EXIT.",
      " SORT-IN.",
      "     EXIT.",
      " SORT-OUT.",
      "     EXIT.",
      " SWITCH-PARA.",
      "     GO TO.",
      " ALTERED-PARA.",
      "     EXIT.",
      " GONE-PARA.",
      "     STOP RUN.",
      " DEAD-PARA.",
      "     DISPLAY 'NEVER'.",
  });
  const SourceInventory inventory = inventoryOf(text);
  ASSERT_EQ(inventory.units.size(), 1U);
  // MAIN-PARA is not listed although no statement names it, because control begins there. RANGE-B
  // is not listed either: no statement names it, but it lies between the ends of the PERFORM
  // range. Falling into a paragraph from the one above does not count, so FALLEN-INTO is reported
  // along with DEAD-PARA.
  EXPECT_EQ(unreferencedOf(inventory), (std::vector<std::string>{"FALLEN-INTO", "DEAD-PARA"}));
  const UnitFigures& figures = inventory.units[0].figures;
  EXPECT_EQ(figures.paragraphs, 12U);
  EXPECT_EQ(figures.sections, 0U);
  // The three are the GO TO in MAIN-PARA, the one after ELSE, and the `GO TO.` without a target in
  // SWITCH-PARA, which ALTER sets.
  EXPECT_EQ(figures.goTo, 3U);
  EXPECT_EQ(figures.alter, 1U);
  EXPECT_EQ(figures.performThru, 1U);
  EXPECT_EQ(figures.nextSentence, 1U);
  EXPECT_EQ(figures.unreferenced, 2U);
  // Index 5 is the sixth name in source order: MAIN-PARA, INIT-PARA, FALLEN-INTO, RANGE-A,
  // RANGE-B, RANGE-C. Its line is that of the header itself, not of the PERFORM that names it.
  EXPECT_EQ(inventory.text(inventory.procedures[5].name), "RANGE-C");
  EXPECT_EQ(inventory.procedures[5].line, 21U);
}

TEST(InventoryProcedures, SectionsDeclarativesAndWhereControlBegins) {
  const std::string text = fixedSource({
      " IDENTIFICATION DIVISION.",
      " PROGRAM-ID. P.",
      " PROCEDURE DIVISION.",
      " DECLARATIVES.",
      " ERR-SECTION SECTION.",
      "     USE AFTER STANDARD ERROR PROCEDURE ON F.",
      " ERR-PARA.",
      "     DISPLAY 'ERROR'.",
      " END DECLARATIVES.",
      " MAIN-SECTION SECTION.",
      " MAIN-PARA.",
      "     PERFORM WORK-SECTION.",
      "     GO TO EXIT-PARA OF MAIN-SECTION.",
      " EXIT-PARA.",
      "     STOP RUN.",
      " WORK-SECTION SECTION 50.",
      " WORK-PARA.",
      "     EXIT.",
  });
  const SourceInventory inventory = inventoryOf(text);
  // The USE names its section, where control begins and falls into ERR-PARA; it begins again
  // after the declaratives, at MAIN-SECTION and MAIN-PARA; PERFORM reaches WORK-SECTION alone.
  EXPECT_EQ(unreferencedOf(inventory), (std::vector<std::string>{"WORK-PARA"}));
  // `WORK-SECTION SECTION 50.` is a header like the others, with a segment number after the word.
  // The lines DECLARATIVES and END DECLARATIVES stand in area A too, but are counted neither as
  // sections nor as paragraphs.
  EXPECT_EQ(inventory.units[0].figures.sections, 3U);
  EXPECT_EQ(inventory.units[0].figures.paragraphs, 4U);
  // USE's EXCEPTION and ERROR are no decisions.
  EXPECT_EQ(inventory.units[0].figures.decisions, 0U);
}

TEST(InventoryUnits, NestedAndSequentialUnitsKeepTheirOwnFigures) {
  const std::string text = fixedSource({
      " IDENTIFICATION DIVISION.",
      " PROGRAM-ID. OUTER.",
      " DATA DIVISION.",
      " WORKING-STORAGE SECTION.",
      " 01 WS-PGM PIC X(8) VALUE 'FROMOUT'.",
      " PROCEDURE DIVISION.",
      "     CALL 'A1'.",
      "     IF X = 1 CALL WS-PGM END-IF.",
      " IDENTIFICATION DIVISION.",
      " PROGRAM-ID. INNER IS COMMON.",
      " DATA DIVISION.",
      " WORKING-STORAGE SECTION.",
      " 01 WS-PGM PIC X(8).",
      " PROCEDURE DIVISION.",
      "     CALL WS-PGM.",
      "     EVALUATE X WHEN 1 CONTINUE WHEN 2 CONTINUE END-EVALUATE.",
      " END PROGRAM INNER.",
      " END PROGRAM OUTER.",
      " IDENTIFICATION DIVISION.",
      " FUNCTION-ID.",
      "     \"NEXT-ONE\".",
      " PROCEDURE DIVISION.",
      "     EXEC CICS LINK PROGRAM('B1') END-EXEC.",
      " END FUNCTION \"NEXT-ONE\".",
  });
  const SourceInventory inventory = inventoryOf(text);
  ASSERT_EQ(inventory.units.size(), 3U);
  const auto name = [&](std::size_t unit) { return inventory.text(inventory.units[unit].name); };
  EXPECT_EQ(name(0), "OUTER");
  EXPECT_EQ(name(1), "INNER");
  EXPECT_EQ(name(2), "NEXT-ONE");
  // `parent` is an index into `units`. INNER begins before END PROGRAM OUTER, so it lies within
  // unit 0, while the function begins after that line and has no parent.
  EXPECT_EQ(inventory.units[1].parent, 0U);
  EXPECT_EQ(inventory.units[2].parent, kNoUnit);
  EXPECT_EQ(inventory.units[2].kind, UnitKind::Function);
  // OUTER has its one IF, and INNER has two WHEN. INNER's decisions must not be added to the unit
  // that contains it.
  EXPECT_EQ(inventory.units[0].figures.decisions, 1U);
  EXPECT_EQ(inventory.units[1].figures.decisions, 2U);
  EXPECT_EQ(inventory.units[2].figures.decisions, 0U);
  // Each unit reads its own data: OUTER's VALUE is not INNER's.
  const std::vector<SeenCall> outer = {{CallKind::Call, "A1", "", false, 7},
                                       {CallKind::Call, "FROMOUT", "WS-PGM", false, 8}};
  std::vector<SeenCall> all = callsOf(inventory);
  // Must stop the test when it fails, since the lines below take the first two calls by iterator
  // and index the last two.
  ASSERT_EQ(all.size(), 4U);
  EXPECT_EQ(std::vector<SeenCall>(all.begin(), all.begin() + 2), outer);
  EXPECT_EQ(all[2], (SeenCall{CallKind::Call, "", "WS-PGM", true, 15}));
  EXPECT_EQ(all[3], (SeenCall{CallKind::CicsLink, "B1", "", false, 23}));
  // The member `callsOf` gives the calls of a single unit, unlike the helper of that name in this
  // file. The counts 2, 1 and 1 add up to the four calls found.
  for (std::size_t unit = 0; unit < 3; ++unit) {
    EXPECT_EQ(inventory.units[unit].callCount, unit == 0 ? 2U : 1U);
    for (const CallSite& call : inventory.callsOf(inventory.units[unit])) {
      EXPECT_EQ(call.unit, unit);
    }
  }
}

// A copybook has no PROGRAM-ID, yet its figures need a unit to belong to. The first source starts
// with a statement in area B and has a paragraph in area A; the second has only data.
TEST(InventoryUnits, CodeBeforeAnyHeaderIsOneUnnamedUnit) {
  const SourceInventory procedure = inventoryOf(fixedSource(
      {"     IF A = 1", "         CALL 'INCOPY'", "     END-IF.", " COPY-PARA.", "     EXIT."}));
  ASSERT_EQ(procedure.units.size(), 1U);
  EXPECT_EQ(procedure.units[0].kind, UnitKind::Unnamed);
  EXPECT_EQ(procedure.units[0].figures.decisions, 1U);
  EXPECT_EQ(procedure.calls.size(), 1U);
  EXPECT_EQ(procedure.units[0].figures.paragraphs, 1U);
  const SourceInventory data =
      inventoryOf(fixedSource({" 01 REC.", "    05 F1 PIC X VALUE 'A'.", "    05 F2 PIC 9."}));
  ASSERT_EQ(data.units.size(), 1U);
  // Data alone leaves each figure at its default, and the item names must not be taken for
  // paragraphs.
  EXPECT_EQ(data.units[0].figures, UnitFigures{});
  EXPECT_TRUE(data.procedures.empty());
}

TEST(InventoryLayouts, ReadsFreeVariableContinuedAndSwitchedText) {
  // Free format: no columns, area A anywhere, `*>` comments.
  const std::string free =
      "identification division.\n"
      "program-id. freepgm.\n"
      "procedure division.\n"
      "main.\n"
      "  *> call 'commented'\n"
      "  if a = 1 call 'freecall' end-if. *> call 'after'\n"
      "  perform unused.\n"
      "unused.\n"
      "  exit.\n"
      "dead.\n"
      "  exit.\n";
  const SourceInventory freeInventory = inventoryOf(free, SourceFormat::Free);
  // The line is 6, so the comment line before it is counted though it gives no call. The names
  // keep their lower case here as well.
  EXPECT_EQ(callsOf(freeInventory),
            (std::vector<SeenCall>{{CallKind::Call, "freecall", "", false, 6}}));
  EXPECT_EQ(unreferencedOf(freeInventory), (std::vector<std::string>{"dead"}));
  EXPECT_EQ(freeInventory.text(freeInventory.units[0].name), "freepgm");

  // A literal continued on the next line, and text past column 72 that is never read.
  std::string continued = program({"CALL 'LONGPROG"});
  // The hyphen falls in column 7. The quote that reopens the literal is not part of it, and the
  // first line ends right after `LONGPROG` and is not filled with blanks up to column 72, so the
  // two parts join to `LONGPROGRAM`.
  std::string continuation = "000100-    'RAM'.";
  // Filled to exactly 72 characters, so that the `CALL 'SEQ'` added next starts in column 73.
  continuation.resize(72, ' ');
  continued += continuation + "CALL 'SEQ'\n";
  const SourceInventory continuedInventory = inventoryOf(continued, SourceFormat::Fixed);
  EXPECT_EQ(callsOf(continuedInventory),
            (std::vector<SeenCall>{{CallKind::Call, "LONGPROGRAM", "", false, 7}}));

  // A directive switches to free format and back; the variable layout reads past column 72.
  const std::string switched = fixedSource({" PROCEDURE DIVISION.", " >>SOURCE FORMAT FREE"}) +
                               "call 'infree'.\n>>SOURCE FORMAT VARIABLE\n" +
                               "000100     DISPLAY 'A' " + std::string(60, ' ') + "CALL 'WIDE'.\n";
  const SourceInventory switchedInventory = inventoryOf(switched, SourceFormat::Fixed);
  EXPECT_EQ(callsOf(switchedInventory),
            (std::vector<SeenCall>{{CallKind::Call, "infree", "", false, 3},
                                   {CallKind::Call, "WIDE", "", false, 5}}));

  // Tabs move to stops of 8 columns; CR LF lines read as LF lines.
  const SourceInventory tabbed =
      inventoryOf(" \tPROCEDURE DIVISION.\r\n \t    CALL 'TABBED'.\r\n", SourceFormat::Fixed);
  // One blank and a tab lead to column 9, so the header stands in area A, and four more blanks put
  // CALL in column 13. Counted as a single character, the tab would leave the header in the
  // sequence number area.
  EXPECT_EQ(callsOf(tabbed), (std::vector<SeenCall>{{CallKind::Call, "TABBED", "", false, 2}}));
}

TEST(InventoryReading, GivesTheSameInventoryWhateverThePiecesTheTextComesIn) {
  const std::string text =
      program({"CALL 'A' CALL WS-PGM", "IF X = 1 AND Y = 2 PERFORM P2 THRU P3 END-IF."},
              {"01 WS-PGM PIC X(8) VALUE 'VALPGM'."}) +
      fixedSource({" P2.", "     EXIT.", " P3.", "     EXIT.", " P4.", "     EXIT."});
  const SourceInventory whole = inventoryOf(text, SourceFormat::Fixed);
  // Pieces of one byte put an edge inside each word, literal and line; 7 and 80 make the edges
  // drift against the line ends. The last piece may be shorter, as `substr` stops at the end of
  // the text.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{80}}) {
    SCOPED_TRACE(piece);
    SourceInventory pieces;
    // The reader fills the inventory it was given, and the results are looked at only after
    // `finish`. The order is `begin`, then `feed` as often as needed, then `finish`.
    InventoryReader reader(pieces);
    reader.begin(SourceFormat::Fixed);
    for (std::size_t at = 0; at < text.size(); at += piece) {
      reader.feed(std::string_view(text).substr(at, piece));
    }
    reader.finish();
    EXPECT_EQ(callsOf(pieces), callsOf(whole));
    EXPECT_EQ(pieces.units[0].figures, whole.units[0].figures);
    // The range P2 THRU P3 reaches both of its ends, which leaves P4.
    EXPECT_EQ(unreferencedOf(pieces), (std::vector<std::string>{"P4"}));
  }
  // Lines handed on one by one, as a reader that classifies them gives them, read the same.
  SourceInventory lines;
  InventoryReader lineReader(lines);
  lineReader.begin(SourceFormat::Fixed);
  std::uint64_t number = 0;
  // The text has to end in a line feed, as both helpers make sure. Without one, `find` would give
  // `npos`, `end + 1` would wrap to 0 and the loop would start over.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = std::string_view(text).substr(at, end - at);
    // Counted before the test below, so that a line not handed on still takes its number and the
    // calls keep the lines of the whole text.
    ++number;
    // The size is tested first because column 7 is read at index 6, and a line without text from
    // column 8 on has nothing to hand on.
    if (line.size() > 7 && line[6] != '*') {
      // Here the caller does the work of the layout: it passes columns 8 to 72, which are 65
      // characters from index 7, and tells by a flag whether column 7 marks a continuation.
      lineReader.codeLine(number, line.substr(7, 65), line[6] == '-');
    }
    at = end + 1;
  }
  lineReader.finish();
  EXPECT_EQ(callsOf(lines), callsOf(whole));
  EXPECT_EQ(lines.units[0].figures, whole.units[0].figures);
  // A reader used again forgets the source before, and a 0x1A ends the text.
  SourceInventory again;
  InventoryReader reader(again);
  reader.begin(SourceFormat::Fixed);
  reader.feed(text);
  reader.finish();
  // The same reader and inventory serve a second source without being made anew. Calls left from
  // the first would stand ahead of `ONLY` below, and a line count that went on would give it a
  // number other than 2.
  reader.begin(SourceFormat::Fixed);
  reader.feed(fixedSource({" PROCEDURE DIVISION.", "     CALL 'ONLY'."}) + "\x1A" +
              fixedSource({"     CALL 'AFTER'."}));
  reader.finish();
  EXPECT_EQ(callsOf(again), (std::vector<SeenCall>{{CallKind::Call, "ONLY", "", false, 2}}));
}

// Any order of words, however wrong as COBOL, gives an inventory whose lists hang together.
// Long lines are read a piece at a time: a word, a joined period, a literal or a floating
// comment reads the same wherever it stands, across the pieces' edges too.
TEST(InventoryReading, ReadsTokensAlikeWhereverTheyStandInALongLine) {
  const std::string longName(70, 'N');
  // Each round moves all that follows CONTINUE by one column, so that over 139 rounds an edge
  // between pieces can meet each token at different places.
  for (std::size_t indent = 1; indent < 140; ++indent) {
    SCOPED_TRACE("indent " + std::to_string(indent));
    const std::string text = "PROCEDURE DIVISION.\nCONTINUE" + std::string(indent, ' ') +
                             "CALL SCHEMA.PGM CALL 'TWO' CALL " + longName + ". *> CALL 'NO'\n";
    // The period in `SCHEMA.PGM` has no blank after it and joins the two words into one
    // identifier, while the one after the long name ends the sentence and is no part of the name.
    // No data is declared, so both identifiers are dynamic. ASSERT stops at the first indent that
    // differs.
    const std::vector<SeenCall> expected = {{CallKind::Call, "", "SCHEMA.PGM", true, 2},
                                            {CallKind::Call, "TWO", "", false, 2},
                                            {CallKind::Call, "", longName, true, 2}};
    ASSERT_EQ(callsOf(inventoryOf(text, SourceFormat::Free)), expected);
  }
}

TEST(InventoryReading, KeepsItsListsConsistentOnArbitraryWordSoup) {
  // Many of these open something that the next words need not close: a literal with `"Q`, a
  // parenthesis with `PROGRAM(`, an EXEC without END-EXEC, a comment with `*>`.
  constexpr auto kWords = std::to_array<std::string_view>(
      {"PROGRAM-ID.", "END",       "PROGRAM", "PROCEDURE", "DIVISION", ".",
       "DATA",        "01",        "88",      "X",         "VALUE",    "'LIT'",
       "CALL",        "CANCEL",    "MOVE",    "TO",        "PERFORM",  "THRU",
       "UNTIL",       "IF",        "END-IF",  "EVALUATE",  "WHEN",     "OTHER",
       "GO",          "DEPENDING", "ALTER",   "EXEC",      "CICS",     "SQL",
       "LINK",        "PROGRAM(",  ")",       "END-EXEC",  "COPY",     "SECTION",
       "P1",          "P2",        "ENTRY",   "USE",       "SORT",     "INPUT",
       "OUTPUT",      "OF",        ":",       "\"Q",       "*>",       "DECLARATIVES",
       "EXIT",        "NEXT"});
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing round
  // comes back on the next run. Taking the remainder keeps it so, since the results of the
  // library's distributions may differ between implementations.
  std::mt19937 random(27);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int line = 0; line < 30; ++line) {
      text += "000100 ";
      for (int word = 0; word < 6; ++word) {
        text.append(kWords[random() % kWords.size()]).append(" ");
      }
      text += "\n";
    }
    const SourceInventory inventory = inventoryOf(text, SourceFormat::Fixed);
    std::size_t calls = 0;
    std::size_t procedures = 0;
    for (std::size_t unit = 0; unit < inventory.units.size(); ++unit) {
      const CompilationUnit& u = inventory.units[unit];
      // A unit is listed after the one that contains it, so a parent's index is always lower.
      // Following parents upwards therefore ends.
      ASSERT_TRUE(u.parent == kNoUnit || u.parent < unit);
      for (const CallSite& call : inventory.callsOf(u)) {
        ASSERT_EQ(call.unit, unit);
        ASSERT_GE(call.line, 1U);
        ASSERT_LE(call.line, 30U);
      }
      calls += u.callCount;
      procedures += u.procedureCount;
      ASSERT_LE(u.figures.unreferenced, u.procedureCount);
      // Each procedure name is either a paragraph or a section, never both or neither.
      ASSERT_EQ(u.figures.paragraphs + u.figures.sections, u.procedureCount);
    }
    // The sums over the units must give the full lengths of both lists, so a call or name that
    // belongs to no unit, or is counted in two, makes them differ.
    ASSERT_EQ(calls, inventory.calls.size());
    ASSERT_EQ(procedures, inventory.procedures.size());
  }
}

}  // namespace
}  // namespace loctaly::scan
