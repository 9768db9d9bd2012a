/*
 * Writes a comparison of two scans as one JSON document: its version, generator and kind, the two
 * sides, a row for each file, the totals and the errors. The helpers append to a string and leave
 * commas between members to their caller, so the order of calls is also what keeps the document
 * well formed. The text goes to the sink in pieces, a file at a time, so one row rather than the
 * whole document sits in memory.
 */
#include "scan/output/comparison_writer.hpp"
#include "scan/output/json_members.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace loctaly::scan {

namespace {

// The key goes in as it is, without escaping, so it must hold no quote or backslash. A count going
// from 12 to 9 gets before 12, after 9 and change -3: the minus is written here, and size() gives
// the distance alone.
void appendJsonChange(std::string& out, std::string_view key, const FigureChange& change) {
  out += '"';
  out += key;
  out += "\": {";
  appendNumberMember(out, "before", change.before);
  out += ", ";
  appendNumberMember(out, "after", change.after);
  out += ", \"change\": ";
  if (change.isDecrease()) {
    out += '-';
  }
  appendNumber(out, change.size());
  out += '}';
}

void appendJsonFigures(std::string& out,
                       const std::array<FigureChange, kComparedColumns.size()>& figures,
                       std::span<const VerbChange> verbs) {
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    appendJsonChange(out, kComparedColumns[column].key, figures[column]);
    // Safe to write after the last figure too, because the verbs member always follows.
    out += ", ";
  }
  out += "\"verbs\": {";
  for (const VerbChange& verb : verbs) {
    // The loop is by reference, so the address tells the first element. Without verbs the object
    // is written empty.
    if (&verb != verbs.data()) {
      out += ", ";
    }
    appendJsonChange(out, kVerbNames[verb.verb], verb.count);
  }
  out += '}';
}

void appendJsonSide(std::string& out, std::string_view key, const ComparedSide& side) {
  out += "  \"";
  out += key;
  out += "\": {";
  appendStringMember(out, "source", side.source);
  out += ", ";
  appendStringMember(out, "generator", side.generator);
  out += ", ";
  appendNumberMember(out, "version", side.version);
  out += ", ";
  appendStringArray(out, "roots", side.roots);
  out += ", ";
  appendNumberMember(out, "errors", side.errors);
  // Ends in a comma, so another member has to follow each side.
  out += "},\n";
}

}  // namespace

void writeComparisonJson(const Comparison& comparison, std::string_view generator, Sink& sink) {
  std::string line = "{\n  ";
  appendNumberMember(line, documentMember(DocumentPart::Version).key, kJsonVersion);
  line += ",\n  \"";
  line += documentMember(DocumentPart::Generator).key;
  line += "\": ";
  static_cast<void>(appendJsonString(line, generator));
  line += ",\n  ";
  appendWordMember(line, documentMember(DocumentPart::By).key, kComparisonBy);
  line += ",\n";
  appendJsonSide(line, "old", comparison.oldSide);
  appendJsonSide(line, "new", comparison.newSide);
  line += "  \"";
  line += documentMember(DocumentPart::Rows).key;
  line += "\": [";
  sink.write(line);
  for (const ComparedFile& file : comparison.files) {
    // The separator goes before a row, not after it, so the last one leaves no trailing comma.
    // Assigning also drops the text already sent.
    line = &file == comparison.files.data() ? "\n    {" : ",\n    {";
    appendStringMember(line, "path", file.path);
    line += ", \"status\": \"";
    line += changeStatusName(file.status);
    line += "\", ";
    appendJsonFigures(line, file.figures, file.verbs);
    line += '}';
    sink.write(line);
  }
  const ComparisonTotals& totals = comparison.totals;
  // Without files the bracket closes right behind the opening one, giving [].
  line = comparison.files.empty() ? "],\n" : "\n  ],\n";
  line += "  \"";
  line += documentMember(DocumentPart::Totals).key;
  line += "\": {";
  appendJsonChange(line, "files", totals.files);
  for (const auto& [name, value] : std::array<std::pair<std::string_view, std::uint64_t>, 4>{
           {{"added", totals.added},
            {"removed", totals.removed},
            {"changed", totals.changed},
            {"unchanged", totals.unchanged}}}) {
    line += ", ";
    appendNumberMember(line, name, value);
  }
  line += ", ";
  appendJsonFigures(line, totals.figures, totals.verbs);
  line += "},\n";
  appendErrorsAndClose(line, comparison.errors, sink);
  sink.write(line);
}

}  // namespace loctaly::scan
