#include "scan/output/json_writer.hpp"

#include "scan/output/json_members.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {
namespace {

void appendFigures(std::string& out, const Figures& figures) {
  for (const FigureColumn& column : kFigureColumns) {
    appendNumberMember(out, column.name, figures.*column.field);
    out += ", ";
  }
  for (const FigureColumn& column : kLayoutColumns) {
    appendNumberMember(out, column.name, figures.*column.field);
    out += ", ";
  }
  out += "\"verbs\": {";
  bool first = true;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    if (figures.verbs[verb] == 0) {
      continue;
    }
    if (!first) {
      out += ", ";
    }
    first = false;
    appendNumberMember(out, kVerbNames[verb], figures.verbs[verb]);
  }
  out += '}';
}

void appendCopybookFigures(std::string& out, const CopybookFigures& figures) {
  for (const CopybookColumn& column : kCopybookColumns) {
    if (&column != kCopybookColumns.data()) {
      out += ", ";
    }
    appendNumberMember(out, column.name, figures.*column.field);
  }
}

void appendCopies(std::string& out, std::span<const CopyReference> copies) {
  out += "\"copies\": [";
  for (const CopyReference& copy : copies) {
    out += &copy == copies.data() ? "{" : ", {";
    appendStringMember(out, "name", copy.name);
    out += ", ";
    appendStringMember(out, "library", copy.library);
    out += ", ";
    appendNumberMember(out, "line", copy.line);
    out += '}';
  }
  out += ']';
}

}  // namespace

JsonWriter::JsonWriter(const OutputOptions& options, Sink& sink)
    : by_(options.by), roots_(options.roots), generator_(options.generator), sink_(sink) {}

void JsonWriter::begin() {
  line_ = "{\n  \"version\": 2,\n  \"generator\": ";
  static_cast<void>(appendJsonString(line_, generator_));
  line_ += ",\n  \"roots\": [";
  bool rootsLoseBytes = false;
  for (const std::string& root : roots_) {
    if (&root != roots_.data()) {
      line_ += ", ";
    }
    rootsLoseBytes = appendJsonString(line_, root) || rootsLoseBytes;
  }
  line_ += "],\n";
  if (rootsLoseBytes) {
    line_ += "  \"roots_base64\": [";
    for (const std::string& root : roots_) {
      if (&root != roots_.data()) {
        line_ += ", ";
      }
      line_ += '"';
      appendBase64(line_, root);
      line_ += '"';
    }
    line_ += "],\n";
  }
  line_ += "  \"by\": \"";
  line_ += groupByName(by_);
  line_ += by_ == GroupBy::Copybook ? "\",\n  \"copybooks\": [" : "\",\n  \"files\": [";
  sink_.write(line_);
}

void JsonWriter::openRow() {
  line_ = firstRow_ ? "\n    {" : ",\n    {";
  firstRow_ = false;
}

void JsonWriter::row(const Row& row) {
  const bool file = row.kind == RowKind::Program || row.kind == RowKind::Copybook;
  openRow();
  appendStringMember(line_, "path", row.path);
  line_ += ", ";
  appendStringMember(line_, "root", row.root);
  line_ += ", \"kind\": \"";
  line_ += rowKindName(row.kind);
  line_ += "\", ";
  if (file) {
    line_ += "\"format\": \"";
    line_ += foundFormatName(row.format);
    line_ += "\", ";
  }
  appendStringMember(line_, "program_id", row.programId);
  line_ += ", ";
  appendFigures(line_, row.figures);
  if (file) {
    line_ += ", ";
    appendNullableStringMember(line_, "duplicate_of", row.duplicateOf, row.duplicateOf.empty());
    line_ += ", ";
    appendCopies(line_, row.copies);
  }
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::end(const Row& totals, std::span<const ScanError> errors) {
  openTotals();
  appendFigures(line_, totals.figures);
  closeTotals(errors);
}

void JsonWriter::copybook(const CopybookRow& row) {
  openRow();
  appendStringMember(line_, "name", row.name);
  line_ += ", ";
  appendStringMember(line_, "library", row.library);
  line_ += ", \"status\": \"";
  line_ += copybookStatusName(row.status);
  line_ += "\", ";
  appendNullableStringMember(line_, "path", row.path, row.status == CopybookStatus::Missing);
  line_ += ", ";
  appendCopybookFigures(line_, row.figures);
  line_ += ", ";
  appendStringArray(line_, "others", row.others);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::end(const CopybookRow& totals, std::span<const ScanError> errors) {
  openTotals();
  appendCopybookFigures(line_, totals.figures);
  closeTotals(errors);
}

void JsonWriter::openTotals() {
  line_ = firstRow_ ? "],\n" : "\n  ],\n";
  line_ += "  \"totals\": {";
}

void JsonWriter::closeTotals(std::span<const ScanError> errors) {
  line_ += "},\n";
  closeDocument(errors);
}

void JsonWriter::closeDocument(std::span<const ScanError> errors) {
  appendErrorsAndClose(line_, errors, sink_);
  sink_.write(line_);
}

}  // namespace loctaly::scan
