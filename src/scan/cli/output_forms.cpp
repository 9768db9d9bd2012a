#include "scan/cli/output_forms.hpp"

#include "scan/html/comparison_page.hpp"
#include "scan/html/html_writer.hpp"
#include "scan/output/comparison_writer.hpp"
#include "scan/output/csv_writer.hpp"
#include "scan/output/json_writer.hpp"
#include "scan/output/markdown_writer.hpp"
#include "scan/output/table_writer.hpp"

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
  return std::make_unique<TableWriter>(options, sink);
}

void writeComparison(const Comparison& comparison, Format format, std::string_view generator,
                     Sink& sink) {
  switch (format) {
    case Format::Table:
      writeComparisonTable(comparison, sink);
      return;
    case Format::Csv:
      writeComparisonCsv(comparison, sink);
      return;
    case Format::Markdown:
      writeComparisonMarkdown(comparison, sink);
      return;
    case Format::Json:
      writeComparisonJson(comparison, generator, sink);
      return;
    case Format::Html:
      writeComparisonPage(comparison, generator, sink);
      return;
  }
}

}  // namespace loctaly::scan
