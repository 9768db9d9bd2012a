#pragma once

#include <string>
#include <string_view>

namespace loctaly::scan {

/// How a directory given as PATH shows in printed paths. `prefix` goes before the names of its
/// entries: "app/" for "app" or "app/" (never "//"), "./" for ".", "/" for "/", and nothing for
/// the "." taken when no PATH is given. `directory` is how the directory itself is printed:
/// "app", ".", "/".
struct RootForm {
  std::string prefix;
  std::string directory;
};

/// The printed forms of the directory PATH `given`; `implicit` marks the "." of a run without
/// PATHs.
[[nodiscard]] RootForm rootForm(std::string_view given, bool implicit);

/// The printed path of the directory that holds the file given as PATH: "." for "x.cbl", "a"
/// for "a/x.cbl" or "a//x.cbl", "/" for "/x.cbl".
[[nodiscard]] std::string directoryOfFile(std::string_view given);

}  // namespace loctaly::scan
