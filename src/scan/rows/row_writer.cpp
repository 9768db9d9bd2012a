/*
 * Formats one scan error as a single diagnostic line.
 */
#include "scan/rows/row_writer.hpp"

#include "scan/text/text_escape.hpp"

namespace loctaly::scan {

std::string errorLine(const ScanError& error) {
  std::string line = "loctaly-scan: ";
  appendCEscaped(line, error.path);
  line += ": ";
  appendCEscaped(line, error.reason);
  // Appended raw, since escaping would stop it ending the line.
  line += '\n';
  return line;
}

}  // namespace loctaly::scan
