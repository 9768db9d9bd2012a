#include "scan/measure/copy_rules.hpp"

#include <fnmatch.h>

namespace loctaly::scan {

bool isSystemCopybook(std::string_view name, const std::vector<std::string>& patterns) {
  // A name holding a NUL could only match a pattern by its first part.
  if (name.find('\0') != std::string_view::npos) {
    return false;
  }
  const std::string text(name);
  for (const std::string_view pattern : kSystemCopybooks) {
    if (::fnmatch(std::string(pattern).c_str(), text.c_str(), FNM_CASEFOLD) == 0) {
      return true;
    }
  }
  for (const std::string& pattern : patterns) {
    if (::fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace loctaly::scan
