/*
 * Rewrites a copy of the name into a POSIX path, refusing drives first: "C:X" gives no path, "1:X"
 * passes unchanged.
 */
#include "files/host_path.hpp"

namespace loctaly::files {

namespace {

[[nodiscard]] bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::string> hostPath(std::string_view name) {
  if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') {
    return std::nullopt;
  }
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') {
      c = '/';
    }
  }
  return path;
}

}  // namespace loctaly::files
