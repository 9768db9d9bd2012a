#pragma once

#include "analysis/line_search.hpp"
#include "analysis/source_columns.hpp"
#include "analysis/verb_table.hpp"
#include "textio/file_status.hpp"
#include "textio/text_record_file.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace loctaly::analysis {

/// How keywords (PROCEDURE DIVISION, PROGRAM-ID, SECTION and the verbs) must be written to be
/// recognised.
enum class KeywordCase {
  UpperOnly,  // exactly as the verb table spells them
  AnyCase,    // ASCII letters in either case, as compilers read them; no byte from 0x80 on folds
};

/// The names a measurement takes from PROGRAM-ID lines. Word 4 of the first and of the last
/// such line (`firstProgramName`, `lastProgramName`) is taken under every rule.
enum class ProgramNameRule {
  Word4,  // those alone, as loctaly's report shows them
  /// Also `programName`, the name the first PROGRAM-ID line declares, read as a compiler reads
  /// it. After the keyword and any spaces, at most one period and the spaces after it, the name
  /// begins; when nothing follows there up to column 72, it begins at the first byte that is no
  /// space from column 8 on of the next valid line, whatever that line holds. A name in quotes
  /// (' or ") is the text between them; any other ends at a space or a period. Cut to
  /// kDeclaredNameLength bytes; a quote left open takes the text up to column 72, cut, without
  /// the spaces at its end.
  Declared,
};

/// How a file's lines are laid out, at its start. Where the rules obey directives, a directive
/// line switches the layout from the next line on, anywhere in the file: `>>SOURCE [FORMAT]
/// [IS] FREE|FIXED|VARIABLE` and `$SET` with `SOURCEFORMAT"FREE"`, `SOURCEFORMAT'FREE'`,
/// `SOURCEFORMAT(FREE)`, FIXED or VARIABLE, in any case: in fixed and variable layout as the
/// first text from column 7 on, in free layout as the first text of the line. VARIABLE asks for
/// the variable layout under LineRule::Physical and for the fixed one under LineRule::Records.
/// Directive lines are code lines; one that asks for the layout in force changes nothing.
enum class SourceFormat {
  /// 80-column records: sequence area, indicator in column 7, code in columns 8 to 72.
  Fixed,
  /// A line is one record up to its LF whatever its length, read with the fixed records'
  /// special bytes (a CR is dropped, a NUL takes the next byte as it is, 0x1A ends the data), a
  /// TAB as one space. A line whose first text is `*>` is a comment, a line of spaces alone a
  /// blank comment; every other line is code, a `*>` after code included. Keywords are looked
  /// for from the line's first word, wherever it begins, within the 256 bytes from it; a
  /// line beginning `>>D ` is a debugging line, looked at from the word after `>>D`.
  Free,
  /// Fixed, unless the file's own opening lines show it is free (`opensFree`, in
  /// format_detection.hpp, says how, by the rules' DetectionRule).
  Auto,
  /// The fixed layout with the code running to the end of the line: each line one record of
  /// up to 250 columns (textio's readWideLineRecord), classified and searched from column 7 to
  /// its end. Under LineRule::Records it is the fixed layout.
  Variable,
};

/// How the lines of the fixed and variable layouts are cut from a file.
enum class LineRule {
  /// 80-column records, as loctaly's report reads them: a longer line goes on as the next
  /// record, and so does what follows a tab at or past column 72.
  Records,
  /// Physical lines, as compilers read them: a line ends at its LF or at the end of the data,
  /// and is read as one record; what the record has no room for is dropped (textio's
  /// readLineRecord). Columns 73 on of a fixed line are never read, so that every line number
  /// is the line an editor shows.
  Physical,
};

/// Which lines of the fixed and variable layouts are comment lines. Under both, a line with '*'
/// in column 7, and a blank line (nothing but spaces from column 7 to the end of the code),
/// are.
enum class CommentRule {
  Star,  // those alone, as loctaly's report counts them
  /// Also, as compilers read them, a line with '/' in column 7 (a page eject), and a line whose
  /// first text from column 8 on is the floating comment indicator `*>`.
  Compiler,
};

/// Which headers begin a compilation unit: their lines count in `programIdLines`, and the first
/// and last of them give the program names, as PROGRAM-ID lines do.
enum class UnitRule {
  ProgramId,  // PROGRAM-ID alone
  EveryUnit,  // PROGRAM-ID, FUNCTION-ID, CLASS-ID and METHOD-ID, keywords as KeywordCase says
};

/// How SourceFormat::Auto reads a file's opening lines; format_detection.hpp states both rules.
enum class DetectionRule {
  Indicators,  // column 7 of the lines whose sequence area holds text
  Areas,       // also whether the sequence area holds numbers, and text past column 72
};

/// The layouts a measured file's code lines were read in.
enum class FoundFormat { Fixed, Free, Mixed };

/// The longest name `ProgramNameRule::Declared` keeps.
inline constexpr std::size_t kDeclaredNameLength = 30;

/// The rules one measurement follows. Each combination of what changes a line's scan is
/// compiled as a line scan of its own, so a rule one program never asks for costs it nothing
/// per line.
struct MeasureRules {
  KeywordCase keywords = KeywordCase::UpperOnly;
  ProgramNameRule names = ProgramNameRule::Word4;
  SourceFormat format = SourceFormat::Fixed;
  /// Whether directives in the file switch the layout.
  bool directives = false;
  LineRule lines = LineRule::Records;
  CommentRule comments = CommentRule::Star;
  UnitRule units = UnitRule::ProgramId;
  DetectionRule detection = DetectionRule::Indicators;
  /// Whether the file is read as if a PROCEDURE DIVISION header stood before its first line,
  /// as the text of a copybook copied after such a header is: every line counts in the
  /// procedure division and its verbs as statements, and `procedureDivision` is true.
  bool procedureFromStart = false;

  friend constexpr bool operator==(const MeasureRules&, const MeasureRules&) = default;
};

/// The rules of a report on one directory in loctaly's fixed layout: the default.
inline constexpr MeasureRules kReportRules{};
/// The rules for measuring a whole code base: keywords as compilers read them, the name each
/// program declares, and each file in the layout it shows and its directives ask for.
inline constexpr MeasureRules kCodeBaseRules{KeywordCase::AnyCase, ProgramNameRule::Declared,
                                             SourceFormat::Auto, true};
/// The code base's rules with every line read as compilers read it: physical lines, page
/// ejects and floating comments as comments, every kind of compilation unit, and the layout
/// told from the sequence area and the length of the code too.
inline constexpr MeasureRules kCompilerRules{.keywords = KeywordCase::AnyCase,
                                             .names = ProgramNameRule::Declared,
                                             .format = SourceFormat::Auto,
                                             .directives = true,
                                             .lines = LineRule::Physical,
                                             .comments = CommentRule::Compiler,
                                             .units = UnitRule::EveryUnit,
                                             .detection = DetectionRule::Areas};

/// A program name as a rule takes it from its line, neither padded nor changed: word 4 whole, up
/// to its first space or period or the end of the analysed columns; or a declared name. A value
/// without heap storage.
class ProgramName {
 public:
  static constexpr std::size_t kCapacity = kAnalysedColumns;

  constexpr ProgramName() = default;
  /// `text` cut to kCapacity bytes; `cut` says that a rule cut the name before.
  constexpr explicit ProgramName(std::string_view text, bool cut = false)
      : length_(static_cast<std::uint8_t>(std::min(text.size(), kCapacity))),
        cut_(cut || text.size() > kCapacity) {
    std::copy_n(text.data(), length_, chars_.begin());
  }

  [[nodiscard]] constexpr std::string_view view() const { return {chars_.data(), length_}; }
  [[nodiscard]] constexpr bool empty() const { return length_ == 0; }
  /// Whether the name as written was longer than what is kept.
  [[nodiscard]] constexpr bool cut() const { return cut_; }

  friend constexpr bool operator==(const ProgramName& a, const ProgramName& b) {
    return a.view() == b.view();
  }

 private:
  std::array<char, kCapacity> chars_{};
  std::uint8_t length_ = 0;
  bool cut_ = false;
};

/// What one file holds, counted whole: no count here ever wraps.
struct Measurement {
  std::uint64_t allLines = 0;
  std::uint64_t validLines = 0;
  std::uint64_t commentLines = 0;
  /// The comment lines whose columns 7 to 72 are all spaces (fixed layout) or that hold nothing
  /// but spaces (free layout).
  std::uint64_t blankLines = 0;
  /// The lines counted as statements: the sum of `verbCounts`.
  std::uint64_t statements = 0;
  /// The valid and comment lines after the PROCEDURE DIVISION header (0 without a header).
  std::uint64_t procedureValidLines = 0;
  std::uint64_t procedureCommentLines = 0;
  /// The statements of each verb, in the verb table's order.
  std::array<std::uint64_t, kVerbCount> verbCounts{};
  /// The lines recognised as PROGRAM-ID lines, before the PROCEDURE DIVISION header or after it
  /// (under UnitRule::EveryUnit, the header lines of every compilation unit).
  std::uint64_t programIdLines = 0;
  /// Word 4 of the first and of the last PROGRAM-ID line (of any unit's header line under
  /// UnitRule::EveryUnit; in any case under AnyCase); empty without one, and empty too when that
  /// line holds no name.
  ProgramName firstProgramName;
  ProgramName lastProgramName;
  /// Under ProgramNameRule::Declared, the name the first PROGRAM-ID line declares (see there;
  /// the first unit's header line under UnitRule::EveryUnit); empty without one, and always
  /// empty under ProgramNameRule::Word4.
  ProgramName programName;
  /// Whether a PROCEDURE DIVISION header was found.
  bool procedureDivision = false;
  /// The layouts the code lines other than directive lines were read in, Mixed when more than
  /// one, the variable layout counting as a layout of its own there and as Fixed alone; in a
  /// file without such lines, the layout in force at its end. Fixed under SourceFormat::Fixed
  /// without directives.
  FoundFormat format = FoundFormat::Fixed;
  /// Of those code lines, the ones read in the variable layout.
  std::uint64_t variableCodeLines = 0;
  /// How the reading ended: "10" at the end of the file, else the status of the failed read.
  textio::FileStatus ending = textio::FileStatus::endOfFile();
  /// The raw errno of the read that failed (`ending` is then "9" + 24), or 0.
  int readError = 0;

  /// Whether the file was read to its end, rather than cut short by a failed read.
  [[nodiscard]] bool readToEnd() const { return ending.isEndOfFile(); }

  friend bool operator==(const Measurement&, const Measurement&) = default;
};

/// The longest copybook or library name a copy statement hands on; longer ones are cut.
inline constexpr std::size_t kCopyNameLength = 255;

/// One copybook a file names, by `COPY name [OF|IN library]` or `EXEC SQL INCLUDE name`: the name
/// and library as written, without quotes (library empty when none is given), and the number of
/// the line (as counted in `allLines`, from 1) on which the name stands. The views last until
/// the sink's call returns. Statements are looked for in the code lines' text (columns 8 to 72
/// of fixed lines whose indicator is neither * nor /, columns 8 on of variable ones; all of a
/// free line), outside literals and before a `*>`; keywords are written as the rules'
/// KeywordCase says. The words of one statement may stand on several lines, comment lines
/// between them. SQLCA and SQLDA, which the SQL precompiler supplies, are no copybooks. Names
/// longer than kCopyNameLength are cut, and `cut` tells of it.
struct CopyStatement {
  std::string_view name;
  std::string_view library;
  std::uint64_t line = 0;
  /// Whether the statement stands after the file's PROCEDURE DIVISION header.
  bool procedure = false;
  /// Whether the name or the library was longer than kCopyNameLength and cut to it.
  bool cut = false;
};

/// Takes the copy statements of a file in the order they stand.
class CopySink {
 public:
  CopySink() = default;
  CopySink(const CopySink&) = delete;
  CopySink& operator=(const CopySink&) = delete;
  virtual ~CopySink() = default;
  virtual void copied(const CopyStatement& statement) = 0;
};

/// Measures `source`, open for input, from its read position to its end or its first failed
/// read, after which nothing more is read. Shows nothing and changes nothing but `source`;
/// calls on different files may run on several threads at once.
/// With `copies`, every copy statement outside comments is handed to it as the file is read;
/// without, none is looked for. A read that fails may leave some statements of the line it
/// cut short handed on.
[[nodiscard]] Measurement measureFile(textio::TextRecordFile& source,
                                      const MeasureRules& rules = {}, CopySink* copies = nullptr);

/// `measureFile` through the line search `search`, so that tests can hold every search to the
/// same results. Empty, reading nothing, when this processor or build cannot run it.
[[nodiscard]] std::optional<Measurement> measureFileWith(LineSearch search,
                                                         textio::TextRecordFile& source,
                                                         const MeasureRules& rules = {},
                                                         CopySink* copies = nullptr);

}  // namespace loctaly::analysis
