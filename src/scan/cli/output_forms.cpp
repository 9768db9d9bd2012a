/*
 * Keeps one table row per output form, each holding the form's name, its limits and the functions
 * that write it. A run looks up its row by Format, then calls `measurementWriter` to get a writer
 * for a measurement, or `writeComparison` to write a finished comparison. The small adapters above
 * the table give comparison writers with different parameters the one signature that the rows
 * store. The table is a compile-time constant, so its order is checked during the build.
 */
#include "scan/cli/output_forms.hpp"

#include "scan/html/comparison_page.hpp"
#include "scan/html/html_writer.hpp"
#include "scan/output/comparison_writer.hpp"
#include "scan/output/csv_writer.hpp"
#include "scan/output/dot_writer.hpp"
#include "scan/output/json_writer.hpp"
#include "scan/output/markdown_writer.hpp"
#include "scan/output/table_writer.hpp"

#include <array>
#include <cstddef>

namespace loctaly::scan {

namespace {

// Builds the writer under its concrete type, because the MeasurementWriter constructor asks that
// type which parts of the row protocol it takes before keeping it as a FileRowWriter.
template <typename Writer>
MeasurementWriter measurementWriterOf(const OutputOptions& options, Sink& sink) {
  return MeasurementWriter(std::make_unique<Writer>(options, sink));
}

// The plain comparisons do not name the program that wrote them.
template <void (*write)(const Comparison&, Sink&)>
void writeWithoutGenerator(const Comparison& comparison, const OutputOptions& /*options*/,
                           Sink& sink) {
  write(comparison, sink);
}

// The writer is a template argument, not a captured value, so that each instantiation is a plain
// function whose address a constexpr row can hold.
template <void (*write)(const Comparison&, std::string_view, Sink&)>
void writeWithGenerator(const Comparison& comparison, const OutputOptions& options, Sink& sink) {
  write(comparison, options.generator, sink);
}

void writeCsvComparison(const Comparison& comparison, const OutputOptions& options, Sink& sink) {
  writeComparisonCsv(comparison, options.csvText, sink);
}

// One row per form; what a row leaves out is empty: no help, no need, every --by taken.
constexpr std::array<OutputForm, 6> kOutputForms = {{
    {.format = Format::Table,
     .name = "table",
     .help = "the default",
     .measurementWriter = &measurementWriterOf<TableWriter>,
     .writeComparison = &writeWithoutGenerator<writeComparisonTable>},
    {.format = Format::Csv,
     .name = "csv",
     .needs = {.duplicatesInRows = true},
     .measurementWriter = &measurementWriterOf<CsvWriter>,
     .writeComparison = &writeCsvComparison},
    {.format = Format::Json,
     .name = "json",
     .needs = {.copiesInFileRows = true, .duplicatesInRows = true},
     .measurementWriter = &measurementWriterOf<JsonWriter>,
     .writeComparison = &writeWithGenerator<writeComparisonJson>},
    {.format = Format::Markdown,
     .name = "markdown",
     .needs = {.duplicatesInRows = true},
     .measurementWriter = &measurementWriterOf<MarkdownWriter>,
     .writeComparison = &writeWithoutGenerator<writeComparisonMarkdown>},
    {.format = Format::Html,
     .name = "html",
     .help = "one page with charts, for a browser",
     .needs = {.everyRowFirst = true, .copiesInFileRows = true, .duplicatesInRows = true},
     .byFileOnly = "whose page shows files, directories and copybooks together",
     .measurementWriter = &measurementWriterOf<HtmlWriter>,
     .writeComparison = &writeWithGenerator<writeComparisonPage>},
    // Never given a comparison: it takes --by=program alone, which --compare does not take.
    {.format = Format::Dot,
     .name = "dot",
     .help = "the call graph of --by=program, for Graphviz",
     .byProgramOnly = "which draws the call graph of --by=program",
     .measurementWriter = &measurementWriterOf<DotWriter>},
}};

// Lets a build fail on a misplaced row. With the csv and json rows swapped, index 1 would hold
// Format::Json, whose value is 2, and the result would be false. It walks the rows, not the
// enumerators, so a new Format needs its row added as well.
constexpr bool inFormatOrder() {
  for (std::size_t index = 0; index < kOutputForms.size(); ++index) {
    if (static_cast<std::size_t>(kOutputForms[index].format) != index) {
      return false;
    }
  }
  return true;
}
static_assert(inFormatOrder(), "outputFormOf finds a form at the index of its Format");

}  // namespace

std::span<const OutputForm> outputForms() {
  return kOutputForms;
}

// Indexes without a bounds check or a search, so `format` must be an enumerator that has a row.
const OutputForm& outputFormOf(Format format) {
  return kOutputForms[static_cast<std::size_t>(format)];
}

}  // namespace loctaly::scan
