// A whole run over an in-memory directory: the first line of the input is the command line,
// the rest is split at 0xFF bytes into files whose names and contents come from the input;
// the first two bytes plan a fault. The run must end with 0 or 32 and write only its report.
#include "run/run_main.hpp"
#include "runtime/console.hpp"
#include "support/fake_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace loctaly;

namespace {

constexpr int kErrors[] = {ENOSPC, EIO, EFBIG, EACCES, EMFILE, EWOULDBLOCK, EROFS, ENXIO};
constexpr testing::Call kCalls[] = {testing::Call::Write,          testing::Call::Read,
                                    testing::Call::OpenForReading, testing::Call::OpenForWriting,
                                    testing::Call::Close,          testing::Call::Lock,
                                    testing::Call::ReadDirectory,  testing::Call::Truncate};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
  const std::string commandLine(bytes.substr(0, lineEnd));
  testing::FakeSystem system;
  std::string_view rest = lineEnd < bytes.size() ? bytes.substr(lineEnd + 1) : std::string_view();
  int files = 0;
  while (!rest.empty() && files < 16) {
    const std::size_t cut = std::min(rest.find('\xFF'), rest.size());
    const std::string_view piece = rest.substr(0, cut);
    const std::size_t nameEnd = std::min(piece.find('\n'), piece.size());
    std::string name(piece.substr(0, std::min<std::size_t>(nameEnd, 40)));
    for (char& c : name) {
      if (c == '/' || c == '\0') {
        c = '_';
      }
    }
    if (!name.empty() && name != "." && name != "..") {
      system.addFile(name, std::string(nameEnd < piece.size() ? piece.substr(nameEnd + 1) : ""));
      ++files;
    }
    rest = cut < rest.size() ? rest.substr(cut + 1) : std::string_view();
  }
  if (data[0] != 0) {
    system.plan(testing::Fault{kCalls[data[0] % 8], kErrors[(data[0] >> 3) % 8], "",
                               1 + data[1] % 4, std::nullopt, (data[0] & 0x40) != 0});
  }
  std::vector<std::string_view> arguments;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= commandLine.size(); ++at) {
    if (at == commandLine.size() || commandLine[at] == ' ') {
      arguments.push_back(std::string_view(commandLine).substr(start, at - start));
      start = at + 1;
    }
  }
  runtime::Console console(system);
  const runtime::ExitStatus status = run::runProgram(system, console, arguments);
  if (status != runtime::ExitStatus::Success && status != runtime::ExitStatus::FatalError) {
    __builtin_trap();
  }
  if (system.openDescriptors() != 0) {
    __builtin_trap();  // every file is closed at every end of the run
  }
  int openedForWriting = 0;
  for (const std::string& opened : system.openLog()) {
    openedForWriting += opened.rfind("w:", 0) == 0 ? 1 : 0;
  }
  if (openedForWriting > 1) {
    __builtin_trap();  // nothing but the report is ever written
  }
  return 0;
}
