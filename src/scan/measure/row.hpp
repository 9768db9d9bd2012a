#pragma once

#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "scan/text/scratch.hpp"
#include "scan/text/text_escape.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The statement verbs, upper case, in the order of every verb column and of `Figures::verbs`:
/// the counting core's own.
using analysis::kVerbCount;
using analysis::kVerbNames;

/// What a row stands for; printed as `program`, `copybook`, `directory`, `total`.
enum class RowKind { Program, Copybook, Directory, Total };

/// The figures of one file, or the sums of the files under a directory row or the totals.
struct Figures {
  std::uint64_t files = 0;
  std::uint64_t programs = 0;
  std::uint64_t copybooks = 0;
  std::uint64_t lines = 0;
  std::uint64_t code = 0;
  std::uint64_t comment = 0;
  std::uint64_t blank = 0;
  std::uint64_t statements = 0;
  std::uint64_t procedureCode = 0;
  std::uint64_t procedureComment = 0;
  std::uint64_t bytes = 0;
  std::array<std::uint64_t, kVerbCount> verbs{};
  /// The files read in each layout: a file row holds 1 in one of them.
  std::uint64_t fixedFiles = 0;
  std::uint64_t freeFiles = 0;
  std::uint64_t mixedFiles = 0;
  /// The files whose bytes are those of a file before them in path order.
  std::uint64_t duplicates = 0;

  /// Adds every figure and verb count of `other` to this one. Defined beside the fields, so
  /// that a new figure and its sum are written together (rows/row_columns.hpp shows it).
  void add(const Figures& other) {
    files += other.files;
    programs += other.programs;
    copybooks += other.copybooks;
    lines += other.lines;
    code += other.code;
    comment += other.comment;
    blank += other.blank;
    statements += other.statements;
    procedureCode += other.procedureCode;
    procedureComment += other.procedureComment;
    bytes += other.bytes;
    for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
      verbs[verb] += other.verbs[verb];
    }
    fixedFiles += other.fixedFiles;
    freeFiles += other.freeFiles;
    mixedFiles += other.mixedFiles;
    duplicates += other.duplicates;
  }
};

/// A copybook a file names, as its copy statement has it (see analysis::CopyStatement).
struct CopyReference {
  std::string name;
  std::string library;
  std::uint64_t line = 0;
  /// Whether the statement stands after its file's PROCEDURE DIVISION header: shown nowhere,
  /// and no part of a statement's identity.
  bool procedure = false;

  friend bool operator==(const CopyReference& a, const CopyReference& b) {
    return a.name == b.name && a.library == b.library && a.line == b.line;
  }
};

/// A copybook's figures read as the text of a procedure division (see
/// analysis::MeasureRules::procedureFromStart): its statements and its procedure lines.
struct ProcedureFigures {
  bool measured = false;
  std::uint64_t statements = 0;
  std::uint64_t code = 0;
  std::uint64_t comment = 0;
  /// The verbs that occur, each with its statements, in verb order.
  std::vector<std::pair<std::uint8_t, std::uint64_t>> verbs;
};

/// One output row. `path` and `programId` are bytes exactly as found (any bytes, the writers
/// escape them); `root` is the PATH argument the row came from.
struct Row {
  RowKind kind = RowKind::Program;
  std::string path;
  std::string root;
  std::string programId;
  Figures figures;
  /// For a file row: the layout its code lines were read in, the copybooks it names (when they
  /// are looked for) and, for a duplicate, the path of the first file with the same bytes.
  analysis::FoundFormat format = analysis::FoundFormat::Fixed;
  std::vector<CopyReference> copies;
  std::string duplicateOf;
  /// For a file row: how its bytes were read, "ascii", the code page it was decoded by
  /// ("IBM037"), or "binary" for one that was no text and was not measured; and whether its
  /// code lines, read as fixed, were read in the variable layout.
  std::string encoding;
  bool variable = false;
};

/// An input that could not be measured: the path as printed and the reason (strerror's text).
struct ScanError {
  std::string path;
  std::string reason;
};

/// What one row sums; printed as `file`, `directory`, `total`, `copybook`, `program`, `call`.
enum class GroupBy { File, Directory, Total, Copybook, Program, Call };

/// The order of the rows (`--sort`): walk order, or descending by a figure, ties in walk order.
enum class SortKey {
  Path,
  Lines,
  Code,
  Statements,
  Comment,
  Blank,
  Bytes,
  Programs,
  ProcedureCode,
  ProcedureComment,
  // The inventory's figures, which only --by=program rows have.
  Decisions,
  Complexity,
  Paragraphs,
  Sections,
  GoTo,
  Alter,
  PerformThru,
  NextSentence,
  MaxNesting,
  UnreferencedParagraphs,
  FanIn,
  FanOut,
};

/// The name of the figure a sort by `key` orders by, which is also the key of its column:
/// "lines", "code", "statements", "comment", "blank", "bytes", "programs", "procedure_code" or
/// "procedure_comment"; empty for Path, whose order is the walk's.
[[nodiscard]] constexpr std::string_view sortFigureName(SortKey key) {
  switch (key) {
    case SortKey::Lines:
      return "lines";
    case SortKey::Code:
      return "code";
    case SortKey::Statements:
      return "statements";
    case SortKey::Comment:
      return "comment";
    case SortKey::Blank:
      return "blank";
    case SortKey::Bytes:
      return "bytes";
    case SortKey::Programs:
      return "programs";
    case SortKey::ProcedureCode:
      return "procedure_code";
    case SortKey::ProcedureComment:
      return "procedure_comment";
    case SortKey::Decisions:
      return "decisions";
    case SortKey::Complexity:
      return "complexity";
    case SortKey::Paragraphs:
      return "paragraphs";
    case SortKey::Sections:
      return "sections";
    case SortKey::GoTo:
      return "goto";
    case SortKey::Alter:
      return "alter";
    case SortKey::PerformThru:
      return "perform_thru";
    case SortKey::NextSentence:
      return "next_sentence";
    case SortKey::MaxNesting:
      return "max_nesting";
    case SortKey::UnreferencedParagraphs:
      return "unreferenced_paragraphs";
    case SortKey::FanIn:
      return "fan_in";
    case SortKey::FanOut:
      return "fan_out";
    case SortKey::Path:
      break;
  }
  return {};
}

/// Whether `key` orders by one of the inventory's figures, which only --by=program rows have.
[[nodiscard]] constexpr bool isInventorySortKey(SortKey key) {
  return key >= SortKey::Decisions;
}

/// The figure of `figures` (Figures, or any row's figures with the same names) that a sort by
/// `key` orders by; 0 for Path, and for a figure such rows do not have (the program rows' have
/// an overload of their own, in program_row.hpp).
template <typename RowFigures>
[[nodiscard]] constexpr std::uint64_t sortFigureOf(const RowFigures& figures, SortKey key) {
  switch (key) {
    case SortKey::Lines:
      return figures.lines;
    case SortKey::Code:
      return figures.code;
    case SortKey::Statements:
      return figures.statements;
    case SortKey::Comment:
      return figures.comment;
    case SortKey::Blank:
      return figures.blank;
    case SortKey::Bytes:
      return figures.bytes;
    case SortKey::Programs:
      return figures.programs;
    case SortKey::ProcedureCode:
      if constexpr (requires { figures.procedureCode; }) {
        return figures.procedureCode;
      }
      break;
    case SortKey::ProcedureComment:
      if constexpr (requires { figures.procedureComment; }) {
        return figures.procedureComment;
      }
      break;
    case SortKey::Path:
    case SortKey::Decisions:
    case SortKey::Complexity:
    case SortKey::Paragraphs:
    case SortKey::Sections:
    case SortKey::GoTo:
    case SortKey::Alter:
    case SortKey::PerformThru:
    case SortKey::NextSentence:
    case SortKey::MaxNesting:
    case SortKey::UnreferencedParagraphs:
    case SortKey::FanIn:
    case SortKey::FanOut:
      break;
  }
  return 0;
}

/// The two terms of a comment ratio, the comment written among the lines that are not blank:
/// (comment - blank) / (lines - blank).
struct CommentRatioTerms {
  std::uint64_t comment = 0;
  std::uint64_t written = 0;
};

/// The comment ratio's terms of `figures`.
[[nodiscard]] constexpr CommentRatioTerms commentRatioTerms(const Figures& figures) {
  return {figures.comment - figures.blank, figures.lines - figures.blank};
}

/// What the writers need to know of the command line.
struct OutputOptions {
  GroupBy by = GroupBy::File;
  /// The verb columns in the table, CSV and Markdown forms (JSON always has the verbs).
  bool verbs = false;
  /// The PATH arguments, as given.
  std::vector<std::string> roots;
  /// The program's name and version, "loctaly-scan X.Y.Z".
  std::string generator;
  /// The copybooks each file names, in the table (a count), CSV and Markdown forms (JSON always
  /// has them).
  bool copies = false;
  /// The lists of calls of --by=program in the CSV and Markdown forms (JSON always has them).
  bool calls = false;
  /// The order of the rows; only a writer that holds every row applies it (see RowPlan), the
  /// others are given their rows in this order.
  SortKey sort = SortKey::Path;
  /// How the CSV forms write text fields (paths, names, lists); numbers are always as they are.
  CsvText csvText = CsvText::Exact;
  /// Whether the files of `duplicateOf` have the text of an earlier file rather than its bytes.
  bool duplicatesByText = false;
  /// Where a writer that holds every row until the end may set them aside; none: in memory.
  Scratch* scratch = nullptr;
  /// The last name of the current directory, by which a page names the root "."; may be empty.
  std::string currentDirectoryName{};
};

/// The names of the row kinds, in RowKind order.
inline constexpr std::array<std::string_view, 4> kRowKindNames = {"program", "copybook",
                                                                  "directory", "total"};

/// `kind` as printed: "program", "copybook", "directory" or "total".
[[nodiscard]] std::string_view rowKindName(RowKind kind);

/// `by` as printed: "file", "directory", "total" or "copybook".
[[nodiscard]] std::string_view groupByName(GroupBy by);

/// The names of the layouts, in analysis::FoundFormat order, then the variable layout's, which
/// the core counts as fixed.
inline constexpr std::array<std::string_view, 4> kFoundFormatNames = {"fixed", "free", "mixed",
                                                                     "variable"};
/// The index of "variable" in kFoundFormatNames.
inline constexpr std::uint8_t kVariableFormatWord = 3;

/// `format` as printed: "fixed", "free" or "mixed".
[[nodiscard]] std::string_view foundFormatName(analysis::FoundFormat format);

/// The word of a file row's layout in kFoundFormatNames: "variable" for a fixed one read in the
/// variable layout.
[[nodiscard]] std::uint8_t formatWordOf(const Row& row);

/// What a file row's `encoding` says of a file that was no text.
inline constexpr std::string_view kBinaryEncoding = "binary";
/// What it says of a file read as it is.
inline constexpr std::string_view kAsciiEncoding = "ascii";

}  // namespace loctaly::scan
