#pragma once

#include "scan/walk/walk.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace loctaly::scan {

/// One item as a line: "F path" for a file ("F path [PATH]" when named as one), "E path
/// ENAME" for an error, "D path" for the end of a directory, "O path" for the -o file found; a
/// file read as a stream ends in " [stream]".
inline std::string render(const WalkItem& item) {
  switch (item.kind) {
    case WalkItemKind::File:
      return "F " + item.path + (item.namedAsPath ? " [PATH]" : "") +
             (item.stream ? " [stream]" : "");
    case WalkItemKind::Error: {
      const char* name = ::strerrorname_np(item.error);
      return "E " + item.path + " " + (name != nullptr ? name : std::to_string(item.error)) +
             (item.namedAsPath ? " [PATH]" : "");
    }
    case WalkItemKind::DirectoryEnd:
      return "D " + item.path;
    case WalkItemKind::OutputFile:
      return "O " + item.path;
  }
  return "?";
}

/// Every item of a walk, rendered, each let go before the next is asked for.
inline std::vector<std::string> walkAll(platform::TreeSystem& system, WalkOptions options) {
  Walker walker(system, std::move(options));
  std::vector<std::string> lines;
  WalkItem item;
  while (walker.next(item)) {
    lines.push_back(render(item));
    item = WalkItem{};
  }
  return lines;
}

/// The file lines of `lines` alone.
inline std::vector<std::string> filesOnly(const std::vector<std::string>& lines) {
  std::vector<std::string> files;
  for (const std::string& line : lines) {
    if (line.rfind("F ", 0) == 0) {
      files.push_back(line);
    }
  }
  return files;
}

}  // namespace loctaly::scan
