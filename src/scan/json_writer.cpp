/*
 * Writes the JSON document piece by piece: begin() emits the head and leaves the "files" array
 * open, each row() adds one object to it, and end() closes it and adds the totals and errors. The
 * calls must come in that order, for one document per writer, as firstRow_ is not set back. Each
 * piece is built in line_ and handed to the sink, so the rows are not gathered in memory.
 */
#include "scan/json_writer.hpp"

#include "scan/number_text.hpp"
#include "scan/text_escape.hpp"

namespace loctaly::scan {
namespace {

// Appends `"key": "value"`, then `, "key_base64": "..."` when the value lost bytes.
void appendStringMember(std::string& out, std::string_view key, std::string_view value) {
  // `key` is written as it stands, so it must be text that needs no JSON escaping.
  out += '"';
  out += key;
  out += "\": ";
  if (appendJsonString(out, value)) {
    out += ", \"";
    out += key;
    out += "_base64\": \"";
    appendBase64(out, value);
    out += '"';
  }
}

void appendFigures(std::string& out, const Figures& figures) {
  for (const FigureColumn& column : kFigureColumns) {
    if (&column != kFigureColumns.data()) {
      out += ", ";
    }
    out += '"';
    out += column.name;
    out += "\": ";
    appendNumber(out, figures.*column.field);
  }
  out += ", \"verbs\": {";
  bool first = true;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    if (figures.verbs[verb] == 0) {
      continue;
    }
    if (!first) {
      out += ", ";
    }
    first = false;
    out += '"';
    out += kVerbNames[verb];
    out += "\": ";
    appendNumber(out, figures.verbs[verb]);
  }
  out += '}';
}

}  // namespace

JsonWriter::JsonWriter(const OutputOptions& options, Sink& sink)
    : by_(options.by), roots_(options.roots), generator_(options.generator), sink_(sink) {}

void JsonWriter::begin() {
  line_ = "{\n  \"version\": 1,\n  \"generator\": ";
  static_cast<void>(appendJsonString(line_, generator_));
  line_ += ",\n  \"roots\": [";
  bool rootsLoseBytes = false;
  for (const std::string& root : roots_) {
    if (&root != roots_.data()) {
      line_ += ", ";
    }
    // The append stands before the ||, so each root is still written after an earlier one has lost
    // bytes.
    rootsLoseBytes = appendJsonString(line_, root) || rootsLoseBytes;
  }
  line_ += "],\n";
  // All roots are repeated here, not just the ones that lost bytes, so the two arrays match by
  // position.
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
  line_ += "\",\n  \"files\": [";
  sink_.write(line_);
}

void JsonWriter::row(const Row& row) {
  // The separator goes in front of the row, since a row cannot know whether another follows.
  line_ = firstRow_ ? "\n    {" : ",\n    {";
  firstRow_ = false;
  appendStringMember(line_, "path", row.path);
  line_ += ", ";
  appendStringMember(line_, "root", row.root);
  line_ += ", \"kind\": \"";
  line_ += rowKindName(row.kind);
  line_ += "\", ";
  appendStringMember(line_, "program_id", row.programId);
  if (!row.duplicateOf.empty()) {
    line_ += ", ";
    appendStringMember(line_, "duplicate_of", row.duplicateOf);
  }
  line_ += ", ";
  appendFigures(line_, row.figures);
  line_ += '}';
  sink_.write(line_);
}

void JsonWriter::end(const Row& totals, std::span<const ScanError> errors) {
  // With no rows the array closes at once, as "files": [].
  line_ = firstRow_ ? "],\n" : "\n  ],\n";
  line_ += "  \"totals\": {";
  appendFigures(line_, totals.figures);
  line_ += "},\n  \"errors\": [";
  for (const ScanError& error : errors) {
    // The separator depends on the error's place in the span and not on line_, so emptying line_
    // midway does not upset the commas.
    line_ += &error == errors.data() ? "\n    {" : ",\n    {";
    appendStringMember(line_, "path", error.path);
    line_ += ", ";
    appendStringMember(line_, "reason", error.reason);
    line_ += '}';
    // Many errors must not make one huge write.
    if (line_.size() > 65536) {
      sink_.write(line_);
      line_.clear();
    }
  }
  line_ += errors.empty() ? "]\n}\n" : "\n  ]\n}\n";
  sink_.write(line_);
}

}  // namespace loctaly::scan
