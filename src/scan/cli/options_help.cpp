/*
 * Builds the --help and --version texts once each and hands out views of them. The help is three
 * pieces joined in order: a fixed opening, the --format entry, and a fixed remainder. Only the
 * middle piece is computed, from the forms that outputForms() returns, so a form added there shows
 * up in the help with no edit here. The fixed pieces are wrapped by hand, while the computed one
 * is wrapped word by word to the same layout. Both public functions keep their string in a
 * function-local static, which is what lets them return a string_view.
 */
#include "scan/cli/options.hpp"

#include "scan/cli/output_forms.hpp"
#include "scan/rows/json_document.hpp"

#include <cstddef>
#include <span>
#include <string>

namespace loctaly::scan {

namespace {

// The texts of --help and --version, kept apart from the parsing. The texts below are exact
// output, byte for byte, the list of forms too, which the table of forms gives (see
// appendFormsHelp).
constexpr std::string_view kHelpBeforeForms =
    "Usage: loctaly-scan [OPTION]... [PATH]...\n"
    "Measure the COBOL source files under each PATH: a directory is walked\n"
    "recursively, a file is measured whatever its name, and a FIFO, a device or\n"
    "'-' (standard input) is read as a stream. With no PATH, measure the current\n"
    "directory.\n"
    "\n"
    "Selecting files:\n"
    "      --ext=LIST        measure the files whose extension is in LIST\n"
    "                          (comma-separated, any case, repeatable) instead of\n"
    "                          cbl,cob,cobol,cpy,copy,ccp,pco,sqb\n"
    "      --all             measure every regular file, whatever its name\n"
    "      --hidden          also take the names that begin with '.'\n"
    "      --follow          enter symbolic links to directories\n"
    "      --exclude=GLOB    skip the entries whose name or path matches GLOB\n"
    "                          (repeatable); an excluded directory is not entered\n"
    "\n"
    "Reading:\n"
    "      --source-format=LAYOUT\n"
    "                        read every file as fixed, free or variable format,\n"
    "                          or each as its own lines show: auto (the\n"
    "                          default), fixed, free or variable; directives\n"
    "                          switch it where they stand\n"
    "      --encoding=ENC    read each file as its bytes show: auto (the default,\n"
    "                          EBCDIC decoded as IBM037), ascii (every file), or\n"
    "                          the EBCDIC code page that EBCDIC files are in\n"
    "                          (IBM037, IBM1140, IBM1047, IBM273...)\n"
    "      --record-length=N the length of the records of an EBCDIC file without\n"
    "                          line ends, 1 to 32760 (default 80)\n"
    "\n"
    "Output:\n";
// 24 characters, trailing spaces included, so the first form starts in the column where the other
// options' descriptions start. Continuation lines go two columns further in, at kTextIndent.
constexpr std::string_view kFormsOption = "  -f, --format=FORMAT   ";
// Appended straight after the forms, so it relies on appendFormsHelp having ended its last line.
// Nothing checks or rewraps these lines: an edit has to keep the columns and the width by hand.
// Limits are spelled out as digits too, such as the 1024 of --jobs, which has to follow kMaxJobs.
constexpr std::string_view kHelpAfterForms =
    "      --by=ROW          one row per file (the default), per directory, per\n"
    "                          copybook, per program (compilation unit: its calls\n"
    "                          and complexity), per call, or the totals alone:\n"
    "                          file, directory, copybook, program, call or total\n"
    "      --verbs           add a column for each of the 51 verbs\n"
    "                          (JSON always has them)\n"
    "      --copies          add a column with the copybooks each file names\n"
    "                          (JSON always has them); with --by=copybook, the\n"
    "                          files that copy each copybook\n"
    "      --copy-path=DIR   with copybook rows, look for copybooks in DIR after\n"
    "                          the PATHs (repeatable, in order); its files count\n"
    "                          in no file row and no total\n"
    "      --copy-ext=LIST   try a copybook's name with the extensions in LIST, in\n"
    "                          order (comma-separated, any case, repeatable)\n"
    "                          instead of cpy,copy,cbl,cob,cobol,ccp,pco,sqb\n"
    "      --system-copybook=GLOB\n"
    "                        a copybook name matching GLOB that no file holds is\n"
    "                          system, not missing, as DFH*, CMQ*, SQLCA... are\n"
    "                          (repeatable)\n"
    "      --calls           with --by=program, add the called_by and calls\n"
    "                          columns (JSON always has them)\n"
    "      --system-program=GLOB\n"
    "                        a called name that GLOB matches, ignoring case, is a\n"
    "                          system program (beside the built-in list)\n"
    "      --unique          count each group of files with the same bytes once\n"
    "                          in the totals\n"
    "      --duplicates=RULE bytes (the default) or text: files are duplicates\n"
    "                          when their bytes are the same, or their lines once\n"
    "                          CR, trailing spaces and the sequence and\n"
    "                          identification areas are left out; the table marks\n"
    "                          duplicate rows when this is given\n"
    "      --sort=KEY        order the rows by path (walk order, the default), or\n"
    "                          by lines, code, statements, comment, blank, bytes,\n"
    "                          programs, procedure_code or procedure_comment,\n"
    "                          largest first; with --by=program by decisions,\n"
    "                          complexity, paragraphs, sections, goto, alter,\n"
    "                          perform_thru, next_sentence, max_nesting,\n"
    "                          unreferenced_paragraphs, fan_in or fan_out\n"
    "      --compare OLD NEW compare two measurements, each a directory to measure\n"
    "                          or a JSON output of an earlier run: the files\n"
    "                          added, removed and changed, and the totals\n"
    "      --all-rows        with --compare, a row for every file, unchanged too\n"
    "      --csv-safe        in CSV, put ' before a text field that begins with =,\n"
    "                          +, -, @, TAB or CR, which a spreadsheet would run\n"
    "  -o, --output=FILE     write to FILE, replacing it only once the output is\n"
    "                          complete, never when FILE is an input; '-' means\n"
    "                          standard output\n"
    "      --force           with -o, replace a FILE that is read-only\n"
    "      --progress=WHEN   show progress on standard error: auto (the default:\n"
    "                          on a terminal, once a run lasts half a second),\n"
    "                          always or never; never where the rows go\n"
    "\n"
    "Running:\n"
    "  -j, --jobs=N          measure N files at once, 1 to 1024 (default: the\n"
    "                          processors this process may run on)\n"
    "      --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Exit status is 0 if every file was measured, 1 if some could not be read or\n"
    "was no text, and 2 if an option was wrong or the output could not be written.\n";

// Where an option's text goes on: its first column, and the last.
constexpr std::size_t kTextIndent = 26;
// Compared with std::string sizes, so it counts bytes; that equals columns as long as the forms'
// names and help are plain ASCII. The line end is not counted.
constexpr std::size_t kHelpWidth = 80;

// "--format=FORMAT" and the forms as the table lists them, "a (help), b or c", wrapped as the
// other options' texts are: a word that would pass the last column starts a line of its own.
void appendFormsHelp(std::string& text) {
  // The whole list is first joined into one string and wrapped afterwards, so a line can break at
  // any space, including one inside a form's parenthesised help.
  std::string list;
  const std::span<const OutputForm> forms = outputForms();
  for (std::size_t index = 0; index < forms.size(); ++index) {
    if (index != 0) {
      // The last form is joined by " or ", the ones before it by a comma: three forms give "a, b
      // or c", two give "a or b", and a single one gets no separator. The comma sticks to the word
      // before it, so it never starts a line.
      list += index + 1 == forms.size() ? " or " : ", ";
    }
    list += forms[index].name;
    if (!forms[index].help.empty()) {
      list += " (";
      list += forms[index].help;
      list += ')';
    }
  }
  std::string line(kFormsOption);
  // False while the line holds only the option's name or the indent. The next word is then placed
  // without a space before it, since the prefix already ends in spaces, and without a width test.
  bool lineHasWord = false;
  // `rest` and `word` are views into `list`, which must not change from here on.
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    // The last word has no space after it. Without this case npos + 1 would wrap round to 0,
    // `rest` would stay the same, and the loop would never end.
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    // The 1 is the space that would go before the word. With 36 characters on the line, a word of
    // 43 gives 80 and stays, one of 44 gives 81 and moves down. A word too long even for a fresh
    // line is not split: it stands there alone and passes the width.
    if (lineHasWord && line.size() + 1 + word.size() > kHelpWidth) {
      text += line;
      text += '\n';
      line.assign(kTextIndent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) {
      line += ' ';
    }
    line += word;
    lineHasWord = true;
  }
  // The loop writes a line only when the next word does not fit, so the last one is still pending
  // here.
  text += line;
  text += '\n';
}

}  // namespace

std::string_view helpText() {
  // Assembled on the first call and kept until the program ends, so the returned view stays valid
  // for callers. The language makes this initialisation happen once even if threads call at the
  // same time.
  static const std::string text = [] {
    std::string help(kHelpBeforeForms);
    appendFormsHelp(help);
    help += kHelpAfterForms;
    return help;
  }();
  return text;
}

std::string_view versionText() {
  // The wording is whatever ownGenerator() gives, so a change there changes --version as well;
  // only the line end is added here.
  static const std::string text = std::string(ownGenerator()) + "\n";
  return text;
}

}  // namespace loctaly::scan
