/*
 * Pins down the command line of loctaly-scan: which arguments are accepted, what they set, and the
 * exact words said about those refused. Accepted rows start from a common set of defaults, apply
 * the change they expect and compare the whole result, while rejected rows compare the error
 * message. Later tests take parsed or hand-set options on to what is derived from them: the
 * measuring rules, and whether copies or duplicates must be recorded for the output asked. The
 * last ones check the help and version texts. Parsing must leave no state behind, as many command
 * lines are parsed in one process.
 */
#include "scan/cli/options.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

// Differs from every job count the rows ask for, so a -j that was read but not stored would still
// show 6 and fail its row.
constexpr std::size_t kDefaultJobs = 6;

// The arguments begin after the program's name: the first element is already an option or a path.
// The fixed job count keeps the results the same on machines with any number of processors.
ParsedOptions parse(const std::vector<std::string_view>& arguments) {
  return parseScanOptions(arguments, kDefaultJobs);
}

// What the parser must return when nothing is given. The extensions and the job count are filled
// in here because a plain ScanOptions is not yet that result; the table's first row, with no
// arguments and no change, holds this function and the parser to each other.
ScanOptions defaults() {
  ScanOptions options;
  options.extensions.assign(kDefaultExtensions.begin(), kDefaultExtensions.end());
  options.jobs = kDefaultJobs;
  return options;
}

// One command line that must parse. The change names only the fields the arguments should touch;
// the others stay at the defaults and are compared as well, so an option that also disturbs an
// unrelated field fails its row.
struct AcceptedRow {
  const char* name;
  std::vector<std::string_view> arguments;
  std::function<void(ScanOptions&)> change;  // from the defaults to what the row expects
};

TEST(ParseScanOptions, AcceptsEveryOptionInEveryForm) {
  // Long names may be cut to any prefix that fits one option alone, as --sou or --uniq here;
  // values are written in full. Where an option holds a single value the last one given wins, so
  // --record-length 1 followed by --rec=32760 leaves the maximum. An output of "-" is turned into
  // the empty path, which is how standard output is kept, and so "-o x -o -" undoes the earlier
  // file.
  const std::vector<AcceptedRow> rows = {
      {"nothing: the current directory, defaults", {}, [](ScanOptions&) {}},
      {"paths in the order given",
       {"app", "lib/", "."},
       [](ScanOptions& o) {
         // Paths are kept as typed, in order: the slash of "lib/" is not trimmed here.
         o.paths = {"app", "lib/", "."};
       }},
      {"options among the paths",
       {"app", "-f", "csv", "lib"},
       [](ScanOptions& o) {
         // A path does not end the options: "app" stands before -f and "lib" after its value, and
         // both are collected in their order.
         o.paths = {"app", "lib"};
         o.format = Format::Csv;
       }},
      {"'--' ends the options: paths that begin with '-'",
       {"--verbs", "--", "-x", "--format=xml", "--"},
       [](ScanOptions& o) {
         // Only the first "--" is a separator. What follows is a path whatever it looks like, so
         // --format=xml raises no error about its value and the second "--" is itself kept as a
         // path.
         o.verbs = true;
         o.paths = {"-x", "--format=xml", "--"};
       }},
      {"a lone '-' is a path", {"-"}, [](ScanOptions& o) { o.paths = {"-"}; }},
      {"an empty path is kept for the walk to report",
       {""},
       [](ScanOptions& o) { o.paths = {""}; }},
      {"--format=", {"--format=csv"}, [](ScanOptions& o) { o.format = Format::Csv; }},
      {"--format VALUE", {"--format", "json"}, [](ScanOptions& o) { o.format = Format::Json; }},
      {"-f VALUE", {"-f", "markdown"}, [](ScanOptions& o) { o.format = Format::Markdown; }},
      {"-fVALUE", {"-fcsv"}, [](ScanOptions& o) { o.format = Format::Csv; }},
      {"abbreviated --form=", {"--form=csv"}, [](ScanOptions& o) { o.format = Format::Csv; }},
      {"the last --format wins",
       {"-f", "csv", "--format=table"},
       [](ScanOptions& o) { o.format = Format::Table; }},
      {"--by=file", {"--by=file"}, [](ScanOptions& o) { o.grouping = GroupBy::File; }},
      {"--by=directory",
       {"--by=directory"},
       [](ScanOptions& o) { o.grouping = GroupBy::Directory; }},
      {"--by total", {"--by", "total"}, [](ScanOptions& o) { o.grouping = GroupBy::Total; }},
      {"--by=copybook", {"--by=copybook"}, [](ScanOptions& o) { o.grouping = GroupBy::Copybook; }},
      {"--source-format=auto, the default, given",
       {"--source-format=auto"},
       [](ScanOptions& o) { o.sourceFormat = analysis::SourceFormat::Auto; }},
      {"--source-format=fixed",
       {"--source-format=fixed"},
       [](ScanOptions& o) { o.sourceFormat = analysis::SourceFormat::Fixed; }},
      {"abbreviated --sou free",
       {"--sou", "free"},
       [](ScanOptions& o) { o.sourceFormat = analysis::SourceFormat::Free; }},
      {"the last --source-format wins",
       {"--source-format=free", "--source-format=auto"},
       [](ScanOptions& o) { o.sourceFormat = analysis::SourceFormat::Auto; }},
      {"--copies and --unique",
       {"--copies", "--uniq"},
       [](ScanOptions& o) {
         // The two flags are independent, and "--uniq" is enough of the second name to be told
         // from the others.
         o.copies = true;
         o.unique = true;
       }},
      {"--csv-safe", {"--csv-safe"}, [](ScanOptions& o) { o.csvText = CsvText::SpreadsheetSafe; }},
      {"--verbs", {"--verbs"}, [](ScanOptions& o) { o.verbs = true; }},
      {"abbreviated --verb", {"--verb"}, [](ScanOptions& o) { o.verbs = true; }},
      {"--sort=path", {"--sort=path"}, [](ScanOptions& o) { o.sort = SortKey::Path; }},
      {"--sort=lines", {"--sort=lines"}, [](ScanOptions& o) { o.sort = SortKey::Lines; }},
      {"--sort=code", {"--sor=code"}, [](ScanOptions& o) { o.sort = SortKey::Code; }},
      {"--sort=statements",
       {"--sort", "statements"},
       [](ScanOptions& o) { o.sort = SortKey::Statements; }},
      {"--sort=comment", {"--sort=comment"}, [](ScanOptions& o) { o.sort = SortKey::Comment; }},
      {"--sort=bytes", {"--sort=bytes"}, [](ScanOptions& o) { o.sort = SortKey::Bytes; }},
      {"--sort=procedure_code",
       {"--sort=procedure_code"},
       [](ScanOptions& o) { o.sort = SortKey::ProcedureCode; }},
      {"--duplicates=text",
       {"--duplicates=text"},
       [](ScanOptions& o) {
         // Two fields change: the rule itself, and the note that the option was given. A row that
         // expected the rule alone would fail the comparison of the whole struct.
         o.duplicates = DuplicateRule::Text;
         o.duplicatesAsked = true;
       }},
      {"--progress=auto",
       {"--progress=auto"},
       [](ScanOptions& o) { o.progress = ProgressMode::Auto; }},
      {"--progress=always",
       {"--progress=always"},
       [](ScanOptions& o) { o.progress = ProgressMode::Always; }},
      {"--progress=never",
       {"--pro=never"},
       [](ScanOptions& o) { o.progress = ProgressMode::Never; }},
      {"--all, --hidden, --follow",
       {"--all", "--hid", "--follow"},
       [](ScanOptions& o) {
         // "--hid" is long enough, while "--h" is refused because it fits both --hidden and
         // --help.
         o.allFiles = true;
         o.hidden = true;
         o.follow = true;
       }},
      {"--exclude repeats, in order, an empty glob included",
       {"--exclude=*.bak", "--exclude", "tmp", "--exc="},
       [](ScanOptions& o) {
         // An empty glob is kept as an entry of its own, unlike the empty values of --ext,
         // --copy-path and --system-copybook, which are errors. "--exc" is accepted where "--e"
         // would be ambiguous.
         o.excludes = {"*.bak", "tmp", ""};
       }},
      {"--ext replaces the list, in lower case, a leading dot forgiven",
       {"--ext=CBL,.Cpy,x1"},
       [](ScanOptions& o) {
         // The default extensions are gone, not added to. Each entry is lowered in case and loses
         // one leading dot, so ".Cpy" becomes "cpy"; the order of the list is kept.
         o.extensions = {"cbl", "cpy", "x1"};
       }},
      {"--ext repeats, adding",
       {"--ext=cbl", "--ext", "cob"},
       [](ScanOptions& o) {
         // Only the first --ext drops the defaults. The second one adds to what the first left, so
         // both extensions remain.
         o.extensions = {"cbl", "cob"};
       }},
      {"--copy-path repeats, in order; --copy-ext replaces its list, then adds",
       {"--copy-path=lib", "--copy-path", "/opt/copy", "--copy-ext=INC,.cpy", "--copy-ext", "x"},
       [](ScanOptions& o) {
         // Directories are stored as written, but extensions are normalized as for --ext:
         // "INC,.cpy" gives inc and cpy, and the later "x" is appended to them.
         o.copyPaths = {"lib", "/opt/copy"};
         o.copyExtensions = {"inc", "cpy", "x"};
       }},
      {"--system-copybook repeats, as given",
       {"--system-copybook=ABC*", "--system-copybook", "x?"},
       [](ScanOptions& o) {
         // Patterns keep their case, unlike extensions: "ABC*" is not lowered.
         o.systemCopybooks = {"ABC*", "x?"};
       }},
      {"-j N", {"-j", "4"}, [](ScanOptions& o) { o.jobs = 4; }},
      {"-jN", {"-j15"}, [](ScanOptions& o) { o.jobs = 15; }},
      {"--jobs=1", {"--jobs=1"}, [](ScanOptions& o) { o.jobs = 1; }},
      {"the largest job count", {"--jobs", "1024"}, [](ScanOptions& o) { o.jobs = 1024; }},
      {"leading zeros", {"-j", "007"}, [](ScanOptions& o) { o.jobs = 7; }},
      {"--source-format=variable",
       {"--source-format=variable"},
       [](ScanOptions& o) { o.sourceFormat = analysis::SourceFormat::Variable; }},
      {"--encoding=ascii", {"--encoding=ascii"}, [](ScanOptions& o) {
         o.encoding = EncodingChoice::Ascii;
       }},
      {"--encoding=auto after a page forgets the page",
       {"--encoding=IBM1047", "--enc", "auto"},
       [](ScanOptions&) {}},
      {"a page named in any case is kept as iconv lists it",
       {"--encoding=ibm1140"},
       [](ScanOptions& o) {
         // The choice and the page's name are set together, and the name comes back in iconv's
         // spelling: ibm1140 is stored as IBM1140. The row above, where auto follows a page,
         // expects no change at all, so auto must clear the stored name as well as the choice.
         o.encoding = EncodingChoice::CodePage;
         o.codePage = "IBM1140";
       }},
      {"an EBCDIC page beyond the listed ones",
       {"--encoding", "IBM500"},
       [](ScanOptions& o) {
         // The name is here the value of a separate argument, and it sets the same two fields as
         // the form with "=".
         o.encoding = EncodingChoice::CodePage;
         o.codePage = "IBM500";
       }},
      {"--record-length=N", {"--record-length=133"}, [](ScanOptions& o) { o.recordLength = 133; }},
      {"the shortest and longest records",
       {"--record-length", "1", "--rec=32760"},
       [](ScanOptions& o) { o.recordLength = kMaxRecordLength; }},
      {"-o FILE", {"-o", "out.csv"}, [](ScanOptions& o) { o.outputPath = "out.csv"; }},
      {"--output=FILE", {"--output=a b.json"}, [](ScanOptions& o) { o.outputPath = "a b.json"; }},
      {"-o - is standard output",
       {"-o", "x", "-o", "-"},
       [](ScanOptions& o) { o.outputPath = ""; }},
      {"a file named like an option after -o",
       {"-o", "--all"},
       [](ScanOptions& o) { o.outputPath = "--all"; }},
      {"--help", {"--help"}, [](ScanOptions& o) { o.action = ScanAction::ShowHelp; }},
      {"--help ends the parsing: a bad value after it is not seen",
       {"-f", "csv", "--help", "--format=xml"},
       [](ScanOptions& o) {
         // Parsing stops at --help, but what came before it is kept, so the format is csv. In the
         // other order, --format=xml before --help, the bad value is reported and no help is asked
         // for; the rejected rows hold that case.
         o.action = ScanAction::ShowHelp;
         o.format = Format::Csv;
       }},
      {"--version", {"--vers"}, [](ScanOptions& o) { o.action = ScanAction::ShowVersion; }},
  };
  // The trace names the row in each failure. It is needed because the checks below are the same
  // lines for the whole table.
  for (const AcceptedRow& row : rows) {
    SCOPED_TRACE(row.name);
    ScanOptions expected = defaults();
    row.change(expected);
    const ParsedOptions parsed = parse(row.arguments);
    // Must be an assertion that ends the test, since the std::get below would throw on an error
    // result. The streamed message is evaluated only on failure, when the variant does hold an
    // OptionError.
    ASSERT_TRUE(std::holds_alternative<ScanOptions>(parsed))
        << std::get<OptionError>(parsed).message;
    // Compares every field that the struct's operator== covers. A failure gives the row's name but
    // not the field that differs, as the values are not printed.
    EXPECT_TRUE(std::get<ScanOptions>(parsed) == expected);
  }
}

// One command line that must be refused, with the whole message expected. The message is the
// error's first line only; the hint about --help is added by text() and checked in a test of its
// own.
struct RejectedRow {
  std::vector<std::string_view> arguments;
  std::string_view message;
};

// The wording is compared exactly, so adding a format, a grouping or a sort key means changing the
// lists of valid arguments in these rows too.
TEST(ParseScanOptions, RejectsEveryBadOptionAndValueNamingIt) {
  // Values must match in full and in case, though option names may be shortened: CSV, js and dir
  // are refused. A bad value is reported under the long name even when given to -f or -j, whereas
  // a missing value after -f names the letter. Some rows fail on a combination, sometimes with a
  // default: --format=dot alone meets the default --by=file and is told so. For job counts, a
  // sign, a space or a trailing letter is refused, and so is a number of over twenty digits, too
  // large for 64 bits. With two bad values the first one given is reported.
  const std::vector<RejectedRow> rows = {
      {{"--format=xml"},
       "loctaly-scan: invalid argument 'xml' for '--format': valid arguments are table, csv, json, "
       "markdown, html and dot"},
      {{"-f", "xml"},
       "loctaly-scan: invalid argument 'xml' for '--format': valid arguments are table, csv, json, "
       "markdown, html and dot"},
      {{"--format="},
       "loctaly-scan: invalid argument '' for '--format': valid arguments are table, csv, json, "
       "markdown, html and dot"},
      {{"--format=CSV"},
       "loctaly-scan: invalid argument 'CSV' for '--format': valid arguments are table, csv, json, "
       "markdown, html and dot"},
      {{"--format=js"},
       "loctaly-scan: invalid argument 'js' for '--format': valid arguments are table, csv, json, "
       "markdown, html and dot"},
      {{"--by=dir"},
       "loctaly-scan: invalid argument 'dir' for '--by': valid arguments are file, directory, "
       "copybook, program, call and total"},
      {{"--by=copybooks"},
       "loctaly-scan: invalid argument 'copybooks' for '--by': valid arguments are file, "
       "directory, copybook, program, call and total"},
      {{"--by=COPYBOOK"},
       "loctaly-scan: invalid argument 'COPYBOOK' for '--by': valid arguments are file, directory, "
       "copybook, program, call and total"},
      {{"--sort=size"},
       "loctaly-scan: invalid argument 'size' for '--sort': valid arguments are path, lines, code, "
       "statements, comment, blank, bytes, programs, procedure_code, procedure_comment, decisions, "
       "complexity, paragraphs, sections, goto, alter, perform_thru, next_sentence, max_nesting, "
       "unreferenced_paragraphs, fan_in and fan_out"},
      {{"--format=dot"},
       "loctaly-scan: --by=file is not taken with --format=dot, which draws the call graph of "
       "--by=program"},
      {{"--format=dot", "--by=call"},
       "loctaly-scan: --by=call is not taken with --format=dot, which draws the call graph of "
       "--by=program"},
      {{"--calls", "--by=call"}, "loctaly-scan: --calls is taken only with --by=program"},
      {{"--sort=complexity"},
       "loctaly-scan: --sort=complexity is not taken with --by=file, whose rows have no such "
       "figure"},
      {{"--by=program", "--sort=lines"},
       "loctaly-scan: --sort=lines is not taken with --by=program, whose rows have no such "
       "figure"},
      {{"--by=call", "--sort=fan_in"},
       "loctaly-scan: --sort=fan_in is not taken with --by=call, whose rows are in walk order"},
      {{"--system-program="}, "loctaly-scan: invalid argument '' for '--system-program'"},
      {{"--duplicates=lines"},
       "loctaly-scan: invalid argument 'lines' for '--duplicates': valid arguments are bytes and "
       "text"},
      {{"--compare", "--sort=blank", "a", "b"},
       "loctaly-scan: --sort=blank is not taken with --compare, which compares no such figure"},
      {{"--compare", "--duplicates=text", "a", "b"},
       "loctaly-scan: --duplicates is not taken with --compare"},
      {{"--source-format=FREE"},
       "loctaly-scan: invalid argument 'FREE' for '--source-format': valid arguments are auto, "
       "fixed, free and variable"},
      {{"--source-format=VARIABLE"},
       "loctaly-scan: invalid argument 'VARIABLE' for '--source-format': valid arguments are auto, "
       "fixed, free and variable"},
      {{"--encoding=UTF-8"},
       "loctaly-scan: invalid argument 'UTF-8' for '--encoding': iconv knows it, but as no "
       "single-byte EBCDIC code page"},
      {{"--encoding=IBM939"},
       "loctaly-scan: invalid argument 'IBM939' for '--encoding': iconv knows it, but as no "
       "single-byte EBCDIC code page"},
      {{"--encoding=EBCDIC-NOWHERE"},
       "loctaly-scan: invalid argument 'EBCDIC-NOWHERE' for '--encoding': valid arguments are "
       "auto, ascii and the name of an EBCDIC code page iconv knows, such as IBM037"},
      {{"--encoding="},
       "loctaly-scan: invalid argument '' for '--encoding': valid arguments are auto, ascii and "
       "the name of an EBCDIC code page iconv knows, such as IBM037"},
      {{"--encoding"}, "loctaly-scan: option '--encoding' requires an argument"},
      {{"--record-length=0"},
       "loctaly-scan: invalid argument '0' for '--record-length': a number of bytes from 1 to "
       "32760"},
      {{"--record-length=32761"},
       "loctaly-scan: invalid argument '32761' for '--record-length': a number of bytes from 1 "
       "to 32760"},
      {{"--record-length=8O"},
       "loctaly-scan: invalid argument '8O' for '--record-length': a number of bytes from 1 to "
       "32760"},
      {{"--source-format="},
       "loctaly-scan: invalid argument '' for '--source-format': valid arguments are auto, fixed, "
       "free and variable"},
      {{"--source-format"}, "loctaly-scan: option '--source-format' requires an argument"},
      {{"--so=code"},
       "loctaly-scan: option '--so=code' is ambiguous; possibilities: '--sort' '--source-format'"},
      {{"--copies=yes"}, "loctaly-scan: option '--copies' doesn't allow an argument"},
      {{"--unique=1"}, "loctaly-scan: option '--unique' doesn't allow an argument"},
      {{"--csv-safe=yes"}, "loctaly-scan: option '--csv-safe' doesn't allow an argument"},
      {{"--progress=yes"},
       "loctaly-scan: invalid argument 'yes' for '--progress': valid arguments are auto, always "
       "and never"},
      {{"-j", "0"},
       "loctaly-scan: invalid argument '0' for '--jobs': a number of jobs from 1 to 1024"},
      {{"-j", "abc"},
       "loctaly-scan: invalid argument 'abc' for '--jobs': a number of jobs from 1 to 1024"},
      {{"-j", "99999999999"},
       "loctaly-scan: invalid argument '99999999999' for '--jobs': a number of jobs from 1 to "
       "1024"},
      {{"-j", "99999999999999999999999"},
       "loctaly-scan: invalid argument '99999999999999999999999' for '--jobs': a number of jobs "
       "from 1 to 1024"},
      {{"--jobs=1025"},
       "loctaly-scan: invalid argument '1025' for '--jobs': a number of jobs from 1 to 1024"},
      {{"-j", "-1"},
       "loctaly-scan: invalid argument '-1' for '--jobs': a number of jobs from 1 to 1024"},
      {{"-j", "+4"},
       "loctaly-scan: invalid argument '+4' for '--jobs': a number of jobs from 1 to 1024"},
      {{"-j", " 4"},
       "loctaly-scan: invalid argument ' 4' for '--jobs': a number of jobs from 1 to 1024"},
      {{"-j", "4x"},
       "loctaly-scan: invalid argument '4x' for '--jobs': a number of jobs from 1 to 1024"},
      {{"--jobs="},
       "loctaly-scan: invalid argument '' for '--jobs': a number of jobs from 1 to 1024"},
      {{"--ext="}, "loctaly-scan: invalid argument '' for '--ext'"},
      {{"--copy-ext=cpy,"}, "loctaly-scan: invalid argument 'cpy,' for '--copy-ext'"},
      {{"--copy-path="}, "loctaly-scan: invalid argument '' for '--copy-path'"},
      {{"--system-copybook="}, "loctaly-scan: invalid argument '' for '--system-copybook'"},
      {{"--compare", "a", "b", "--copy-path=lib"},
       "loctaly-scan: --copy-path is not taken with --compare"},
      {{"--ext=cbl,,cob"}, "loctaly-scan: invalid argument 'cbl,,cob' for '--ext'"},
      {{"--ext=cbl,"}, "loctaly-scan: invalid argument 'cbl,' for '--ext'"},
      {{"--ext=."}, "loctaly-scan: invalid argument '.' for '--ext'"},
      {{"--ext=tar.gz"}, "loctaly-scan: invalid argument 'tar.gz' for '--ext'"},
      {{"--ext=a/b"}, "loctaly-scan: invalid argument 'a/b' for '--ext'"},
      {{"-o", ""}, "loctaly-scan: invalid argument '' for '--output'"},
      {{"--output="}, "loctaly-scan: invalid argument '' for '--output'"},
      {{"--format"}, "loctaly-scan: option '--format' requires an argument"},
      {{"--form"}, "loctaly-scan: option '--format' requires an argument"},
      {{"-f"}, "loctaly-scan: option requires an argument -- 'f'"},
      {{"app", "-j"}, "loctaly-scan: option requires an argument -- 'j'"},
      {{"--output"}, "loctaly-scan: option '--output' requires an argument"},
      {{"--bogus"}, "loctaly-scan: unrecognized option '--bogus'"},
      {{"--bogus=1"}, "loctaly-scan: unrecognized option '--bogus=1'"},
      {{"--formats=csv"}, "loctaly-scan: unrecognized option '--formats=csv'"},
      {{"-x"}, "loctaly-scan: invalid option -- 'x'"},
      {{"-v"}, "loctaly-scan: invalid option -- 'v'"},
      {{"--fo"},
       "loctaly-scan: option '--fo' is ambiguous; possibilities: '--follow' '--format' '--force'"},
      {{"--ver"},
       "loctaly-scan: option '--ver' is ambiguous; possibilities: '--verbs' '--version'"},
      {{"--e=x"},
       "loctaly-scan: option '--e=x' is ambiguous; possibilities: '--ext' '--exclude' "
       "'--encoding'"},
      {{"--h"}, "loctaly-scan: option '--h' is ambiguous; possibilities: '--hidden' '--help'"},
      {{"--all=yes"}, "loctaly-scan: option '--all' doesn't allow an argument"},
      {{"--verb=1"}, "loctaly-scan: option '--verbs' doesn't allow an argument"},
      {{"--help=x"}, "loctaly-scan: option '--help' doesn't allow an argument"},
      {{"--format=csv", "-j", "0"},
       "loctaly-scan: invalid argument '0' for '--jobs': a number of jobs from 1 to 1024"},
      {{"-j", "0", "--format=xml"},
       "loctaly-scan: invalid argument '0' for '--jobs': a number of jobs from 1 to 1024"},
      {{"--format=xml", "--help"},
       "loctaly-scan: invalid argument 'xml' for '--format': valid arguments are table, csv, json, "
       "markdown, html and dot"},
  };
  // These rows have no name, so the arguments themselves make the trace. The brackets show where
  // each one begins and ends, which tells " 4" from "4" and makes an empty argument visible.
  for (const RejectedRow& row : rows) {
    std::ostringstream name;
    for (const std::string_view argument : row.arguments) {
      name << " [" << argument << "]";
    }
    SCOPED_TRACE(name.str());
    const ParsedOptions parsed = parse(row.arguments);
    // Ends the test if the line was accepted, since reading the message below needs an OptionError
    // in the variant.
    ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
    EXPECT_EQ(std::get<OptionError>(parsed).message, row.message);
  }
}

// Checks the whole text for the user: the message, a newline, the hint and a closing newline. The
// usage status is pinned to 2 as a number, because callers of the program see the number and not
// the constant.
TEST(ParseScanOptions, ErrorTextPointsToHelp) {
  const ParsedOptions parsed = parse({"--format=xml"});
  ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
  EXPECT_EQ(std::get<OptionError>(parsed).text(),
            "loctaly-scan: invalid argument 'xml' for '--format': valid arguments are table, csv, "
            "json, markdown, html and dot\n"
            "Try 'loctaly-scan --help' for more information.\n");
  EXPECT_EQ(kUsageExitStatus, 2);
}

// The default handed in is clamped, not refused: 0 becomes 1 and 5000 becomes the maximum, while 1
// and 15 pass unchanged. That differs from a count typed by the user, where 0 and 1025 are errors.
TEST(ParseScanOptions, DefaultJobsAreKeptWithinRange) {
  struct Row {
    std::size_t given;
    std::size_t expected;
  };
  for (const Row row : {Row{0, 1}, Row{1, 1}, Row{15, 15}, Row{5000, kMaxJobs}}) {
    SCOPED_TRACE(row.given);
    // No arguments are given, so the job count in the result can come only from the default passed
    // beside them.
    const ParsedOptions parsed = parseScanOptions({}, row.given);
    ASSERT_TRUE(std::holds_alternative<ScanOptions>(parsed));
    EXPECT_EQ(std::get<ScanOptions>(parsed).jobs, row.expected);
  }
}

// The parses are done in turn several times, a failing one and then a good one, because state kept
// from a failure shows only in the call after it.
TEST(ParseScanOptions, ParsesAfreshAfterAnErrorInsideACluster) {
  // "-x" fails with the rest of its cluster unread; a parser that kept getopt's place would read
  // on inside the old, freed argument.
  for (int round = 0; round < 3; ++round) {
    // In the cluster, x is no option and "fcsv" is still unread when the error is returned. Read
    // on its own, that rest would mean -f csv.
    const ParsedOptions failed = parse({"app", "-xfcsv"});
    ASSERT_TRUE(std::holds_alternative<OptionError>(failed));
    EXPECT_EQ(std::get<OptionError>(failed).message, "loctaly-scan: invalid option -- 'x'");
    const ParsedOptions parsed = parse({"-j", "3", "lib"});
    ASSERT_TRUE(std::holds_alternative<ScanOptions>(parsed));
    EXPECT_EQ(std::get<ScanOptions>(parsed).jobs, 3U);
    EXPECT_EQ(std::get<ScanOptions>(parsed).paths, std::vector<std::string>{"lib"});
    // Still the default format: had the unread "fcsv" been carried over from the failed parse,
    // this would be Csv.
    EXPECT_EQ(std::get<ScanOptions>(parsed).format, Format::Table);
  }
}

// Every source format is put through in turn. The expected rules are the compiler's with the
// format alone replaced, so any other rule that measureRulesOf changed would fail the comparison.
TEST(MeasureRulesOf, TakesTheCompilersRulesInTheSourceFormatAsked) {
  for (const auto format : {analysis::SourceFormat::Auto, analysis::SourceFormat::Fixed,
                            analysis::SourceFormat::Free, analysis::SourceFormat::Variable}) {
    ScanOptions options = defaults();
    options.sourceFormat = format;
    analysis::MeasureRules expected = analysis::kCompilerRules;
    expected.format = format;
    EXPECT_TRUE(measureRulesOf(options) == expected);
  }
  // With no format asked for, the layout is left to Auto.
  EXPECT_EQ(measureRulesOf(defaults()).format, analysis::SourceFormat::Auto);
}

// The grouping decides first. Copybook rows need the copies without being asked, while directory
// and total rows do not need them even with --copies and JSON. For file rows JSON is enough by
// itself; the table and CSV need --copies.
TEST(CopiesNeeded, OnlyWhereSomeOutputShowsThem) {
  struct Case {
    GroupBy by;
    Format format;
    bool copies;
    bool needed;
  };
  const std::vector<Case> cases = {
      {GroupBy::File, Format::Table, false, false},
      {GroupBy::File, Format::Csv, false, false},
      {GroupBy::File, Format::Markdown, false, false},
      {GroupBy::File, Format::Json, false, true},
      {GroupBy::File, Format::Csv, true, true},
      {GroupBy::File, Format::Table, true, true},
      {GroupBy::Copybook, Format::Table, false, true},
      {GroupBy::Copybook, Format::Csv, false, true},
      {GroupBy::Directory, Format::Json, true, false},
      {GroupBy::Total, Format::Json, true, false},
  };
  for (const Case& row : cases) {
    // The format is shown as its enumerator's number, so a failing trace reads, for instance, as
    // the grouping's name, a number and perhaps --copies.
    SCOPED_TRACE(std::string(groupByName(row.by)) + " " +
                 std::to_string(static_cast<int>(row.format)) + (row.copies ? " --copies" : ""));
    ScanOptions options = defaults();
    options.grouping = row.by;
    options.format = row.format;
    options.copies = row.copies;
    EXPECT_EQ(copiesNeeded(options), row.needed);
  }
}

// The table names no duplicate unless --unique asks for them, so that a first look at a tree
// costs no record per content; every other form names them in its rows.
TEST(DuplicatesNeeded, WhereRowsNameThemOrUniqueAsks) {
  struct Case {
    GroupBy by;
    Format format;
    bool unique;
    bool needed;
  };
  // Copybook rows stand apart from the others: JSON by copybook needs no duplicates by itself,
  // though JSON by file does. With --unique they are needed for the copybook, total and file rows
  // listed here, the table included.
  const std::vector<Case> cases = {
      {GroupBy::File, Format::Table, false, false},  {GroupBy::File, Format::Table, true, true},
      {GroupBy::File, Format::Csv, false, true},     {GroupBy::File, Format::Json, false, true},
      {GroupBy::File, Format::Markdown, false, true}, {GroupBy::Directory, Format::Csv, false, true},
      {GroupBy::Total, Format::Table, true, true},   {GroupBy::Copybook, Format::Json, false, false},
      {GroupBy::Copybook, Format::Csv, true, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(groupByName(row.by)) + " " +
                 std::to_string(static_cast<int>(row.format)) + (row.unique ? " --unique" : ""));
    // Set by hand rather than parsed, so the function is tested on the fields alone, whatever the
    // parser would say of the combination.
    ScanOptions options = defaults();
    options.grouping = row.by;
    options.format = row.format;
    options.unique = row.unique;
    EXPECT_EQ(duplicatesNeeded(options), row.needed);
  }
}

// Checks the layout of the help line by line, then that the listed options, values and limits
// occur in it. An option added to the program is not noticed here until its spelling is added to
// the list.
TEST(HelpText, ListsEveryOptionWithinEightyColumns) {
  const std::string_view help = helpText();
  ASSERT_TRUE(help.starts_with("Usage: loctaly-scan [OPTION]... [PATH]...\n"));
  // The loop below relies on this. If the last line had no newline, find would return npos, end +
  // 1 would wrap to 0, and the loop would start again from the top without end.
  ASSERT_TRUE(help.ends_with("\n"));
  std::size_t start = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    const std::string_view line = help.substr(start, end - start);
    // The length is counted in bytes without the newline, so a line of exactly 80 passes.
    EXPECT_LE(line.size(), 80U) << line;
    EXPECT_FALSE(line.ends_with(' ')) << line;
    EXPECT_EQ(line.find('\t'), std::string_view::npos) << line;
    start = end + 1;
  }
  // Each entry must occur letter for letter. The placeholders such as =LIST, the default
  // extensions in their order and the job limit are part of what is pinned, so rewording any of
  // them in the help means changing it here.
  for (const std::string_view option : {"--ext=LIST",
                                        "--all",
                                        "--hidden",
                                        "--follow",
                                        "--exclude=GLOB",
                                        "-f, --format=FORMAT",
                                        "--by=ROW",
                                        "--verbs",
                                        "--sort=KEY",
                                        "--copies",
                                        "--copy-path=DIR",
                                        "--copy-ext=LIST",
                                        "--system-copybook=GLOB",
                                        "--unique",
                                        "--csv-safe",
                                        "--source-format=LAYOUT",
                                        "copybook",
                                        "fixed",
                                        "free",
                                        "-j, --jobs=N",
                                        "-o, --output=FILE",
                                        "--progress=WHEN",
                                        "--help",
                                        "--version",
                                        "table",
                                        "csv",
                                        "json",
                                        "markdown",
                                        "file",
                                        "directory",
                                        "total",
                                        "path",
                                        "lines",
                                        "code",
                                        "statements",
                                        "auto",
                                        "always",
                                        "never",
                                        "cbl,cob,cobol,cpy,copy,ccp,pco,sqb",
                                        "1024"}) {
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
  }
}

// The version macro is a string literal joined to its neighbours when compiled, so the expected
// line follows the build's version and needs no edit at a release.
TEST(VersionText, NamesTheProjectVersion) {
  EXPECT_EQ(versionText(), "loctaly-scan " LOCTALY_PROJECT_VERSION "\n");
}

}  // namespace
}  // namespace loctaly::scan
