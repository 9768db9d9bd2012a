// Runs the built binary on each case folder under tests/e2e/cases and compares the exit status,
// the console, standard error and every file left behind, byte for byte, each a regular file.
#include "support/bytes.hpp"
#include "support/case_text.hpp"
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using loctaly::testing::caseName;
using loctaly::testing::listCases;
using loctaly::testing::readFileBytes;
using loctaly::testing::replaceAll;
using loctaly::testing::splitArguments;
using loctaly::testing::TempDir;
using loctaly::testing::visible;
using loctaly::testing::wrapperCommand;

namespace {

constexpr int kTimeoutSeconds = 60;
// Sanitizers reserve shadow memory and slow every byte down, so peak RSS means nothing there
// and the heavy cases would take minutes.
constexpr bool kSanitizedBuild = LOCTALY_SANITIZED;
constexpr std::string_view kDateMark = "@DATE@";
constexpr std::string_view kFilesMark = "@@FILES@@";

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

/// The wrapper, the binary and `arguments`: the command line of one run of the tool.
std::vector<std::string> toolCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = wrapperCommand();
  command.emplace_back(LOCTALY_BINARY);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

/// How a case's run is set up and bounded, from its optional `limits` file: words separated by
/// white space, in any order, each key at most once.
///   fsize BYTES       the run's file size limit (RLIMIT_FSIZE): a write past BYTES fails, EFBIG
///   max-rss-kib KIB   the run's peak resident set size must not pass KIB kibibytes (not checked
///                     under a wrapper or a sanitizer, whose own memory would count)
///   close-stdout      the run starts with standard output closed
///   stdout-full       standard output is /dev/full: every write to it fails with ENOSPC
///   heavy             the case is skipped under a wrapper or a sanitizer, where it is too slow
/// Any other word fails the case.
struct Limits {
  std::optional<rlim_t> fileSize;
  std::optional<long> maxRssKib;
  bool closeStdout = false;
  bool fullStdout = false;
  bool heavy = false;
};

Limits readLimits(const fs::path& file) {
  Limits limits;
  if (!fs::exists(file)) {
    return limits;
  }
  std::istringstream in(readFileBytes(file));
  std::string word;
  while (in >> word) {
    if (word == "fsize") {
      unsigned long long bytes = 0;
      in >> bytes;
      limits.fileSize = static_cast<rlim_t>(bytes);
    } else if (word == "max-rss-kib") {
      long kib = 0;
      in >> kib;
      limits.maxRssKib = kib;
    } else if (word == "close-stdout") {
      limits.closeStdout = true;
    } else if (word == "stdout-full") {
      limits.fullStdout = true;
    } else if (word == "heavy") {
      limits.heavy = true;
    } else {
      throw std::runtime_error("unknown limit " + word + " in " + file.string());
    }
  }
  return limits;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  bool timedOut = false;
  long peakRssKib = 0;  // of the child, including the moment between fork and exec
};

/// Runs `command` (its first word looked up in PATH) in `directory` with standard input from
/// /dev/null, collecting both outputs and the peak resident set size.
Outcome runIn(const fs::path& directory, const std::vector<std::string>& command,
              const Limits& limits) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The child's peak RSS includes its copy of this process between fork and exec: hand the
  // free heap (megabytes after a large run's output) back first.
  malloc_trim(0);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) {
      _exit(127);
    }
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    if (limits.closeStdout) {
      close(1);
    } else if (limits.fullStdout) {
      const int full = open("/dev/full", O_WRONLY);
      dup2(full, 1);
      close(full);
    } else {
      dup2(outPipe[1], 1);
    }
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    if (limits.fileSize) {
      const rlimit limit{*limits.fileSize, *limits.fileSize};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    for (const std::string& word : command) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  Outcome outcome;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char chunk[65536];
        const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
        if (got > 0) {
          sinks[i]->append(chunk, static_cast<std::size_t>(got));
        } else {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) {
      close(fd.fd);
    }
  }
  int wait = 0;
  rusage usage{};
  wait4(child, &wait, 0, &usage);
  outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
  outcome.peakRssKib = usage.ru_maxrss;
  return outcome;
}

/// Every entry below `root` (not following links), as paths relative to it.
std::set<std::string> entriesBelow(const fs::path& root) {
  std::set<std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    // Lexically: fs::relative resolves links, so a link would be listed as its target.
    entries.insert(it->path().lexically_relative(root).string());
  }
  return entries;
}

/// The expected text with every `@@FILES@@` line replaced by the per-entry blocks named
/// `part` ("stdout" or "report"), in the order the directory lists its entries.
std::string expandBlocks(std::string text, const fs::path& caseDir, const fs::path& work,
                         const std::string& part, const std::string& date) {
  const std::size_t at = text.find(kFilesMark);
  if (at == std::string::npos) {
    return text;
  }
  std::size_t end = at + kFilesMark.size();
  while (end < text.size() && (text[end] == '\r' || text[end] == '\n')) {
    ++end;
  }
  std::map<std::string, fs::path> blocks;
  const fs::path filesDir = caseDir / "expected" / "files";
  if (fs::is_directory(filesDir)) {
    for (const auto& entry : fs::directory_iterator(filesDir)) {
      blocks[replaceAll(entry.path().filename().string(), kDateMark, date)] = entry.path();
    }
  }
  std::string expanded;
  for (const auto& entry : fs::directory_iterator(work)) {
    const auto found = blocks.find(entry.path().filename().string());
    if (found != blocks.end() && fs::exists(found->second / part)) {
      expanded += readFileBytes(found->second / part);
    }
  }
  text.replace(at, end - at, expanded);
  return replaceAll(text, kDateMark, date);
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, MatchesExpectedBytes) {
  const fs::path caseDir = fs::path(LOCTALY_E2E_CASES) / GetParam();
  const Limits limits = readLimits(caseDir / "limits");
  const bool wrapped = !wrapperCommand().empty();
  if (limits.heavy && (wrapped || kSanitizedBuild)) {
    GTEST_SKIP() << "a heavy case, skipped under a wrapper or a sanitizer";
  }
  // Setup scripts may copy the bundled sample programs.
  setenv("LOCTALY_EXAMPLES", LOCTALY_EXAMPLES, 1);
  TempDir work;
  if (fs::is_directory(caseDir / "input")) {
    fs::copy(caseDir / "input", work.path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  if (fs::exists(caseDir / "setup")) {
    const Outcome setup = runIn(work.path(), {"/bin/sh", (caseDir / "setup").string()}, {});
    ASSERT_EQ(setup.status, 0) << "setup failed: " << setup.err;
  }
  const std::set<std::string> before = entriesBelow(work.path());
  const std::string dateBefore = today();
  const Outcome run =
      runIn(work.path(), toolCommand(splitArguments(readFileBytes(caseDir / "args"))), limits);
  const std::string dateAfter = today();
  ASSERT_FALSE(run.timedOut) << "the run did not end within " << kTimeoutSeconds << " s";
  // A wrapper's own memory would be measured too.
  if (limits.maxRssKib && !wrapped && !kSanitizedBuild) {
    EXPECT_LE(run.peakRssKib, *limits.maxRssKib) << "peak RSS in KiB";
  }

  // A run across midnight may have used either date.
  std::vector<std::string> failures;
  bool matched = false;
  for (const std::string& date : {dateBefore, dateAfter}) {
    failures.clear();
    const fs::path expected = caseDir / "expected";
    std::set<std::string> wanted = before;
    auto compare = [&](const std::string& what, const std::string& want, const std::string& got) {
      if (want != got) {
        failures.push_back(what + " differs\n  expected: " + visible(want) +
                           "\n  actual:   " + visible(got));
      }
    };
    const int status = std::stoi(readFileBytes(expected / "status"));
    if (status != run.status) {
      failures.push_back("exit status " + std::to_string(run.status) + ", expected " +
                         std::to_string(status));
    }
    for (const char* stream : {"stdout", "stderr"}) {
      const fs::path file = expected / stream;
      const std::string want = fs::exists(file) ? expandBlocks(readFileBytes(file),
                                                               caseDir, work.path(), "stdout", date)
                                                : std::string();
      compare(stream, want, std::string(stream) == "stdout" ? run.out : run.err);
    }
    for (auto it = fs::recursive_directory_iterator(expected);
         it != fs::recursive_directory_iterator(); ++it) {
      const std::string relative = it->path().lexically_relative(expected).string();
      if (relative == "files") {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_directory() || relative == "status" || relative == "stdout" ||
          relative == "stderr") {
        continue;
      }
      const std::string name = replaceAll(relative, kDateMark, date);
      wanted.insert(name);
      for (fs::path parent = fs::path(name).parent_path(); !parent.empty();
           parent = parent.parent_path()) {
        wanted.insert(parent.string());
      }
      const fs::path actual = work.path() / name;
      if (!fs::exists(fs::symlink_status(actual))) {
        failures.push_back("missing file " + name);
        continue;
      }
      // Read through a link, another file's bytes could pass for those of the file named.
      if (!fs::is_regular_file(fs::symlink_status(actual))) {
        failures.push_back(name + " is not a regular file");
        continue;
      }
      compare("file " + name,
              expandBlocks(readFileBytes(it->path()), caseDir, work.path(), "report", date),
              readFileBytes(actual));
    }
    const std::set<std::string> after = entriesBelow(work.path());
    for (const std::string& entry : after) {
      if (wanted.count(entry) == 0) {
        failures.push_back("unexpected file " + entry);
      }
    }
    for (const std::string& entry : before) {
      if (after.count(entry) == 0) {
        failures.push_back("file removed: " + entry);
      }
    }
    if (failures.empty()) {
      matched = true;
      break;
    }
  }
  if (!matched) {
    for (const std::string& failure : failures) {
      ADD_FAILURE() << failure;
    }
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);
INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(listCases(LOCTALY_E2E_CASES)),
                         caseName);

/// `text` cut at each `lineEnd`; a text that ends with `lineEnd` has no empty last line.
std::vector<std::string_view> splitLines(std::string_view text, std::string_view lineEnd) {
  std::vector<std::string_view> lines;
  for (std::size_t end = text.find(lineEnd); end != std::string_view::npos;
       end = text.find(lineEnd)) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + lineEnd.size());
  }
  if (!text.empty()) {
    lines.push_back(text);
  }
  return lines;
}

/// Where `lines` differ from `bannerLines` lines of any text, then `count` copies of `repeated`,
/// then `closing`; empty when they do not. Says little, since the lines may be megabytes.
std::string firstDifference(const std::vector<std::string_view>& lines, std::size_t bannerLines,
                            std::string_view repeated, std::size_t count,
                            const std::vector<std::string_view>& closing) {
  const std::size_t wanted = bannerLines + count + closing.size();
  if (lines.size() != wanted) {
    return std::to_string(lines.size()) + " lines, expected " + std::to_string(wanted);
  }
  for (std::size_t i = bannerLines; i < wanted; ++i) {
    const std::string_view want =
        i < bannerLines + count ? repeated : closing[i - bannerLines - count];
    if (lines[i] != want) {
      return "line " + std::to_string(i + 1) + " is " + visible(lines[i]) + ", expected " +
             visible(want);
    }
  }
  return {};
}

// One directory of 100,000 programs: the search and the loop must stay linear in time and flat in
// memory (no list of names kept), and the totals cut to their fields' low-order digits.
TEST(EndToEndLimits, HundredThousandFilesInOneDirectory) {
  if (!wrapperCommand().empty()) {
    GTEST_SKIP() << "too slow under a wrapper";
  }
  constexpr std::size_t kFiles = 100000;
  constexpr std::string_view kProgram =
      "       PROGRAM-ID. MANY.\n"
      "       PROCEDURE DIVISION.\n"
      "      * THE SAME FOUR LINES IN EVERY FILE\n"
      "           STOP RUN.\n";
  constexpr std::string_view kFileLine =
      "PGM-ID=MANY      ALL=      4  VALID=     3  COMMENT=     1  (COMMAND=     1)";
  // ALL keeps six low-order digits and the others five, so 300,000 valid, 100,000 comment and
  // 100,000 command lines all show as 0.
  constexpr std::string_view kConsoleTotal =
      "All source sum:  ALL=400,000  VALID=     0  COMMENT=     0  (COMMAND=     0)";
  constexpr std::string_view kReportTotal =
      "ALL SOURCE SUM:  ALL=400,000  VALID=     0  COMMENT=     0  (COMMAND=     0)";
  constexpr std::size_t kBannerLines = 3;
  constexpr long kMaxRssKib = 8192;

  TempDir work;
  for (std::size_t i = 0; i < kFiles; ++i) {
    work.write("P" + std::to_string(i) + ".CBL", std::string(kProgram));
  }
  const std::string dateBefore = today();
  const Outcome run = runIn(work.path(), toolCommand({"*.CBL"}), {});
  const std::string dateAfter = today();
  ASSERT_FALSE(run.timedOut) << "the run did not end within " << kTimeoutSeconds << " s";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  if (!kSanitizedBuild) {
    EXPECT_LT(run.peakRssKib, kMaxRssKib) << "peak RSS in KiB";
  }
  const std::string consoleRule(79, '-');
  EXPECT_EQ(firstDifference(splitLines(run.out, "\n"), kBannerLines, kFileLine, kFiles,
                            {consoleRule, kConsoleTotal}),
            "")
      << "standard output";

  // A run across midnight may have used either date.
  fs::path report = work.path() / (dateAfter + ".LTY");
  if (!fs::exists(report)) {
    report = work.path() / (dateBefore + ".LTY");
  }
  ASSERT_TRUE(fs::exists(report)) << "no dated report";
  const std::string reportBytes = readFileBytes(report);
  const std::string reportRule(80, '-');
  EXPECT_EQ(firstDifference(splitLines(reportBytes, "\r\n"), 0, kFileLine, kFiles,
                            {reportRule, kReportTotal}),
            "")
      << "report";
}

}  // namespace
