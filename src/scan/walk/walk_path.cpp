/*
 * Derives the printed forms of a PATH from its text alone.
 */
#include "scan/walk/walk_path.hpp"

#include "scan/text/path_text.hpp"

namespace loctaly::scan {

RootForm rootForm(std::string_view given, bool implicit) {
  if (implicit) {
    return RootForm{"", "."};
  }
  const std::string_view directory = withoutTrailingSlashes(given);
  if (directory == "/") {
    return RootForm{"/", "/"};
  }
  return RootForm{std::string(directory) + "/", std::string(directory)};
}

std::string directoryOfFile(std::string_view given) {
  const std::size_t slash = given.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  // For `a//x.cbl` the last slash leaves `a/`, trimmed to `a`. For `/x.cbl` nothing is left, which
  // means the root directory.
  const std::string_view head = withoutTrailingSlashes(given.substr(0, slash));
  if (head.empty()) {
    return "/";
  }
  return std::string(head);
}

}  // namespace loctaly::scan
