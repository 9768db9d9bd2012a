#pragma once

#include <string_view>

namespace loctaly::scan {

/// `path` without the slashes that end it, so that "app", "app/" and "app//" name one directory
/// alike; the root keeps one ("/" and "//" give "/"), and "" stays "". Slashes inside the path
/// are the user's and stay.
[[nodiscard]] constexpr std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace loctaly::scan
