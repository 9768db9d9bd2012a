#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The extensions taken when none are asked for: the usual names of COBOL programs, copybooks
/// and embedded-SQL or CICS sources.
inline constexpr std::array<std::string_view, 8> kDefaultExtensions = {
    "cbl", "cob", "cobol", "cpy", "copy", "ccp", "pco", "sqb"};

/// Which entries found inside a directory are taken.
struct SelectionOptions {
  /// Extensions compared ignoring ASCII case with what follows a name's last '.'.
  std::vector<std::string> extensions{kDefaultExtensions.begin(), kDefaultExtensions.end()};
  /// Takes every regular file, whatever its name.
  bool all = false;
  /// Takes names beginning with '.', which are skipped otherwise.
  bool hidden = false;
  /// Patterns (fnmatch, no flags) that skip an entry when its name, its printed path or its path
  /// relative to the PATH it was found under matches.
  std::vector<std::string> excludes;
};

/// The selection rules, applied to one entry at a time.
class Selection {
 public:
  explicit Selection(const SelectionOptions& options);

  /// True when `name` begins with '.' and hidden entries were not asked for.
  [[nodiscard]] bool skipsHidden(std::string_view name) const {
    return !hidden_ && !name.empty() && name.front() == '.';
  }
  /// True when an exclusion pattern matches the entry's name, its path as printed, or `relative`,
  /// its path relative to the PATH it was found under (`gov/nist` for `./gov/nist`), so that a
  /// pattern means the same with and without a PATH, as a .gitignore pattern with a '/' does.
  [[nodiscard]] bool excludes(const char* name, const char* path, const char* relative) const;
  /// True when a regular file of this name is measured: every name under `all`, otherwise a
  /// name whose extension is one of the list.
  [[nodiscard]] bool takesFile(std::string_view name) const;

 private:
  std::vector<std::string> extensions_;  // in lower case
  std::vector<std::string> excludes_;
  bool all_;
  bool hidden_;
};

}  // namespace loctaly::scan
