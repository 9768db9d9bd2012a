/*
 * Judges an entry by its name and paths alone, without looking at the file system, against lists
 * copied from the options.
 */
#include "scan/walk/selection.hpp"

#include "scan/text/ascii.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <cstddef>

namespace loctaly::scan {

Selection::Selection(const SelectionOptions& options)
    : excludes_(options.excludes), all_(options.all), hidden_(options.hidden) {
  extensions_.reserve(options.extensions.size());
  for (const std::string& extension : options.extensions) {
    extensions_.push_back(toAsciiLower(extension));
  }
}

bool Selection::excludes(const char* name, const char* path, const char* relative) const {
  return std::any_of(excludes_.begin(), excludes_.end(), [&](const std::string& pattern) {
    // With no flags a '*' also matches '/', so `*.cpy` matches `lib/a.cpy`. Equal pointers mean an
    // empty PATH prefix, where the third test would repeat the second.
    return ::fnmatch(pattern.c_str(), name, 0) == 0 || ::fnmatch(pattern.c_str(), path, 0) == 0 ||
           (relative != path && ::fnmatch(pattern.c_str(), relative, 0) == 0);
  });
}

bool Selection::takesFile(std::string_view name) const {
  if (all_) {
    return true;
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  // `.cbl` gives "cbl" and `a.b.cpy` gives "cpy"; `x.` gives an empty extension.
  const std::string_view extension = name.substr(dot + 1);
  return std::any_of(extensions_.begin(), extensions_.end(), [&](const std::string& wanted) {
    return equalsIgnoringAsciiCase(extension, wanted);
  });
}

}  // namespace loctaly::scan
