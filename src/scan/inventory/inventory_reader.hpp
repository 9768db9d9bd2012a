#pragma once

#include "analysis/measure_file.hpp"
#include "scan/inventory/inventory.hpp"
#include "scan/inventory/unit_analysis.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Reads the text of one source, in pieces as they are read, into a SourceInventory: its
/// compilation units, their calls and entries, their figures and their procedure names.
///
/// Lines are physical lines, as kCompilerRules reads them: a line ends at its LF (a CR before it
/// is dropped), a 0x1A ends the text, a tab moves to the next stop of 8 columns. In the fixed
/// layout the code is columns 8 to 72, in the variable one columns 8 to 250; a line with '*' or
/// '/' in column 7 is a comment, one with '-' continues the literal the line before left open,
/// one with 'D' is code. In the free layout the code is the whole line. `*>` outside a literal
/// ends the code of a line. `>>SOURCE` and `$SET SOURCEFORMAT` lines switch the layout, as the
/// measurement reads them; every directive line is no code. Literals are in ' or ", a doubled
/// quote standing for one. Keywords are read in any case. The text of COPY and REPLACE
/// statements, up to their period, is skipped: copied text is not read here.
///
/// Units: each PROGRAM-ID, FUNCTION-ID, CLASS-ID and METHOD-ID header begins one, which ends at
/// its END PROGRAM (FUNCTION, CLASS, METHOD) or at the end of the text; a header while a unit is
/// open begins a unit nested in it. Code before any header (a copybook's) belongs to one unnamed
/// unit, read as procedure code unless it begins with a level number.
///
/// Calls, in the PROCEDURE DIVISION: `CALL literal|identifier`, `CANCEL` and each of its
/// operands, `ENTRY literal` (an entry, not a call), and within EXEC ... END-EXEC: CICS `LINK`
/// and `XCTL` with `PROGRAM(name)`, `START` and `RETURN` with `TRANSID(name)`, whatever the order
/// of their options, and SQL `CALL procedure` (a `:host-variable` is an identifier). A call by
/// identifier is static, to that literal, when the unit's own data items of that name have one
/// alphanumeric VALUE literal between them (level 88 conditions aside) and no MOVE in the unit
/// moves anything but that literal to the name (qualifiers and subscripts aside); otherwise it is
/// dynamic.
///
/// Decisions, in the PROCEDURE DIVISION outside EXEC blocks and USE statements: each IF; each
/// WHEN but WHEN OTHER (EVALUATE and SEARCH); each UNTIL (of PERFORM, inline or not, with VARYING
/// and each AFTER each bringing one); each AND and OR (but UNSTRING's DELIMITED ... OR); each
/// END phrase with or without AT, NOT AT END included; INVALID [KEY], SIZE ERROR, OVERFLOW and
/// EXCEPTION phrases, their NOT forms included; and for GO TO ... DEPENDING ON one per target.
///
/// Nesting: IF, EVALUATE and inline PERFORM (PERFORM followed by UNTIL, VARYING, WITH, TEST, a
/// statement, or a count and TIMES) open a level; END-IF, END-EVALUATE and END-PERFORM close the
/// innermost open one of their kind, and a period closes them all.
///
/// Procedure names: a sentence of the PROCEDURE DIVISION that is one word and a period is a
/// paragraph; `name SECTION [number].` is a section. A procedure name is referenced when a
/// PERFORM, GO TO, ALTER, SORT or MERGE INPUT or OUTPUT PROCEDURE, or USE FOR DEBUGGING names it
/// (qualified with OF or IN or not: the name alone is matched), when a THRU range covers it (every
/// paragraph and section from the first name to the last, as they stand), when it is the section
/// that holds a USE, and where control begins: the first procedure name of the division, or
/// the first after END DECLARATIVES, and when that is a section the paragraph right after it.
class InventoryReader {
 public:
  /// Reads into `out`, which must outlive the reader.
  explicit InventoryReader(SourceInventory& out) : analysis_(out) {}

  /// Begins a source whose first line is in `layout` (Fixed, Free or Variable; Auto is read as
  /// Fixed): `out` is emptied.
  void begin(analysis::SourceFormat layout);
  /// The next bytes of the source, as they come.
  void feed(std::string_view bytes);
  /// The end of the source: `out` is complete.
  void finish();
  /// Instead of `feed`, for a reader that splits and classifies lines itself (the measurement's
  /// line scan): the code of one code line numbered `number` (columns 8 on of a fixed or
  /// variable line, cut where its layout ends, or a whole free line), comments and directive
  /// lines left out; `continuation` when column 7 holds '-'. Lines come in order.
  void codeLine(std::uint64_t number, std::string_view code, bool continuation);

 private:
  void line(std::string_view bytes);
  [[nodiscard]] bool quickFixedLine(std::string_view bytes);
  void fixedLine(std::string_view bytes);
  void freeLine(std::string_view bytes);
  void code(std::string_view text, bool continuation);
  std::size_t window(std::string_view text, std::size_t at);
  std::size_t longWord(std::string_view text, std::size_t at);
  std::size_t readLiteral(std::string_view text, std::size_t from);
  void closeLiteral();
  void emit(TokenKind kind, std::string_view text = {});
  void word(std::string_view text);

  UnitAnalysis analysis_;
  analysis::SourceFormat layout_ = analysis::SourceFormat::Fixed;
  std::uint64_t lineNumber_ = 0;
  bool ended_ = false;
  std::string partial_;   // a line the last piece cut
  std::string expanded_;  // a line with tabs, expanded
  // Where the memory the line being read lies in ends, when more than the line may be read.
  const char* readableEnd_ = nullptr;
  // A literal the line left open, which a continuation line may go on with.
  std::string literal_;
  bool literalOpen_ = false;
  char quote_ = 0;
  std::uint64_t literalLine_ = 0;
};

/// The layout a source begins in, by analysis::opensFree's DetectionRule::Areas, as the scan's
/// measurement decides it: `opening` is the text's first analysis::kOpeningBytes bytes (or the
/// whole text), with 16 readable bytes behind them.
[[nodiscard]] analysis::SourceFormat openingLayout(std::string_view opening);

/// The inventory of a whole text, read in `layout`, Auto deciding it by openingLayout.
void takeInventory(std::string_view text, SourceInventory& out,
                   analysis::SourceFormat layout = analysis::SourceFormat::Auto);

}  // namespace loctaly::scan
