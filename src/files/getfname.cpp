#include "files/getfname.hpp"

#include "files/host_path.hpp"

#include <cerrno>

namespace loctaly::files {

namespace {

[[nodiscard]] char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Greedy matching that, on a mismatch, only moves the most recent '*' one character on: an
// earlier '*' never needs to be revisited, so the work is bounded by pattern length times name
// length instead of growing exponentially with the number of '*'.
[[nodiscard]] bool matchesPlainly(std::string_view pattern, std::string_view name) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = kNoStar;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != kNoStar) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

struct PatternPath {
  std::string directory;
  std::string prefix;
  std::string namePattern;
};

// The directory part runs up to the last '/' or ':' ('\' has become '/' by now). The prefix
// names a found file inside that directory, so a part ending in ':' gets a '/' of its own.
[[nodiscard]] PatternPath splitPattern(const std::string& path) {
  const std::size_t last = path.find_last_of("/:");
  if (last == std::string::npos) {
    return PatternPath{".", "", path};
  }
  PatternPath split{path.substr(0, last + 1), path.substr(0, last + 1), path.substr(last + 1)};
  if (split.prefix.back() != '/') {
    split.prefix += '/';
  }
  return split;
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
  if (matchesPlainly(pattern, name)) {
    return true;
  }
  if (name.find('.') != std::string_view::npos) {
    return false;
  }
  if (pattern.ends_with(".*")) {
    return matchesPlainly(pattern.substr(0, pattern.size() - 2), name);
  }
  if (pattern.ends_with('.')) {
    return matchesPlainly(pattern.substr(0, pattern.size() - 1), name);
  }
  return false;
}

SearchContext::~SearchContext() {
  finish();
}

void SearchContext::finish() {
  if (handle_ >= 0) {
    (void)system_->closeDirectory(handle_);
    handle_ = -1;
  }
}

void c_GETFNAME(SearchContext& context, const std::string& searchPattern,  // NOLINT
                char searchMode, std::string& foundName, char& searchStatus) {
  // A search that ends without a match says "9" when it was the first call, "1" later.
  char noMatchStatus = '1';
  if (searchMode == '0') {
    noMatchStatus = '9';
    context.finish();
    context.directory_.clear();
    context.prefix_.clear();
    context.pattern_.clear();
    const std::optional<std::string> path = hostPath(searchPattern);
    if (!path) {
      searchStatus = '9';
      return;
    }
    PatternPath split = splitPattern(*path);
    context.directory_ = std::move(split.directory);
    context.prefix_ = std::move(split.prefix);
    context.pattern_ = std::move(split.namePattern);
    const platform::Result opened = context.system_->openDirectory(context.directory_);
    if (!opened.ok()) {
      const bool missing = opened.error == ENOENT || opened.error == ENOTDIR;
      searchStatus = missing ? '9' : 'E';
      return;
    }
    context.handle_ = opened.value;
  }
  if (context.handle_ < 0) {
    searchStatus = noMatchStatus;
    return;
  }

  platform::DirectoryEntry entry;
  for (;;) {
    const platform::Result read = context.system_->readDirectory(context.handle_, entry);
    if (!read.ok()) {
      context.finish();
      searchStatus = 'E';
      return;
    }
    if (read.value == 0) {
      context.finish();
      searchStatus = noMatchStatus;
      return;
    }
    if (entry.name.empty() || entry.name.front() == '.' ||
        !matchesPattern(context.pattern_, entry.name)) {
      continue;
    }
    // Follows symbolic links: a link to a regular file is one, a dangling link is not.
    platform::FileInfo info;
    const platform::Result described =
        context.system_->pathInfo(context.prefix_ + entry.name, info);
    if (!described.ok() || info.type != platform::FileType::Regular) {
      continue;
    }
    foundName = entry.name;
    searchStatus = '0';
    return;
  }
}

}  // namespace loctaly::files
