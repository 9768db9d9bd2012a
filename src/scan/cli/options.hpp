#pragma once

#include "analysis/measure_file.hpp"
#include "textio/ebcdic_decoder.hpp"
#include "scan/measure/copy_rules.hpp"
#include "scan/measure/row.hpp"
#include "scan/walk/selection.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace loctaly::scan {

enum class ProgressMode { Auto, Always, Never };

/// The output forms of --format, in the order of the table of forms (see output_forms.hpp):
/// the aligned table for a terminal, CSV, one JSON document, a Markdown table, one
/// self-contained HTML page.
enum class Format { Table, Csv, Json, Markdown, Html, Dot };

/// How `--encoding` has the files read: each as its bytes show it (EBCDIC decoded by the code
/// page named, IBM037 unless one is given), or every one as ASCII.
enum class EncodingChoice { Auto, Ascii, CodePage };

/// The EBCDIC code page of `--encoding=auto`.
inline constexpr std::string_view kDefaultCodePage = "IBM037";
/// The longest fixed record `--record-length` accepts: a record longer than the longest line
/// of the variable layout would hold nothing a compiler reads.
inline constexpr std::size_t kMaxRecordLength = 32760;

/// What `--duplicates` tells files with the same content by: their bytes, or their text (see
/// TextNormaliser).
enum class DuplicateRule { Bytes, Text };

/// What the command line asks for: a run, or one of the two texts that end it at once.
enum class ScanAction { Run, ShowHelp, ShowVersion };

/// The most workers `-j` accepts; more would only cost memory and threads.
inline constexpr std::size_t kMaxJobs = 1024;
/// Exit status of a run ended by a bad option or value.
inline constexpr int kUsageExitStatus = 2;

/// A parsed command line.
struct ScanOptions {
  ScanAction action = ScanAction::Run;
  /// As given; empty means the current directory, with paths printed without "./".
  std::vector<std::string> paths;
  /// The extensions to select inside directories, in ASCII lower case, without a leading '.'.
  std::vector<std::string> extensions;
  bool allFiles = false;
  bool hidden = false;
  bool follow = false;
  /// Glob patterns, in the order given.
  std::vector<std::string> excludes;
  Format format = Format::Table;
  GroupBy grouping = GroupBy::File;
  bool verbs = false;
  SortKey sort = SortKey::Path;
  std::size_t jobs = 1;
  /// The `-o` file; empty for standard output (also when "-" is given).
  std::string outputPath;
  /// A `-o` file that nobody may write is replaced all the same.
  bool force = false;
  ProgressMode progress = ProgressMode::Auto;
  analysis::SourceFormat sourceFormat = analysis::SourceFormat::Auto;
  EncodingChoice encoding = EncodingChoice::Auto;
  /// The code page EBCDIC files are decoded by, in ASCII upper case: kDefaultCodePage unless
  /// `--encoding` names one, which iconv knows as an EBCDIC page (checked while parsing).
  std::string codePage = std::string(kDefaultCodePage);
  /// The length of the records of an EBCDIC file whose records have no line ends.
  std::size_t recordLength = textio::kDefaultFixedRecordLength;
  /// The copybooks each file names, in the CSV and Markdown forms (JSON always has them); with
  /// copybook rows, the files that copy each one.
  bool copies = false;
  /// Directories searched for copybooks after the PATHs, in order; their files are measured
  /// for the copybook rows alone.
  std::vector<std::string> copyPaths;
  /// The extensions a copy statement's name is tried with, in order (see CopyRules).
  std::vector<std::string> copyExtensions{kDefaultCopyExtensions.begin(),
                                          kDefaultCopyExtensions.end()};
  /// Patterns of further system copybooks.
  std::vector<std::string> systemCopybooks;
  /// Each group of files with the same bytes counted once in the totals.
  bool unique = false;
  /// What files with the same content are told by, and whether `--duplicates` asked for them,
  /// which has the table look for them too.
  DuplicateRule duplicates = DuplicateRule::Bytes;
  bool duplicatesAsked = false;
  /// The two PATHs are OLD and NEW, each a directory to measure or a JSON output to read, and
  /// the output is what changed between them.
  bool compare = false;
  /// With compare: the files that did not change get a row too.
  bool allRows = false;
  /// How the CSV forms write text fields.
  CsvText csvText = CsvText::Exact;
  /// The lists of calls of --by=program in the CSV and Markdown forms (JSON always has them).
  bool calls = false;
  /// Globs naming system programs besides the built-in ones, in the order given.
  std::vector<std::string> systemPrograms;

  friend bool operator==(const ScanOptions&, const ScanOptions&) = default;
};

/// A command line that cannot run: `message` is the line that names the option or value, without
/// a line end; `text()` adds the usual pointer to --help.
struct OptionError {
  std::string message;

  /// Both lines, each ended by LF, as they go to standard error.
  [[nodiscard]] std::string text() const;
};

using ParsedOptions = std::variant<ScanOptions, OptionError>;

/// Parses the arguments after the program name, GNU style: options and PATHs in any order, long
/// options abbreviated to any unambiguous prefix, "--" ending the options. `defaultJobs` is what
/// `-j` means when it is not given (the usable processors), limited to kMaxJobs. `--help` and
/// `--version` end the parsing where they stand, so an error after them is not seen. A code page
/// `--encoding` names is looked up (iconv's tables, once a name). Writes
/// nothing. Uses getopt_long, whose state is global: not safe to call from two threads at once.
[[nodiscard]] ParsedOptions parseScanOptions(std::span<const std::string_view> arguments,
                                             std::size_t defaultJobs);

/// The rules every file is measured by: a compiler's, in the source format asked for.
[[nodiscard]] analysis::MeasureRules measureRulesOf(const ScanOptions& options);

/// Whether the copy statements must be looked for: only where some output shows them, that is
/// the copybook rows (of --by=copybook or of a form that needs every row first), and the file
/// rows of --copies or of a form that always shows the copies; never to compare.
[[nodiscard]] bool copiesNeeded(const ScanOptions& options);

/// Whether the files are read for the program inventory too: only where its rows are asked
/// for, so that other runs never pay for it.
[[nodiscard]] bool inventoryNeeded(const ScanOptions& options);
/// Whether files with the same bytes are looked for: where the rows of the form name them
/// (but grouped by copybook), or --duplicates asks for them, and under --unique; never to
/// compare. The table leaves them out unless asked, so that a first look at a tree keeps one record
/// per content neither in memory nor in time.
[[nodiscard]] bool duplicatesNeeded(const ScanOptions& options);

/// The text of --help, every line ended by LF and at most 80 columns wide; its list of output
/// forms is the table of forms' (see output_forms.hpp).
[[nodiscard]] std::string_view helpText();
/// The text of --version: "loctaly-scan " and the project version, then LF.
[[nodiscard]] std::string_view versionText();

}  // namespace loctaly::scan
