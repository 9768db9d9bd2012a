/*
 * Picks the RowWriter for the chosen output form and builds the one-line message for a path and
 * its reason.
 */
#include "scan/row_writer.hpp"

#include "scan/csv_writer.hpp"
#include "scan/html_writer.hpp"
#include "scan/json_writer.hpp"
#include "scan/markdown_writer.hpp"
#include "scan/table_writer.hpp"
#include "scan/text_escape.hpp"

namespace loctaly::scan {

std::unique_ptr<RowWriter> makeWriter(const OutputOptions& options, Sink& sink) {
  switch (options.format) {
    case Format::Table:
      return std::make_unique<TableWriter>(options, sink);
    case Format::Csv:
      return std::make_unique<CsvWriter>(options, sink);
    case Format::Json:
      return std::make_unique<JsonWriter>(options, sink);
    case Format::Markdown:
      return std::make_unique<MarkdownWriter>(options, sink);
    case Format::Html:
      return std::make_unique<HtmlWriter>(options, sink);
  }
  // Reached only by a value outside the enumerators, since every listed form returns above; such a
  // value gets the table.
  return std::make_unique<TableWriter>(options, sink);
}

std::string errorLine(const ScanError& error) {
  std::string line = "loctaly-scan: ";
  appendCEscaped(line, error.path);
  line += ": ";
  appendCEscaped(line, error.reason);
  // Added after the escaping, so it stays a real line break.
  line += '\n';
  return line;
}

}  // namespace loctaly::scan
