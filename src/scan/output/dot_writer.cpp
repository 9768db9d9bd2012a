/*
 * Writes the call graph as DOT text: begin() opens the graph, program() adds one unit with its
 * outgoing edges, end() closes it. Units are keyed by id and unresolved targets by status and
 * name. targets_ lasts across rows, so such a target is declared once, while the list of callees
 * lasts for one row.
 */
#include "scan/output/dot_writer.hpp"

#include "scan/text/ascii.hpp"
#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace loctaly::scan {

void appendDotString(std::string& out, std::string_view text) {
  std::string escaped;
  appendCEscaped(escaped, text);
  out += '"';
  // An escape `\t` in the escaped text goes out as `\\t`, so dot shows the escape itself instead
  // of acting on it.
  for (const char c : escaped) {
    // In a DOT string a backslash escapes the byte after it, so each stands doubled.
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  out += '"';
}

namespace {

void appendUnitNode(std::string& out, std::uint32_t id) {
  // Id 7 gives `"p7"`, which cannot meet a `system:` or `missing:` node.
  out += "\"p";
  appendNumber(out, id);
  out += '"';
}

}  // namespace

void DotWriter::begin() {
  sink_.write("digraph calls {\n  rankdir=LR;\n  node [shape=box];\n");
}

void DotWriter::program(const ProgramRow& row) {
  line_ = "  ";
  appendUnitNode(line_, row.id);
  line_ += " [label=";
  appendDotString(line_, row.name.empty() ? row.path : row.name);
  line_ += row.entry ? ", peripheries=2];\n" : "];\n";
  // Two names of one unit (its own and an ENTRY's) make one edge.
  std::vector<std::uint32_t> callees;
  for (std::size_t index = 0; index < row.calls.size(); ++index) {
    // `targets` runs parallel to `calls` and must be at least as long.
    const NamedTarget& target = row.targets[index];
    std::string node;
    if (target.status == CallStatus::Resolved) {
      if (std::find(callees.begin(), callees.end(), target.callee) != callees.end()) {
        continue;
      }
      // The callee's own row may come later: dot creates a node at its first mention and takes the
      // label when it is declared.
      callees.push_back(target.callee);
      appendUnitNode(node, target.callee);
    } else {
      const std::string upper = toAsciiUpper(row.calls[index]);
      const bool system = target.status == CallStatus::System;
      appendDotString(node, std::string(system ? "system:" : "missing:") + upper);
      // The first caller declares the node; later callers, in whatever case they write the name,
      // only add an edge to it.
      if (targets_.insert(node).second) {
        line_ += "  ";
        line_ += node;
        line_ += " [label=";
        appendDotString(line_, upper);
        line_ += system ? ", shape=ellipse, style=dashed];\n" : ", shape=octagon, color=red];\n";
      }
    }
    line_ += "  ";
    appendUnitNode(line_, row.id);
    line_ += " -> ";
    line_ += node;
    line_ += ";\n";
  }
  sink_.write(line_);
}

void DotWriter::end(const ProgramFigures& /*totals*/, std::span<const ScanError> /*errors*/) {
  sink_.write("}\n");
}

}  // namespace loctaly::scan
