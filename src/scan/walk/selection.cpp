#include "scan/walk/selection.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <cstddef>

namespace loctaly::scan {

namespace {

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `lower` is already in lower case; only ASCII letters fold, so bytes over 0x7F compare as
// they are whatever the locale.
bool equalIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i]) != lower[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

Selection::Selection(const SelectionOptions& options)
    : excludes_(options.excludes), all_(options.all), hidden_(options.hidden) {
  extensions_.reserve(options.extensions.size());
  for (const std::string& extension : options.extensions) {
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    extensions_.push_back(std::move(lower));
  }
}

bool Selection::excludes(const char* name, const char* path) const {
  return std::any_of(excludes_.begin(), excludes_.end(), [&](const std::string& pattern) {
    return ::fnmatch(pattern.c_str(), name, 0) == 0 || ::fnmatch(pattern.c_str(), path, 0) == 0;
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
  const std::string_view extension = name.substr(dot + 1);
  return std::any_of(extensions_.begin(), extensions_.end(), [&](const std::string& wanted) {
    return equalIgnoringAsciiCase(extension, wanted);
  });
}

}  // namespace loctaly::scan
