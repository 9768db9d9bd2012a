// A whole run of loctaly-scan, in-process, over a tree made from the input in a directory of its
// own (on tmpfs when there is one): the first bytes choose the options from a small table and
// plan one fault of a tree, read or output call; the rest, split at 0xFF bytes, are entries
// whose first line is a path ('/' makes directories; a leading '@' makes a symbolic link to the
// place in the tree that the next line names) and whose other bytes are the file. The run must end with a documented status
// (0, 1, 2), close every descriptor it opened, leave no temporary beside the -o file and that
// file as it was unless the run succeeded; without a fault, -j 1 gives the bytes of the run's own
// -j (several jobs, mostly).
#include "platform/posix_output_system.hpp"
#include "platform/posix_system.hpp"
#include "platform/posix_thread_system.hpp"
#include "platform/posix_tree_system.hpp"
#include "scan/cli/scan_run.hpp"
#include "support/faulty_output_system.hpp"
#include "support/faulty_read_system.hpp"
#include "support/faulty_tree_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

using namespace loctaly;
using testing::FaultyOutputSystem;
using testing::FaultyReadSystem;
using testing::FaultyTreeSystem;
using testing::OutputCall;
using testing::OutputFault;
using testing::TreeCall;

namespace {

namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// Fault kind and detail, five bytes of option picks, one of extras; then the entries.
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kMostEntries = 24;
constexpr std::size_t kMostNameBytes = 40;
constexpr std::size_t kMostDepth = 4;
constexpr std::string_view kOldOutput = "OLD\n";
constexpr std::uint64_t kUnlimitedFiles = std::uint64_t{1} << 20;

constexpr std::array<int, 8> kErrors = {EIO, EACCES, ENOENT, EMFILE, ENOSPC, EPIPE, ELOOP, EINTR};
constexpr std::array<TreeCall, 5> kTreeCalls = {TreeCall::OpenDirectory, TreeCall::ListDirectory,
                                                TreeCall::StatAt, TreeCall::StatOpen,
                                                TreeCall::OpenFile};
constexpr std::array<OutputCall, 13> kOutputCalls = {OutputCall::PathDetails,
                                                     OutputCall::FileDetails,
                                                     OutputCall::IsSymbolicLink,
                                                     OutputCall::CreateNewFile,
                                                     OutputCall::OpenExistingFile,
                                                     OutputCall::SetPermissions,
                                                     OutputCall::SetOwner,
                                                     OutputCall::Write,
                                                     OutputCall::Close,
                                                     OutputCall::Rename,
                                                     OutputCall::Remove,
                                                     OutputCall::CreateUnnamedFile,
                                                     OutputCall::ReadAt};

// One choice of the command line: the option's forms, one taken by the input's bits.
struct Choice {
  std::array<std::string_view, 5> forms;
};
constexpr std::array<Choice, 12> kChoices = {{
    {{"", "-f csv", "-f json", "-f markdown", "-f html"}},
    {{"", "--by=directory", "--by=total", "--by=copybook", ""}},
    {{"", "--sort=lines", "--sort=code", "--sort=statements", ""}},
    {{"", "--verbs", "--copies", "--verbs --copies", "--unique"}},
    {{"", "--all", "--hidden", "--all --hidden", "--ext=txt,CBL"}},
    {{"", "--follow", "--exclude=*.cpy", "--exclude=t/d*", ""}},
    {{"", "--source-format=fixed", "--source-format=free", "--source-format=variable", ""}},
    {{"", "--encoding=ascii", "--encoding=IBM1047", "--record-length=7", ""}},
    {{"", "--csv-safe", "--progress=always", "", ""}},
    {{"-j 3", "-j 1", "-j 2", "", "-j 5"}},
    {{"", "-o out.x", "-o out.x --force", "-o -", "-o t"}},
    {{"t", "t t", "t/missing t", "", "--compare t/old.json t"}},
}};

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) {
      found.emplace_back(text.substr(at, end - at));
    }
    at = end + 1;
  }
  return found;
}

// A name made safe to create under "t": no NUL, no empty, "." or ".." part, a few parts of a
// few bytes.
std::string relativeName(std::string_view raw) {
  std::string name;
  std::size_t depth = 0;
  std::size_t at = 0;
  while (at <= raw.size() && depth < kMostDepth) {
    const std::size_t end = std::min(raw.find('/', at), raw.size());
    std::string part(raw.substr(at, std::min(end - at, kMostNameBytes)));
    std::replace(part.begin(), part.end(), '\0', '_');
    if (part.empty() || part == "." || part == "..") {
      part = "_";
    }
    name += (name.empty() ? "" : "/") + part;
    ++depth;
    at = end + 1;
  }
  return name;
}

// A link's target that stays inside "t" (a link to / with --follow would walk the machine): the
// absolute name of a place in "t", which may be an ancestor of the link, so loops are made.
std::string targetInside(std::string_view raw, const std::string& work) {
  std::string target = work + "/t";
  std::size_t at = 0;
  for (std::size_t parts = 0; at <= raw.size() && parts < kMostDepth; ++parts) {
    const std::size_t end = std::min(raw.find('/', at), raw.size());
    std::string part(raw.substr(at, std::min(end - at, kMostNameBytes)));
    at = end + 1;
    std::replace(part.begin(), part.end(), '\0', '_');
    if (!part.empty() && part != "." && part != "..") {
      target += "/" + part;
    }
  }
  return target;
}

void writeWhole(const std::string& path, std::string_view bytes, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  ::close(fd);
}

std::string readWhole(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return "(none)";
  }
  std::array<char, 4096> buffer{};
  for (ssize_t got = 0; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

int openDescriptors() {
  int count = 0;
  DIR* const listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) {
    return -1;
  }
  while (::readdir(listing) != nullptr) {
    ++count;
  }
  ::closedir(listing);
  return count;
}

std::set<std::string> entriesHere() {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(".", error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void clearHere() {
  std::error_code error;
  for (const std::string& name : entriesHere()) {
    ::chmod(name.c_str(), 0755);
    fs::remove_all(name, error);
  }
}

// The directory every input's tree is made in, removed when the process ends.
struct WorkDirectory {
  WorkDirectory() {
    const char* const base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/loctaly-scan-fuzz.XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr);
    path = pattern;
  }
  ~WorkDirectory() {
    if (::chdir(path.c_str()) == 0) {
      clearHere();
    }
    if (::chdir("/") == 0) {
      std::error_code error;
      fs::remove_all(path, error);
    }
  }
  std::string path;
};

// Each input is run inside the work directory and the working directory given back after it:
// libFuzzer reads its corpus and writes its findings by names relative to where it started.
class InWorkDirectory {
 public:
  explicit InWorkDirectory(const WorkDirectory& work) : here_(::open(".", O_RDONLY | O_DIRECTORY)) {
    check(here_ >= 0 && ::chdir(work.path.c_str()) == 0);
  }
  InWorkDirectory(const InWorkDirectory&) = delete;
  InWorkDirectory& operator=(const InWorkDirectory&) = delete;
  ~InWorkDirectory() {
    check(::fchdir(here_) == 0);
    ::close(here_);
  }

 private:
  int here_;
};

struct Outcome {
  scan::ScanEnd end;
  std::string out;
  std::string err;
};

struct Plan {
  std::vector<std::string> arguments;
  std::uint8_t faultKind = 0;
  std::uint8_t faultDetail = 0;
  std::vector<std::string> names;  // every entry's last part, which faults are planned on
  std::uint64_t openFileLimit = kUnlimitedFiles;
};

Outcome runOnce(const Plan& plan, bool withFault) {
  platform::PosixSystem posixReads;
  platform::PosixTreeSystem posixTree;
  FaultyTreeSystem tree{posixTree};
  FaultyReadSystem reads{posixReads, [&tree](int fd) { return tree.descriptorName(fd); }};
  FaultyOutputSystem output;
  platform::PosixThreadSystem threads;
  if (withFault && plan.faultKind % 4 != 0) {
    const int error = kErrors[plan.faultDetail % kErrors.size()];
    const std::string name =
        plan.names.empty() ? std::string("t") : plan.names[plan.faultDetail % plan.names.size()];
    switch (plan.faultKind % 4) {
      case 1:
        tree.fail(kTreeCalls[(plan.faultKind / 4) % kTreeCalls.size()], name, error);
        break;
      case 2:
        reads.failAfter(name, plan.faultDetail / 8U * 37U, error);
        break;
      default: {
        const auto call = kOutputCalls[(plan.faultKind / 4) % kOutputCalls.size()];
        const int nth = 1 + plan.faultDetail / 8 % 4;
        output.plan(OutputFault{call, error, nth, plan.faultDetail >= 128 ? 1 : 0});
        break;
      }
    }
  }
  scan::ScanSystems systems{reads, tree,  output, threads,           nullptr,
                            false, false, 2,      plan.openFileLimit};
  const std::vector<std::string_view> views(plan.arguments.begin(), plan.arguments.end());
  const scan::ScanEnd end = scan::runScan(systems, views);
  return Outcome{end, output.standardOutput(), output.standardError()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static WorkDirectory work;
  if (size < kHeaderBytes) {
    return 0;
  }
  const InWorkDirectory inWork(work);
  clearHere();
  Plan plan;
  plan.faultKind = data[0];
  plan.faultDetail = data[1];
  // Three bits a choice; 5 to 7 stand for the first form, the most common one.
  std::uint64_t picks = 0;
  for (std::size_t at = 0; at < 5; ++at) {
    picks |= static_cast<std::uint64_t>(data[2 + at]) << (8 * at);
  }
  const std::uint8_t extra = data[7];

  // The tree.
  check(::mkdir("t", 0755) == 0);
  std::string_view rest(reinterpret_cast<const char*>(data) + kHeaderBytes, size - kHeaderBytes);
  for (std::size_t entries = 0; !rest.empty() && entries < kMostEntries; ++entries) {
    const std::size_t cut = std::min(rest.find('\xFF'), rest.size());
    const std::string_view piece = rest.substr(0, cut);
    rest = cut < rest.size() ? rest.substr(cut + 1) : std::string_view();
    const std::size_t lineEnd = std::min(piece.find('\n'), piece.size());
    std::string_view rawName = piece.substr(0, lineEnd);
    const std::string_view content = lineEnd < piece.size() ? piece.substr(lineEnd + 1) : "";
    const bool link = rawName.starts_with('@');
    if (link) {
      rawName.remove_prefix(1);
    }
    const std::string name = "t/" + relativeName(rawName);
    std::error_code error;
    fs::create_directories(fs::path(name).parent_path(), error);
    if (link) {
      const std::string target =
          targetInside(content.substr(0, std::min(content.find('\n'), content.size())), work.path);
      static_cast<void>(::symlink(target.c_str(), name.c_str()));
    } else {
      writeWhole(name, content);
    }
    plan.names.push_back(fs::path(name).filename().string());
  }
  if ((extra & 1) != 0) {
    writeWhole("out.x", kOldOutput, (extra & 2) != 0 ? 0444 : 0644);
  }
  if ((extra & 4) != 0) {
    static_cast<void>(::symlink("t", "out.x.link"));
  }
  if ((extra & 0x18) == 0x18) {
    plan.openFileLimit = 4 + (extra >> 5);
  }

  // The command line.
  for (std::size_t choice = 0; choice < kChoices.size(); ++choice) {
    const auto pick = static_cast<std::size_t>((picks >> (choice * 3)) & 7U);
    const std::size_t form = pick < kChoices[choice].forms.size() ? pick : 0;
    for (std::string& word : words(kChoices[choice].forms[form])) {
      plan.arguments.push_back(std::move(word));
    }
  }
  if ((extra & 0x20) != 0 && (extra & 4) != 0) {
    plan.arguments.emplace_back("-o");
    plan.arguments.emplace_back("out.x.link");
  }

  const std::set<std::string> before = entriesHere();
  const std::string oldOutput = readWhole("out.x");
  const int descriptorsBefore = openDescriptors();
  const Outcome first = runOnce(plan, true);
  check(first.end.status == 0 || first.end.status == 1 || first.end.status == 2);
  check(!first.end.brokenPipe || first.end.status == 2);
  check(openDescriptors() == descriptorsBefore);
  // Nothing left beside the output: the temporary goes whatever happened, and only a run that
  // succeeded may have made or replaced out.x.
  std::set<std::string> after = entriesHere();
  const bool outputMade = after.count("out.x") != 0 && before.count("out.x") == 0;
  if (outputMade) {
    check(first.end.status != 2);
    after.erase("out.x");
  }
  check(after == before);
  if (first.end.status == 2 && before.count("out.x") != 0) {
    check(readWhole("out.x") == oldOutput);
  }

  // Without a fault, the bytes of one job are those of several, diagnostics included. The page
  // and progress show times and rates, a second -o run would meet the first's file, and the
  // descriptors a run needs grow with its jobs.
  const bool comparable =
      plan.faultKind % 4 == 0 && plan.openFileLimit == kUnlimitedFiles &&
      std::none_of(plan.arguments.begin(), plan.arguments.end(), [](const std::string& word) {
        return word == "html" || word == "--progress=always" || word == "-o" || word == "--compare";
      });
  if (comparable) {
    Plan single = plan;
    single.arguments.emplace_back("--jobs=1");
    const Outcome one = runOnce(single, false);
    check(one.end.status == first.end.status);
    check(one.out == first.out);
    check(one.err == first.err);
  }
  return 0;
}
