#include "scan/cli/options.hpp"

#include "scan/rows/json_document.hpp"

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

constexpr std::string_view kProgramName = "loctaly-scan";

// The texts below are exact output, byte for byte.
constexpr std::string_view kHelpText =
    "Usage: loctaly-scan [OPTION]... [PATH]...\n"
    "Measure the COBOL source files under each PATH: a directory is walked\n"
    "recursively, a file is measured whatever its name. With no PATH, measure the\n"
    "current directory.\n"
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
    "                        read every file as fixed or free format, or each\n"
    "                          as its own lines show: auto (the default), fixed\n"
    "                          or free; directives switch it where they stand\n"
    "\n"
    "Output:\n"
    "  -f, --format=FORMAT   table (the default), csv, json, markdown or html (one\n"
    "                          page with charts, for a browser)\n"
    "      --by=ROW          one row per file (the default), per directory, per\n"
    "                          copybook, or the totals alone: file, directory,\n"
    "                          copybook or total\n"
    "      --verbs           add a column for each of the 51 verbs\n"
    "                          (JSON always has them)\n"
    "      --copies          add a column with the copybooks each file names\n"
    "                          (JSON always has them)\n"
    "      --unique          count each group of files with the same bytes once\n"
    "                          in the totals\n"
    "      --sort=KEY        order the rows by path (walk order, the default), or\n"
    "                          by lines, code or statements, largest first\n"
    "      --compare OLD NEW compare two measurements, each a directory to measure\n"
    "                          or a JSON output of an earlier run: the files\n"
    "                          added, removed and changed, and the totals\n"
    "      --all-rows        with --compare, a row for every file, unchanged too\n"
    "  -o, --output=FILE     write to FILE, replacing it only once the output is\n"
    "                          complete; '-' means standard output\n"
    "      --progress=WHEN   show progress on standard error: auto (the default:\n"
    "                          on a terminal, once a run lasts half a second),\n"
    "                          always or never\n"
    "\n"
    "Running:\n"
    "  -j, --jobs=N          measure N files at once, 1 to 1024 (default: the\n"
    "                          processors this process may run on)\n"
    "      --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Exit status is 0 if every file was measured, 1 if some could not be read,\n"
    "and 2 if an option was wrong or the output could not be written.\n";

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
  Copies,
  Unique,
  Compare,
  AllRows,
  Help,
  Version,
};

constexpr std::array<option, 20> kLongOptions = {{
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
    {"copies", no_argument, nullptr, Copies},
    {"unique", no_argument, nullptr, Unique},
    {"compare", no_argument, nullptr, Compare},
    {"all-rows", no_argument, nullptr, AllRows},
    {"help", no_argument, nullptr, Help},
    {"version", no_argument, nullptr, Version},
    {nullptr, 0, nullptr, 0},
}};

// ':' first: a missing argument comes back as ':' rather than '?', and getopt prints nothing.
constexpr const char* kShortOptions = ":f:j:o:";

std::string_view longNameOf(int code) {
  for (const option& entry : kLongOptions) {
    if (entry.name != nullptr && entry.val == code) {
      return entry.name;
    }
  }
  return {};
}

OptionError errorLine(std::string_view text) {
  return OptionError{std::string(kProgramName) + ": " + std::string(text)};
}

OptionError invalidArgument(std::string_view value, int code) {
  return errorLine("invalid argument '" + std::string(value) + "' for '--" +
                   std::string(longNameOf(code)) + "'");
}

// getopt reports an unknown and an ambiguous long option alike; the names tell them apart.
OptionError badLongOption(std::string_view argument) {
  std::string_view name = argument.substr(2);
  name = name.substr(0, name.find('='));
  std::string candidates;
  for (const option& entry : kLongOptions) {
    if (entry.name != nullptr && std::string_view(entry.name).starts_with(name)) {
      candidates += " '--" + std::string(entry.name) + "'";
    }
  }
  if (candidates.empty() || name.empty()) {
    return errorLine("unrecognized option '" + std::string(argument) + "'");
  }
  return errorLine("option '" + std::string(argument) +
                   "' is ambiguous; possibilities:" + candidates);
}

template <typename Value, std::size_t N>
bool matchWord(std::string_view text,
               const std::array<std::pair<std::string_view, Value>, N>& words, Value& value) {
  for (const auto& [word, meaning] : words) {
    if (text == word) {
      value = meaning;
      return true;
    }
  }
  return false;
}

constexpr std::array<std::pair<std::string_view, Format>, 5> kFormats = {{
    {"table", Format::Table},
    {"csv", Format::Csv},
    {"json", Format::Json},
    {"markdown", Format::Markdown},
    {"html", Format::Html},
}};
constexpr std::array<std::pair<std::string_view, GroupBy>, 4> kGroupings = {{
    {"file", GroupBy::File},
    {"directory", GroupBy::Directory},
    {"copybook", GroupBy::Copybook},
    {"total", GroupBy::Total},
}};
constexpr std::array<std::pair<std::string_view, SortKey>, 4> kSortKeys = {{
    {"path", SortKey::Path},
    {"lines", SortKey::Lines},
    {"code", SortKey::Code},
    {"statements", SortKey::Statements},
}};
constexpr std::array<std::pair<std::string_view, analysis::SourceFormat>, 3> kSourceFormats = {{
    {"auto", analysis::SourceFormat::Auto},
    {"fixed", analysis::SourceFormat::Fixed},
    {"free", analysis::SourceFormat::Free},
}};
constexpr std::array<std::pair<std::string_view, ProgressMode>, 3> kProgressModes = {{
    {"auto", ProgressMode::Auto},
    {"always", ProgressMode::Always},
    {"never", ProgressMode::Never},
}};

// Digits only: no sign, no spaces, nothing after the number.
bool parseJobs(std::string_view text, std::size_t& jobs) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > kMaxJobs) {
    return false;
  }
  jobs = value;
  return true;
}

// A leading '.' is forgiven (".cbl"); an empty entry, or one that still holds a '.' or a '/',
// could never match the text after a name's last '.'.
bool addExtensions(std::string_view list, std::vector<std::string>& extensions) {
  std::vector<std::string> found;
  for (;;) {
    const std::size_t comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    if (entry.starts_with('.')) {
      entry.remove_prefix(1);
    }
    if (entry.empty() || entry.find_first_of("./") != std::string_view::npos) {
      return false;
    }
    std::string lower(entry);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    found.push_back(std::move(lower));
    if (comma == std::string_view::npos) {
      break;
    }
    list.remove_prefix(comma + 1);
  }
  extensions.insert(extensions.end(), found.begin(), found.end());
  return true;
}

// Applies one recognised option; an error when its value is not accepted.
std::optional<OptionError> applyOption(int code, std::string_view value, ScanOptions& options,
                                       bool& extensionsGiven) {
  bool accepted = true;
  switch (code) {
    case Ext:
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
      accepted = matchWord(value, kFormats, options.format);
      break;
    case By:
      accepted = matchWord(value, kGroupings, options.grouping);
      break;
    case Verbs:
      options.verbs = true;
      break;
    case Sort:
      accepted = matchWord(value, kSortKeys, options.sort);
      break;
    case 'j':
      accepted = parseJobs(value, options.jobs);
      break;
    case 'o':
      accepted = !value.empty();
      options.outputPath = value == "-" ? std::string() : std::string(value);
      break;
    case Progress:
      accepted = matchWord(value, kProgressModes, options.progress);
      break;
    case SourceFormatOption:
      accepted = matchWord(value, kSourceFormats, options.sourceFormat);
      break;
    case Copies:
      options.copies = true;
      break;
    case Unique:
      options.unique = true;
      break;
    case Compare:
      options.compare = true;
      break;
    case AllRows:
      options.allRows = true;
      break;
    default:
      break;
  }
  if (!accepted) {
    return invalidArgument(value, code);
  }
  return std::nullopt;
}

// Options that each make sense alone but not together: said once the whole line is read, so
// that their order does not matter.
std::optional<OptionError> conflictOf(const ScanOptions& options) {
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
  } else if (options.allRows) {
    return errorLine("--all-rows is taken only with --compare");
  }
  if (options.format == Format::Html && options.grouping != GroupBy::File) {
    return errorLine(by + " is not taken with --format=html, whose page shows files, " +
                     "directories and copybooks together");
  }
  return std::nullopt;
}

}  // namespace

std::string OptionError::text() const {
  return message + "\n" + std::string(kTryHelp);
}

ParsedOptions parseScanOptions(std::span<const std::string_view> arguments,
                               std::size_t defaultJobs) {
  ScanOptions options;
  options.extensions.assign(kDefaultExtensions.begin(), kDefaultExtensions.end());
  options.jobs = std::clamp<std::size_t>(defaultJobs, 1, kMaxJobs);
  bool extensionsGiven = false;

  // getopt_long reorders its array: it gets copies, never the caller's strings.
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.emplace_back(kProgramName);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  // 0 rather than 1 makes glibc start afresh, forgetting a previous parse's place in a cluster.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(), nullptr);
    if (code == -1) {
      break;
    }
    const std::string_view current = argv[static_cast<std::size_t>(optind - 1)];
    if (code == '?') {
      if (optopt == 0) {
        return badLongOption(current);
      }
      if (optopt >= Ext) {
        return errorLine("option '--" + std::string(longNameOf(optopt)) +
                         "' doesn't allow an argument");
      }
      return errorLine("invalid option -- '" + std::string(1, static_cast<char>(optopt)) + "'");
    }
    if (code == ':') {
      if (current.starts_with("--")) {
        return errorLine("option '--" + std::string(longNameOf(optopt)) + "' requires an argument");
      }
      return errorLine("option requires an argument -- '" +
                       std::string(1, static_cast<char>(optopt)) + "'");
    }
    if (code == Help) {
      options.action = ScanAction::ShowHelp;
      return options;
    }
    if (code == Version) {
      options.action = ScanAction::ShowVersion;
      return options;
    }
    const std::string_view value =
        optarg != nullptr ? std::string_view(optarg) : std::string_view();
    if (auto error = applyOption(code, value, options, extensionsGiven)) {
      return *std::move(error);
    }
  }
  for (int index = optind; index < argc; ++index) {
    options.paths.emplace_back(argv[static_cast<std::size_t>(index)]);
  }
  if (auto error = conflictOf(options)) {
    return *std::move(error);
  }
  return options;
}

analysis::MeasureRules measureRulesOf(const ScanOptions& options) {
  analysis::MeasureRules rules = analysis::kCodeBaseRules;
  rules.format = options.sourceFormat;
  return rules;
}

bool copiesNeeded(const ScanOptions& options) {
  if (options.compare) {
    return false;
  }
  return options.grouping == GroupBy::Copybook || options.format == Format::Html ||
         (options.grouping == GroupBy::File && (options.format == Format::Json || options.copies));
}

bool duplicatesNeeded(const ScanOptions& options) {
  if (options.compare) {
    return false;
  }
  return options.unique ||
         (options.grouping != GroupBy::Copybook && options.format != Format::Table);
}

std::string_view helpText() {
  return kHelpText;
}

std::string_view versionText() {
  static const std::string text = std::string(ownGenerator()) + "\n";
  return text;
}

}  // namespace loctaly::scan
