/*
 * Runs one table of COBOL lines along two routes and holds both to the same expected flag, program
 * name, statement total and verb counters. The first route splits each line into words and feeds
 * them in order to recogniseLine, with one RecognisedState carried over the lines of a row. The
 * second builds a file from the same lines and measures it as a whole. Both end in
 * expectRowResult, so a rule changed on one route alone makes the other test fail. A second,
 * smaller table checks findVerb by the position of a verb in the verb table, the same order in
 * which the counters are compared.
 */
#include "support/recognise_line.hpp"

#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "support/line_words.hpp"
#include "support/measure_content.hpp"
#include "support/source_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::testing {
namespace {

using namespace std::string_view_literals;
using analysis::kVerbCount;
using analysis::kVerbNames;

// One case: some lines, the flag before them and the results expected after the last of them.
// Words are numbered from 1, and text that starts in column 7 is word 1, so the leading space of
// most rows leaves word 1 empty and puts the verb or keyword at word 2.
struct RecogniseRow {
  std::string_view name;
  std::string_view lines;  // text from column 7 on, lines separated by '\n'
  // Both routes need this in their own form: the direct test copies it into the state, the file
  // test turns it into an extra line.
  bool startInProcedure;
  bool endInProcedure;
  std::string_view programId;  // word 4 of the last PROGRAM-ID line, whole
  // Must equal both the separate statement total and the sum of the verb counters.
  std::uint32_t commands;
  // One verb has to account for all of the row's statements, so a row cannot mix statements of two
  // counted verbs; such a case needs another way to state its result.
  std::string_view verb;  // the verb that counts every statement, empty when none counts
};

// PERFORM ending in column 72, once alone and once as the start of a word that runs on.
constexpr std::string_view kPerformAt72 =
    "                                                           PERFORM";
// PERFORM takes columns 66 to 72 here as well and ANCE falls in 73 to 76, so a scan that stops at
// column 72 sees the bare verb and counts it.
constexpr std::string_view kPerformInto73 =
    "                                                           PERFORMANCE";
// Columns 7 to 72 hold 66 characters: 59 spaces and the 7 letters of PERFORM. A space lost or
// added in editing would move the verb off column 72, and the row would no longer test the edge.
static_assert(kPerformAt72.size() == 72 - 7 + 1);

// These two name the state before and after a header, so that the flag pair in a row reads as
// start and end instead of two bare booleans.
constexpr bool kBefore = false;
constexpr bool kAfter = true;

// Rows are independent, but the lines inside a row share state and their order matters. In the row
// with a malformed header and two MOVE lines the first MOVE precedes the valid header and is
// passed over, the second follows it, so the result is 1. A period ends a word and so does a
// following space: in " MOVE.SECTION" SECTION is word 3 and marks a section header, while in "
// MOVE. SECTION" word 3 is empty, SECTION is word 4 and MOVE counts.
constexpr std::array kRows = {
    // Headers, anywhere in the file.
    RecogniseRow{"the header sets the flag", " PROCEDURE DIVISION.", kBefore, kAfter, "", 0, ""},
    RecogniseRow{"a header with USING is a header", " PROCEDURE DIVISION USING A B.", kBefore,
                 kAfter, "", 0, ""},
    RecogniseRow{"spaces between the keywords do not matter", " PROCEDURE    DIVISION", kBefore,
                 kAfter, "", 0, ""},
    RecogniseRow{"PROCEDURE. DIVISION. is no header: word 3 is empty", " PROCEDURE. DIVISION.",
                 kBefore, kBefore, "", 0, ""},
    RecogniseRow{"a lower-case header is no header", " procedure division.", kBefore, kBefore, "",
                 0, ""},
    RecogniseRow{"DIVISIONS is not DIVISION", " PROCEDURE DIVISIONS.", kBefore, kBefore, "", 0, ""},
    RecogniseRow{"a header starting in column 7 is no header: word 2 is DIVISION",
                 "PROCEDURE DIVISION.", kBefore, kBefore, "", 0, ""},
    RecogniseRow{"a header after a malformed one still counts statements",
                 " PROCEDURE. DIVISION.\n MOVE A TO B.\n PROCEDURE DIVISION.\n MOVE A TO B.",
                 kBefore, kAfter, "", 1, "MOVE"},
    RecogniseRow{"a file whose only header is malformed counts nothing",
                 " procedure division.\n MOVE A TO B.\n DISPLAY X.", kBefore, kBefore, "", 0, ""},
    RecogniseRow{"a second header keeps the flag and counts nothing", " PROCEDURE DIVISION.",
                 kAfter, kAfter, "", 0, ""},
    // Program names.
    RecogniseRow{"PROGRAM-ID, period, space, name", " PROGRAM-ID. SAMPLE01.", kBefore, kBefore,
                 "SAMPLE01", 0, ""},
    RecogniseRow{"a long name is taken whole", " PROGRAM-ID.  VERYLONGNAME.", kBefore, kBefore,
                 "VERYLONGNAME", 0, ""},
    RecogniseRow{"a short name is taken as it is", " PROGRAM-ID. AB.", kBefore, kBefore, "AB", 0,
                 ""},
    RecogniseRow{"no period after PROGRAM-ID gives no name", " PROGRAM-ID SAMPLE01.", kBefore,
                 kBefore, "", 0, ""},
    RecogniseRow{"no space after the period gives no name", " PROGRAM-ID.SAMPLE01.", kBefore,
                 kBefore, "", 0, ""},
    RecogniseRow{"a space before the period gives no name", " PROGRAM-ID . SAMPLE01.", kBefore,
                 kBefore, "", 0, ""},
    RecogniseRow{"a name on the next line is not taken", " PROGRAM-ID.\n SAMPLE01.", kBefore,
                 kBefore, "", 0, ""},
    RecogniseRow{"a later PROGRAM-ID replaces the name",
                 " PROGRAM-ID. FIRST.\n PROGRAM-ID. SECOND.", kBefore, kBefore, "SECOND", 0, ""},
    RecogniseRow{"a later PROGRAM-ID without a name clears it", " PROGRAM-ID. FIRST.\n PROGRAM-ID.",
                 kBefore, kBefore, "", 0, ""},
    RecogniseRow{"lower case program-id is ignored", " program-id. sample.", kBefore, kBefore, "",
                 0, ""},
    RecogniseRow{"PROGRAM-ID after the header sets the name and is no statement",
                 " PROGRAM-ID. SUB1.", kAfter, kAfter, "SUB1", 0, ""},
    RecogniseRow{"the name keeps its case and its odd characters", " PROGRAM-ID. 'sub-1'.", kBefore,
                 kBefore, "'sub-1'", 0, ""},
    RecogniseRow{"two programs: the second name, the flag kept, only verbs counted",
                 " PROGRAM-ID. ONE.\n PROCEDURE DIVISION.\n MOVE A TO B.\n PROGRAM-ID. TWO.\n"
                 " DATA DIVISION.\n PROCEDURE DIVISION.\n MOVE C TO D.",
                 kBefore, kAfter, "TWO", 2, "MOVE"},
    // Statements before the header.
    RecogniseRow{"COPY before the header counts nothing", " COPY ABC.", kBefore, kBefore, "", 0,
                 ""},
    RecogniseRow{"MOVE before the header counts nothing", " MOVE A TO B.", kBefore, kBefore, "", 0,
                 ""},
    RecogniseRow{"PERFORM before the header counts nothing", " PERFORM P1.", kBefore, kBefore, "",
                 0, ""},
    // Statements after the header.
    RecogniseRow{"a section header counts nothing", " MAIN-PROC SECTION.", kAfter, kAfter, "", 0,
                 ""},
    RecogniseRow{"EXIT SECTION. counts nothing", " EXIT SECTION.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"a verb followed by SECTION is a section header", " MOVE SECTION", kAfter, kAfter,
                 "", 0, ""},
    RecogniseRow{"SECTION after a period is still word 3", " MOVE.SECTION", kAfter, kAfter, "", 0,
                 ""},
    RecogniseRow{"SECTION after period and space is word 4", " MOVE. SECTION", kAfter, kAfter, "",
                 1, "MOVE"},
    RecogniseRow{"SECTIONS is not SECTION", " MOVE SECTIONS", kAfter, kAfter, "", 1, "MOVE"},
    RecogniseRow{"a lone SECTION word is nothing", " SECTION.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"EXIT PARAGRAPH. counts EXIT", " EXIT PARAGRAPH.", kAfter, kAfter, "", 1, "EXIT"},
    RecogniseRow{"EXIT PROGRAM. counts EXIT", " EXIT PROGRAM.", kAfter, kAfter, "", 1, "EXIT"},
    RecogniseRow{"EXIT. counts EXIT", " EXIT.", kAfter, kAfter, "", 1, "EXIT"},
    RecogniseRow{"GO TO counts GO", " GO TO P1.", kAfter, kAfter, "", 1, "GO"},
    RecogniseRow{"GOBACK counts GOBACK, not GO", " GOBACK.", kAfter, kAfter, "", 1, "GOBACK"},
    RecogniseRow{"COPY counts COPY", " COPY ABC.", kAfter, kAfter, "", 1, "COPY"},
    RecogniseRow{"the first verb", " ADD 1 TO X", kAfter, kAfter, "", 1, "ADD"},
    RecogniseRow{"the last verb", " WRITE R.", kAfter, kAfter, "", 1, "WRITE"},
    RecogniseRow{"INITIATE", " INITIATE RPT.", kAfter, kAfter, "", 1, "INITIATE"},
    RecogniseRow{"INITIALIZE fills the ten characters", " INITIALIZE WS-A.", kAfter, kAfter, "", 1,
                 "INITIALIZE"},
    RecogniseRow{"INITIALIZED is no verb", " INITIALIZED X.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"GOBACKX is no verb", " GOBACKX.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"a lower-case verb counts nothing", " move a to b.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"a line counts once for its first word only", " IF A = B MOVE X TO Y", kAfter,
                 kAfter, "", 1, "IF"},
    RecogniseRow{"a statement over three lines counts once", " MOVE A\n     TO\n     B.", kAfter,
                 kAfter, "", 1, "MOVE"},
    RecogniseRow{"EXEC SQL over three lines counts one EXEC",
                 " EXEC SQL\n     SELECT X INTO :Y FROM T\n END-EXEC.", kAfter, kAfter, "", 1,
                 "EXEC"},
    RecogniseRow{"ELSE counts nothing", " ELSE", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"END-IF. counts nothing", " END-IF.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"WHEN OTHER counts nothing", " WHEN OTHER", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"ACCEPT is not in the table", " ACCEPT X.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"a paragraph name counts nothing", " P1.", kAfter, kAfter, "", 0, ""},
    RecogniseRow{"a paragraph name before a verb hides the verb", " P1. MOVE A TO B.", kAfter,
                 kAfter, "", 0, ""},
    RecogniseRow{"a debugging line counts its verb", "D   DISPLAY X.", kAfter, kAfter, "", 1,
                 "DISPLAY"},
    RecogniseRow{"a page-eject line counts its verb", "/    MOVE ROUTINES", kAfter, kAfter, "", 1,
                 "MOVE"},
    RecogniseRow{"an indicator joined to the verb makes the verb word 1", "/MOVE ROUTINES", kAfter,
                 kAfter, "", 0, ""},
    RecogniseRow{"a continuation line counts its verb", "-    MOVE A", kAfter, kAfter, "", 1,
                 "MOVE"},
    RecogniseRow{"a long word 1 from column 7 is skipped", "DEBUGGING-LINE MOVE A", kAfter, kAfter,
                 "", 1, "MOVE"},
    RecogniseRow{"a statement beginning in column 7 counts nothing", "MOVE A TO B.", kAfter, kAfter,
                 "", 0, ""},
    RecogniseRow{"a period in column 7 leaves the verb word 2", ".MOVE A", kAfter, kAfter, "", 1,
                 "MOVE"},
    RecogniseRow{"a period and a space in column 7 leave word 2 empty", ". MOVE A", kAfter, kAfter,
                 "", 0, ""},
    RecogniseRow{"a verb ending in column 72 counts", kPerformAt72, kAfter, kAfter, "", 1,
                 "PERFORM"},
    RecogniseRow{"a word cut at column 72 is compared as cut", kPerformInto73, kAfter, kAfter, "",
                 1, "PERFORM"},
    RecogniseRow{"a verb in columns 73-80 is never seen",
                 "                                                                  MOVE", kAfter,
                 kAfter, "", 0, ""},
    RecogniseRow{"several statements count for their own verbs in the table",
                 " MOVE A TO B\n MOVE C TO D\n MOVE E TO F", kAfter, kAfter, "", 3, "MOVE"},
};

// Compares one finished run with its row. It takes the single values because its two callers hold
// them in different types, RecognisedState and Measurement. The checks do not stop at the first
// mismatch, so a failing row reports all its differences at once.
void expectRowResult(const RecogniseRow& row, bool inProcedure, std::uint64_t statements,
                     const std::array<std::uint64_t, kVerbCount>& verbCounts,
                     std::string_view programName) {
  EXPECT_EQ(inProcedure, row.endInProcedure);
  EXPECT_EQ(programName, row.programId);
  EXPECT_EQ(statements, row.commands);
  // The sum catches what the loop alone would let through: if a row's verb were missing from
  // kVerbNames, each counter would be expected to be 0, and a run that counted nothing would pass.
  // A sum of 0 against 1 command then fails.
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    sum += verbCounts[i];
    // Only the row's own verb may have a count. For the GOBACK row the GOBACK entry must be 1 and
    // the GO entry 0, so a count that went to the wrong verb fails under that verb's name. Rows
    // with an empty verb have 0 commands and so expect 0 throughout.
    EXPECT_EQ(verbCounts[i], kVerbNames[i] == row.verb ? row.commands : 0U) << kVerbNames[i];
  }
  EXPECT_EQ(sum, row.commands);
}

TEST(RecogniseLine, Table) {
  for (const RecogniseRow& row : kRows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, then kept for all its lines: the flag, the counters and the last
    // name must survive from line to line but must not leak into the next row.
    RecognisedState state;
    state.inProcedureDivision = row.startInProcedure;
    for (const SourceLine& line : linesFromColumn7(row.lines)) {
      // Lines are judged one at a time, in file order. A MOVE spread over three lines gives 1,
      // because the lines that begin with TO and B. hold no verb at word 2.
      recogniseLine(splitWords(line), state);
    }
    // The name is compared after the last line, so a later PROGRAM-ID that replaced or cleared an
    // earlier one shows here.
    expectRowResult(row, state.inProcedureDivision, state.statements, state.verbCounts,
                    state.lastProgramName.view());
  }
}

// The line scan of measureFile must give every row the same result; a header line before the
// row's lines stands for a row that starts after the header.
TEST(MeasureFile, RecognisesEveryRowAsTheRules) {
  for (const RecogniseRow& row : kRows) {
    SCOPED_TRACE(row.name);
    // Not const, since a header line may still have to go in front.
    std::vector<SourceLine> lines = linesFromColumn7(row.lines);
    if (row.startInProcedure) {
      // The header has to come first, because statements count only after it. It adds nothing to
      // the totals itself, so the row's expected numbers hold unchanged.
      lines.insert(lines.begin(), lineFromColumn7(" PROCEDURE DIVISION."));
    }
    // No state is handed in here: the measurement has to find the header and carry flag, name and
    // counts across the records by itself.
    const analysis::Measurement m = measureContent(fileOfRecords(lines));
    expectRowResult(row, m.procedureDivision, m.statements, m.verbCounts, m.lastProgramName.view());
  }
}

// One lookup and the table position it must give; position 0 is free to mean no match because real
// positions begin at 1.
struct FindRow {
  std::string_view name;
  std::string_view word;
  int entry;  // 1-based table position, 0 for none
};

// The numbers pin the order of the verb table, so moving an entry listed here breaks its row even
// if the verb is still found. GOBACK stands before GO and INITIATE before INITIALIZE, which is not
// plain string order, so a search that assumes a sorted table would be wrong.
constexpr std::array kFindRows = {
    FindRow{"first verb", "ADD", 1},
    FindRow{"last verb", "WRITE", 51},
    FindRow{"GOBACK is found as itself, not as GO", "GOBACK", 24},
    FindRow{"GO is found as itself", "GO", 25},
    FindRow{"INITIATE stands before INITIALIZE", "INITIATE", 27},
    FindRow{"the longest verb", "INITIALIZE", 28},
    FindRow{"a longer word never equals a shorter verb", "GOBACKX", 0},
    FindRow{"a word one longer than the longest verb", "INITIALIZED", 0},
    FindRow{"lower case never equals a verb", "go", 0},
    FindRow{"a prefix of a verb is no verb", "EXI", 0},
    FindRow{"the empty word is no verb", "", 0},
    FindRow{"padding is not part of the word", "GO ", 0},
};

TEST(FindVerb, Table) {
  for (const FindRow& row : kFindRows) {
    SCOPED_TRACE(row.name);
    const std::optional<std::size_t> found = findVerb(row.word);
    if (row.entry == 0) {
      EXPECT_EQ(found, std::nullopt);
    } else {
      // The row counts from 1 and findVerb from 0: GOBACK is entry 24 and must come back as 23.
      // Comparing the optional itself also fails cleanly when nothing was found, without reading
      // an empty value.
      EXPECT_EQ(found, static_cast<std::size_t>(row.entry - 1));
    }
  }
}

}  // namespace
}  // namespace loctaly::testing
