/*
 * Joins copy statements or paths into one text, escaping the separators with a backslash so that
 * it can be split again.
 */
#include "scan/rows/list_text.hpp"

#include "scan/text/number_text.hpp"

namespace loctaly::scan {
namespace {

void appendEscaped(std::string& out, std::string_view text, std::string_view special) {
  for (const char c : text) {
    if (special.find(c) != std::string_view::npos) {
      out += '\\';
    }
    out += c;
  }
}

}  // namespace

void appendCopyList(std::string& out, std::span<const CopyReference> copies) {
  for (const CopyReference& copy : copies) {
    // Comparing addresses finds the first element, so two equal statements still get a separator.
    if (&copy != copies.data()) {
      out += ';';
    }
    appendEscaped(out, copy.name, "\\; ");
    if (!copy.library.empty()) {
      out += " OF ";
      appendEscaped(out, copy.library, "\\; ");
    }
    out += '@';
    appendNumber(out, copy.line);
  }
}

void appendPathList(std::string& out, std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    if (&path != paths.data()) {
      out += ';';
    }
    // Spaces stay as they are: no ` OF ` follows a path.
    appendEscaped(out, path, "\\;");
  }
}

}  // namespace loctaly::scan
