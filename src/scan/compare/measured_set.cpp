/*
 * Works out the key that files of two measurements are matched by, one path at a time in
 * relativeKey and over a whole set in setKeys, which needs the roots filled in first.
 */
#include "scan/compare/measured_set.hpp"

#include "scan/text/path_text.hpp"

#include <cstddef>

namespace loctaly::scan {

namespace {

// Loops because the prefix can repeat: "././x.cbl" gives "x.cbl".
std::string_view withoutDotSlash(std::string_view path) {
  while (path.starts_with("./")) {
    path.remove_prefix(2);
  }
  return path;
}

}  // namespace

std::string relativeKey(std::string_view path, std::string_view root, bool singleRoot) {
  if (!singleRoot) {
    return std::string(path);
  }
  const std::string_view base = withoutTrailingSlashes(root);
  if (base == "." || base.empty()) {
    return std::string(withoutDotSlash(path));
  }
  if (path == base || path == root) {
    const std::size_t slash = base.rfind('/');
    return std::string(slash == std::string_view::npos ? base : base.substr(slash + 1));
  }
  // The general case below wants a slash after the base, which "/x.cbl" lacks under "/".
  if (base == "/" && path.starts_with('/')) {
    return std::string(path.substr(1));
  }
  // The slash test keeps root "app" from claiming "apple/x.cbl".
  if (path.size() > base.size() && path.starts_with(base) && path[base.size()] == '/') {
    return std::string(path.substr(base.size() + 1));
  }
  return std::string(withoutDotSlash(path));
}

void setKeys(MeasuredSet& set, const std::vector<std::string>& fileRoots) {
  const bool singleRoot = set.roots.size() <= 1;
  for (std::size_t index = 0; index < set.files.size(); ++index) {
    const std::string_view root = index < fileRoots.size() ? std::string_view(fileRoots[index])
                                                           : std::string_view(".");
    set.files[index].key = relativeKey(set.files[index].path, root, singleRoot);
  }
}

}  // namespace loctaly::scan
