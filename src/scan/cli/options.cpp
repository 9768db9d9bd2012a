/*
 * Turns the command line into ScanOptions or a single OptionError. parseScanOptions sets the
 * defaults, lets getopt_long split the words and hands recognised options to applyOption, which
 * checks values against the word tables and parsers here; conflictOf then judges the combination
 * once the operands are known. The option codes tie the parts together, since one code selects the
 * case in applyOption, the list of choices and the name used in a message. The predicates at the
 * end read finished options to decide what work a run needs. getopt keeps its position in globals,
 * so two parses must not run at the same time.
 */
#include "scan/cli/options.hpp"

#include "scan/cli/output_forms.hpp"
#include "scan/rows/compared_columns.hpp"
#include "scan/rows/json_document.hpp"
#include "scan/rows/row_plan.hpp"
#include "scan/text/ascii.hpp"
#include "textio/code_page.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace loctaly::scan {

namespace {

// Serves both as the prefix of an error line and as the argv[0] that getopt steps over.
constexpr std::string_view kProgramName = "loctaly-scan";

// The texts below are exact output, byte for byte.
constexpr std::string_view kTryHelp = "Try 'loctaly-scan --help' for more information.\n";

// Codes of the options without a short form, past every character getopt can return.
enum LongOnly : int {
  Ext = 256,
  All,
  Hidden,
  Follow,
  Exclude,
  By,
  Verbs,
  Sort,
  Progress,
  SourceFormatOption,
  EncodingOption,
  RecordLength,
  Copies,
  Force,
  Unique,
  Duplicates,
  Compare,
  AllRows,
  CsvSafe,
  CopyPath,
  CopyExt,
  SystemCopybook,
  Calls,
  SystemProgram,
  Help,
  Version,
};

// An option with a short form uses its letter as the code, so `-j` and `--jobs` reach the same
// case. The last entry, all null, ends the table for getopt_long, and the loops here skip it by
// its null name. A new option needs a larger array size, a code and a case in applyOption.
constexpr std::array<option, 30> kLongOptions = {{
    {"ext", required_argument, nullptr, Ext},
    {"all", no_argument, nullptr, All},
    {"hidden", no_argument, nullptr, Hidden},
    {"follow", no_argument, nullptr, Follow},
    {"exclude", required_argument, nullptr, Exclude},
    {"format", required_argument, nullptr, 'f'},
    {"by", required_argument, nullptr, By},
    {"verbs", no_argument, nullptr, Verbs},
    {"sort", required_argument, nullptr, Sort},
    {"jobs", required_argument, nullptr, 'j'},
    {"output", required_argument, nullptr, 'o'},
    {"progress", required_argument, nullptr, Progress},
    {"source-format", required_argument, nullptr, SourceFormatOption},
    {"encoding", required_argument, nullptr, EncodingOption},
    {"record-length", required_argument, nullptr, RecordLength},
    {"copies", no_argument, nullptr, Copies},
    {"force", no_argument, nullptr, Force},
    {"unique", no_argument, nullptr, Unique},
    {"duplicates", required_argument, nullptr, Duplicates},
    {"compare", no_argument, nullptr, Compare},
    {"all-rows", no_argument, nullptr, AllRows},
    {"csv-safe", no_argument, nullptr, CsvSafe},
    {"copy-path", required_argument, nullptr, CopyPath},
    {"copy-ext", required_argument, nullptr, CopyExt},
    {"system-copybook", required_argument, nullptr, SystemCopybook},
    {"calls", no_argument, nullptr, Calls},
    {"system-program", required_argument, nullptr, SystemProgram},
    {"help", no_argument, nullptr, Help},
    {"version", no_argument, nullptr, Version},
    {nullptr, 0, nullptr, 0},
}};

// ':' first: a missing argument comes back as ':' rather than '?', and getopt prints nothing.
constexpr const char* kShortOptions = ":f:j:o:";

// Finds the first entry with this code; empty when there is none. The code 'f' gives "format", so
// a refused value is reported under the long name even when `-f` was typed.
std::string_view longNameOf(int code) {
  for (const option& entry : kLongOptions) {
    if (entry.name != nullptr && entry.val == code) {
      return entry.name;
    }
  }
  return {};
}

// The message is kept without a line end, which OptionError::text adds.
OptionError errorLine(std::string_view text) {
  return OptionError{std::string(kProgramName) + ": " + std::string(text)};
}

OptionError invalidArgument(std::string_view value, int code, std::string_view choices) {
  std::string line =
      "invalid argument '" + std::string(value) + "' for '--" + std::string(longNameOf(code)) + "'";
  // Without choices the line stops after the option's name. `--jobs=0` gives "invalid argument '0'
  // for '--jobs'", then a colon and the range.
  if (!choices.empty()) {
    line += ": ";
    line += choices;
  }
  return errorLine(line);
}

// "valid arguments are a, b and c", naming each of `words`.
template <typename Words>
std::string validArguments(const Words& words) {
  std::string text = "valid arguments are ";
  std::size_t index = 0;
  for (const std::string_view word : words) {
    if (index != 0) {
      // The separator goes before a word, so the first gets none. With three words, index 1 gets
      // ", " and index 2, where index + 1 equals the size, gets " and ".
      text += index + 1 == words.size() ? " and " : ", ";
    }
    text += word;
    ++index;
  }
  return text;
}

template <typename Value, std::size_t N>
std::array<std::string_view, N> wordsOf(
    const std::array<std::pair<std::string_view, Value>, N>& words) {
  // The table's order is kept, so a message lists the words as the table does. The views point at
  // the string literals of the table and stay valid after this array is gone.
  std::array<std::string_view, N> names{};
  for (std::size_t index = 0; index < N; ++index) {
    names[index] = words[index].first;
  }
  return names;
}

// getopt reports an unknown and an ambiguous long option alike; the names tell them apart.
OptionError badLongOption(std::string_view argument) {
  // The word must start with "--". From `--so=x` this leaves `so`, a prefix of both `sort` and
  // `source-format`, so both are listed as candidates.
  std::string_view name = argument.substr(2);
  name = name.substr(0, name.find('='));
  std::string candidates;
  for (const option& entry : kLongOptions) {
    if (entry.name != nullptr && std::string_view(entry.name).starts_with(name)) {
      candidates += " '--" + std::string(entry.name) + "'";
    }
  }
  // An empty name, as in `--=x`, is a prefix of every entry and would list the whole table, so it
  // is reported as unrecognized instead.
  if (candidates.empty() || name.empty()) {
    return errorLine("unrecognized option '" + std::string(argument) + "'");
  }
  return errorLine("option '" + std::string(argument) +
                   "' is ambiguous; possibilities:" + candidates);
}

template <typename Value, std::size_t N>
bool matchWord(std::string_view text,
               const std::array<std::pair<std::string_view, Value>, N>& words, Value& value) {
  // The match is exact and case-sensitive. `value` is written only on a match, so a refused word
  // leaves the earlier setting in place.
  for (const auto& [word, meaning] : words) {
    if (text == word) {
      value = meaning;
      return true;
    }
  }
  return false;
}

// In these tables the array size must equal the number of entries: a larger size would leave an
// empty word at the end, which an empty value would then match and an error message would list.
constexpr std::array<std::pair<std::string_view, GroupBy>, 6> kGroupings = {{
    {"file", GroupBy::File},
    {"directory", GroupBy::Directory},
    {"copybook", GroupBy::Copybook},
    {"program", GroupBy::Program},
    {"call", GroupBy::Call},
    {"total", GroupBy::Total},
}};
constexpr std::array<std::pair<std::string_view, SortKey>, 22> kSortKeys = {{
    {"path", SortKey::Path},
    {"lines", SortKey::Lines},
    {"code", SortKey::Code},
    {"statements", SortKey::Statements},
    {"comment", SortKey::Comment},
    {"blank", SortKey::Blank},
    {"bytes", SortKey::Bytes},
    {"programs", SortKey::Programs},
    {"procedure_code", SortKey::ProcedureCode},
    {"procedure_comment", SortKey::ProcedureComment},
    {"decisions", SortKey::Decisions},
    {"complexity", SortKey::Complexity},
    {"paragraphs", SortKey::Paragraphs},
    {"sections", SortKey::Sections},
    {"goto", SortKey::GoTo},
    {"alter", SortKey::Alter},
    {"perform_thru", SortKey::PerformThru},
    {"next_sentence", SortKey::NextSentence},
    {"max_nesting", SortKey::MaxNesting},
    {"unreferenced_paragraphs", SortKey::UnreferencedParagraphs},
    {"fan_in", SortKey::FanIn},
    {"fan_out", SortKey::FanOut},
}};
constexpr std::array<std::pair<std::string_view, analysis::SourceFormat>, 4> kSourceFormats = {{
    {"auto", analysis::SourceFormat::Auto},
    {"fixed", analysis::SourceFormat::Fixed},
    {"free", analysis::SourceFormat::Free},
    {"variable", analysis::SourceFormat::Variable},
}};
// Any other value is a code page's name; these are the pages most mainframe downloads are in,
// listed so that the completion offers them.
constexpr std::array<std::pair<std::string_view, EncodingChoice>, 6> kEncodings = {{
    {"auto", EncodingChoice::Auto},
    {"ascii", EncodingChoice::Ascii},
    {"IBM037", EncodingChoice::CodePage},
    {"IBM1140", EncodingChoice::CodePage},
    {"IBM1047", EncodingChoice::CodePage},
    {"IBM273", EncodingChoice::CodePage},
}};
constexpr std::array<std::pair<std::string_view, DuplicateRule>, 2> kDuplicateRules = {{
    {"bytes", DuplicateRule::Bytes},
    {"text", DuplicateRule::Text},
}};
constexpr std::array<std::pair<std::string_view, ProgressMode>, 3> kProgressModes = {{
    {"auto", ProgressMode::Auto},
    {"always", ProgressMode::Always},
    {"never", ProgressMode::Never},
}};

// The form --format names, from the table of forms.
bool matchForm(std::string_view text, Format& format) {
  // The names come from the same table that choicesOf lists, so a form added there is both
  // accepted and named in the error. `format` is untouched when nothing matches.
  for (const OutputForm& form : outputForms()) {
    if (text == form.name) {
      format = form.format;
      return true;
    }
  }
  return false;
}

// Digits only: no sign, no spaces, nothing after the number; from 1 to `most`.
bool parseCount(std::string_view text, std::size_t most, std::size_t& count) {
  // The empty text is tested apart because all_of holds for no characters at all.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for std::size_t comes back as an error instead of wrapping round. Leading
  // zeros pass: "007" gives 7, while "0" and "000" are refused. `count` is written only on
  // success.
  if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > most) {
    return false;
  }
  count = value;
  return true;
}

// The page named, in upper case as iconv lists it; an error naming the option when iconv knows
// no such page or it is no EBCDIC one, said before any file is read.
std::optional<OptionError> takeCodePage(std::string_view name, ScanOptions& options) {
  std::string upper = toAsciiUpper(name);
  // iconv takes an empty name for the locale's character set, which is not what was asked.
  const textio::CodePageProblem problem =
      upper.empty() ? textio::CodePageProblem::Unknown : textio::lookUpCodePage(upper).problem;
  // Nothing is stored until the lookup accepts the name, so an error leaves options.codePage as it
  // was. `ibm037` is looked up and kept as `IBM037`.
  switch (problem) {
    case textio::CodePageProblem::None:
      options.codePage = std::move(upper);
      return std::nullopt;
    case textio::CodePageProblem::Unknown:
      return errorLine("invalid argument '" + std::string(name) +
                       "' for '--encoding': valid arguments are auto, ascii and the name of "
                       "an EBCDIC code page iconv knows, such as IBM037");
    case textio::CodePageProblem::NotEbcdic:
      // Leaves the switch for the message after it, which keeps a return on the function's last
      // path.
      break;
  }
  return errorLine("invalid argument '" + std::string(name) +
                   "' for '--encoding': iconv knows it, but as no single-byte EBCDIC code page");
}

// A leading '.' is forgiven (".cbl"); an empty entry, or one that still holds a '.' or a '/',
// could never match the text after a name's last '.'.
bool addExtensions(std::string_view list, std::vector<std::string>& extensions) {
  // Entries gather here and are appended only once the whole list is accepted: `cbl,,cpy` adds
  // nothing, not even `cbl`.
  std::vector<std::string> found;
  for (;;) {
    const std::size_t comma = list.find(',');
    // Without a comma the length is npos, which takes the rest of the list, so the last entry
    // needs no case of its own.
    std::string_view entry = list.substr(0, comma);
    // Only one '.' is dropped, so `..cbl` still holds one and is refused below.
    if (entry.starts_with('.')) {
      entry.remove_prefix(1);
    }
    if (entry.empty() || entry.find_first_of("./") != std::string_view::npos) {
      return false;
    }
    std::string lower(entry);
    // Lower-cased by ASCII arithmetic, so the locale plays no part: `.CBL` is stored as `cbl`.
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    found.push_back(std::move(lower));
    if (comma == std::string_view::npos) {
      break;
    }
    // After a trailing comma the list is empty but the loop goes round once more, so `cbl,` is
    // refused for its empty last entry.
    list.remove_prefix(comma + 1);
  }
  extensions.insert(extensions.end(), found.begin(), found.end());
  return true;
}

// What an option's value may be, said after a value it does not accept; empty for an option
// that accepts any value it is given.
std::string choicesOf(int code) {
  // Codes left to the default yield no list, those of `--ext` and `--copy-ext` among them,
  // although they can refuse a value. `--encoding` and `--record-length` do not depend on this
  // switch, as applyOption words their errors itself.
  switch (code) {
    case 'f': {
      std::vector<std::string_view> names;
      for (const OutputForm& form : outputForms()) {
        names.push_back(form.name);
      }
      return validArguments(names);
    }
    case By:
      return validArguments(wordsOf(kGroupings));
    case Sort:
      return validArguments(wordsOf(kSortKeys));
    case 'j':
      return "a number of jobs from 1 to " + std::to_string(kMaxJobs);
    case Progress:
      return validArguments(wordsOf(kProgressModes));
    case SourceFormatOption:
      return validArguments(wordsOf(kSourceFormats));
    case Duplicates:
      return validArguments(wordsOf(kDuplicateRules));
    default:
      break;
  }
  return {};
}

// Applies one recognised option; an error when its value is not accepted.
std::optional<OptionError> applyOption(int code, std::string_view value, ScanOptions& options,
                                       bool& extensionsGiven, bool& copyExtensionsGiven) {
  // A case that refuses its value clears this, and the one message after the switch covers them
  // all. Some cases store the value even when they refuse it, an empty `--system-program` for
  // instance; the caller never sees that, because parseScanOptions returns the error in place of
  // the options.
  bool accepted = true;
  switch (code) {
    case Ext:
      // The first `--ext` drops the default extensions and later ones add to the list: `--ext=cbl
      // --ext=cpy` selects both and nothing else. The flag lives in parseScanOptions because the
      // list alone cannot tell defaults from given values.
      if (!extensionsGiven) {
        options.extensions.clear();
        extensionsGiven = true;
      }
      accepted = addExtensions(value, options.extensions);
      break;
    case All:
      options.allFiles = true;
      break;
    case Hidden:
      options.hidden = true;
      break;
    case Follow:
      options.follow = true;
      break;
    case Exclude:
      options.excludes.emplace_back(value);
      break;
    case 'f':
      accepted = matchForm(value, options.format);
      break;
    case By:
      // As with the other single-valued options, the last one given stands.
      accepted = matchWord(value, kGroupings, options.grouping);
      break;
    case Verbs:
      options.verbs = true;
      break;
    case Sort:
      accepted = matchWord(value, kSortKeys, options.sort);
      break;
    case 'j':
      accepted = parseCount(value, kMaxJobs, options.jobs);
      break;
    case 'o':
      // An empty outputPath means standard output, so "-" is stored as empty. A value that is
      // itself empty is refused, or it would silently mean the same.
      accepted = !value.empty();
      options.outputPath = value == "-" ? std::string() : std::string(value);
      break;
    case Progress:
      accepted = matchWord(value, kProgressModes, options.progress);
      break;
    case SourceFormatOption:
      accepted = matchWord(value, kSourceFormats, options.sourceFormat);
      break;
    case EncodingOption:
      // A word outside the table is taken for a code page's name. The pages in the table carry the
      // same meaning, so listed and unlisted ones go through the same lookup. As matching is
      // case-sensitive, `ASCII` is looked up as a page too.
      if (!matchWord(value, kEncodings, options.encoding)) {
        options.encoding = EncodingChoice::CodePage;
      }
      if (options.encoding == EncodingChoice::CodePage) {
        return takeCodePage(value, options);
      }
      // Undoes the page of an earlier `--encoding`: after `--encoding=IBM273 --encoding=auto` the
      // default page is back.
      options.codePage = std::string(kDefaultCodePage);
      break;
    case RecordLength:
      if (!parseCount(value, kMaxRecordLength, options.recordLength)) {
        return errorLine("invalid argument '" + std::string(value) +
                         "' for '--record-length': a number of bytes from 1 to " +
                         std::to_string(kMaxRecordLength));
      }
      break;
    case Copies:
      options.copies = true;
      break;
    case Calls:
      options.calls = true;
      break;
    case SystemProgram:
      accepted = !value.empty();
      options.systemPrograms.emplace_back(value);
      break;
    case Force:
      options.force = true;
      break;
    case Unique:
      options.unique = true;
      break;
    case Duplicates:
      accepted = matchWord(value, kDuplicateRules, options.duplicates);
      // Records that the option was given, whichever rule it named. conflictOf and
      // duplicatesNeeded test this flag and not the rule, so naming the rule already in force
      // still counts as asking.
      options.duplicatesAsked = true;
      break;
    case Compare:
      options.compare = true;
      break;
    case AllRows:
      options.allRows = true;
      break;
    case CsvSafe:
      options.csvText = CsvText::SpreadsheetSafe;
      break;
    case CopyPath:
      accepted = !value.empty();
      options.copyPaths.emplace_back(value);
      break;
    case CopyExt:
      // Works as for `--ext`, with a flag of its own so that giving one list leaves the defaults
      // of the other alone.
      if (!copyExtensionsGiven) {
        options.copyExtensions.clear();
        copyExtensionsGiven = true;
      }
      accepted = addExtensions(value, options.copyExtensions);
      break;
    case SystemCopybook:
      accepted = !value.empty();
      options.systemCopybooks.emplace_back(value);
      break;
    default:
      // Help and Version have no case here because parseScanOptions returns on them before this
      // call.
      break;
  }
  if (!accepted) {
    return invalidArgument(value, code, choicesOf(code));
  }
  return std::nullopt;
}

// Options that each make sense alone but not together: said once the whole line is read, so
// that their order does not matter.
std::optional<OptionError> conflictOf(const ScanOptions& options) {
  // Built once because several messages below name the grouping. The tests run in a fixed order
  // and the first conflict is the only one reported.
  const std::string by = "--by=" + std::string(groupByName(options.grouping));
  if (options.compare) {
    if (options.paths.size() != 2) {
      return errorLine("--compare takes two operands, OLD and NEW");
    }
    if (options.grouping != GroupBy::File) {
      return errorLine(by + " is not taken with --compare, which compares files");
    }
    if (options.copies) {
      return errorLine("--copies is not taken with --compare");
    }
    if (options.unique) {
      return errorLine("--unique is not taken with --compare");
    }
    if (options.duplicatesAsked) {
      return errorLine("--duplicates is not taken with --compare");
    }
    // An empty key means the sort is by no figure and passes. comparedIndex gives the size of
    // kComparedColumns for a key that is not among them.
    if (const std::string_view key = sortFigureName(options.sort);
        !key.empty() && comparedIndex(key) == kComparedColumns.size()) {
      return errorLine("--sort=" + std::string(key) +
                       " is not taken with --compare, which compares no such figure");
    }
    if (!options.copyPaths.empty()) {
      return errorLine("--copy-path is not taken with --compare");
    }
  } else if (options.allRows) {
    return errorLine("--all-rows is taken only with --compare");
  }
  const OutputForm& form = outputFormOf(options.format);
  // The form brings its own reason: a non-empty byFileOnly both marks the restriction and ends the
  // message. byProgramOnly works the same way.
  if (!form.byFileOnly.empty() && options.grouping != GroupBy::File) {
    return errorLine(by + " is not taken with --format=" + std::string(form.name) + ", " +
                     std::string(form.byFileOnly));
  }
  if (!form.byProgramOnly.empty() && options.grouping != GroupBy::Program) {
    return errorLine(by + " is not taken with --format=" + std::string(form.name) + ", " +
                     std::string(form.byProgramOnly));
  }
  if (options.calls && options.grouping != GroupBy::Program) {
    return errorLine("--calls is taken only with --by=program");
  }
  const std::string_view key = sortFigureName(options.sort);
  // This has to come before the next test, which only weighs the key against `--by=program` and
  // would let a key outside the inventory pass with `--by=call`.
  if (options.grouping == GroupBy::Call && !key.empty()) {
    return errorLine("--sort=" + std::string(key) +
                     " is not taken with --by=call, whose rows are in walk order");
  }
  // Both sides are yes or no and must agree: an inventory key needs `--by=program`, and any other
  // figure needs a grouping that is not by program.
  if (!key.empty() && isInventorySortKey(options.sort) != (options.grouping == GroupBy::Program)) {
    return errorLine("--sort=" + std::string(key) + " is not taken with " + by +
                     ", whose rows have no such figure");
  }
  return std::nullopt;
}

}  // namespace

std::string OptionError::text() const {
  return message + "\n" + std::string(kTryHelp);
}

// Stops at the first error in the order of the command line, and looks for conflicts only after
// the last option. `--by=bad --help` is therefore an error, while `--help --by=bad` shows the
// help.
ParsedOptions parseScanOptions(std::span<const std::string_view> arguments,
                               std::size_t defaultJobs) {
  ScanOptions options;
  options.extensions.assign(kDefaultExtensions.begin(), kDefaultExtensions.end());
  // A default of 0 becomes 1, so options.jobs stays within the range that `--jobs` accepts.
  options.jobs = std::clamp<std::size_t>(defaultJobs, 1, kMaxJobs);
  bool extensionsGiven = false;
  bool copyExtensionsGiven = false;

  // getopt_long reorders its array: it gets copies, never the caller's strings.
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.emplace_back(kProgramName);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers are taken only once `words` is complete: adding a word later could move the
  // strings and leave argv dangling.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  // The closing null that an argv array has by convention; argc does not count it.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  // 0 rather than 1 makes glibc start afresh, forgetting a previous parse's place in a cluster.
  optind = 0;
  opterr = 0;
  for (;;) {
    // getopt_long also accepts an unambiguous prefix of a long name, so `--rec=80` arrives as
    // RecordLength. The code alone identifies the option, so the table index is not asked for.
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(), nullptr);
    if (code == -1) {
      break;
    }
    // After a faulty long option optind has moved past its word, so the word before it is the one
    // typed. Within a cluster of short options optind may lag behind, which is why the messages
    // for those use optopt.
    const std::string_view current = argv[static_cast<std::size_t>(optind - 1)];
    if (code == '?') {
      // optopt is 0 when no single long option could be settled on, and badLongOption then works
      // out which of the two reasons applies.
      if (optopt == 0) {
        return badLongOption(current);
      }
      // A long option that takes no value was given one, as in `--all=yes`. Long options whose
      // code is a letter all require a value, so they cannot end up here and the comparison with
      // Ext is enough.
      if (optopt >= Ext) {
        return errorLine("option '--" + std::string(longNameOf(optopt)) +
                         "' doesn't allow an argument");
      }
      return errorLine("invalid option -- '" + std::string(1, static_cast<char>(optopt)) + "'");
    }
    if (code == ':') {
      // `-j` and `--jobs` both leave 'j' in optopt, so only the typed word tells which form the
      // message should name.
      if (current.starts_with("--")) {
        return errorLine("option '--" + std::string(longNameOf(optopt)) + "' requires an argument");
      }
      return errorLine("option requires an argument -- '" +
                       std::string(1, static_cast<char>(optopt)) + "'");
    }
    // Returns at once: the words after it are not read and conflictOf is not asked, so help is
    // shown even beside options that do not go together.
    if (code == Help) {
      options.action = ScanAction::ShowHelp;
      return options;
    }
    if (code == Version) {
      options.action = ScanAction::ShowVersion;
      return options;
    }
    // optarg is null for an option without a value, and a string_view must not be built from a
    // null pointer.
    const std::string_view value =
        optarg != nullptr ? std::string_view(optarg) : std::string_view();
    if (auto error = applyOption(code, value, options, extensionsGiven, copyExtensionsGiven)) {
      return *std::move(error);
    }
  }
  // getopt_long has moved the operands behind the options in the order they were typed, so only
  // operands remain from optind on. With none, `paths` stays empty, which measureTrees takes as
  // ".".
  for (int index = optind; index < argc; ++index) {
    options.paths.emplace_back(argv[static_cast<std::size_t>(index)]);
  }
  // Runs after the operands are collected because `--compare` is checked against their number.
  if (auto error = conflictOf(options)) {
    return *std::move(error);
  }
  return options;
}

analysis::MeasureRules measureRulesOf(const ScanOptions& options) {
  // Only the source format can be chosen by an option; the other rules stay those of
  // kCompilerRules.
  analysis::MeasureRules rules = analysis::kCompilerRules;
  rules.format = options.sourceFormat;
  return rules;
}

bool inventoryNeeded(const ScanOptions& options) {
  // measureTrees, copiesNeeded and duplicatesNeeded all rely on this answer, so a new grouping
  // built from the inventory has to be added here.
  return options.grouping == GroupBy::Program || options.grouping == GroupBy::Call;
}

bool copiesNeeded(const ScanOptions& options) {
  if (options.compare || inventoryNeeded(options)) {
    return false;
  }
  const FormNeeds& needs = outputFormOf(options.format).needs;
  // Copybook rows need the copy statements whatever the form. File rows need them only when the
  // form lists them or `--copies` asks, and with the remaining groupings `--copies` changes
  // nothing here.
  return rowPlanOf(options.grouping, needs).copybooks ||
         (options.grouping == GroupBy::File && (needs.copiesInFileRows || options.copies));
}

bool duplicatesNeeded(const ScanOptions& options) {
  if (options.compare) {
    return false;
  }
  if (inventoryNeeded(options)) {
    return false;
  }
  // `--unique` needs duplicates found even for copybook rows. Otherwise those rows do without, and
  // the others need them when `--duplicates` was given or the form shows them. measureTrees asks
  // this several times and counts on one answer, which holds because it depends on the options
  // alone.
  return options.unique ||
         (options.grouping != GroupBy::Copybook &&
          (options.duplicatesAsked || outputFormOf(options.format).needs.duplicatesInRows));
}

}  // namespace loctaly::scan
