#pragma once

#include "scan/rows/row_writer.hpp"

#include <string>
#include <unordered_set>

namespace loctaly::scan {

/// The call graph of --by=program for Graphviz's dot: one directed graph, a box for each
/// compilation unit (drawn twice round when nothing in the tree calls it), an edge for each
/// distinct target it names, to the unit the target resolves to, or to a node of its own for a
/// missing target (an octagon) or a system one (an ellipse), each such name once in upper
/// case. Dynamic calls, which name no target, have no edge. Every name is written as a DOT
/// string, C-escaped first as the table escapes it, so that no byte of it can end the string.
class DotWriter final : public FileRowWriter, public InventoryRowWriter {
 public:
  DotWriter(const OutputOptions& /*options*/, Sink& sink) : sink_(sink) {}

  void begin() override;
  // File rows are never given: the form takes --by=program alone.
  void row(const Row& /*row*/) override {}
  void end(const Row& /*totals*/, std::span<const ScanError> /*errors*/) override {}
  void program(const ProgramRow& row) override;
  void call(const CallRow& /*row*/) override {}
  void end(const ProgramFigures& totals, std::span<const ScanError> errors) override;

 private:
  Sink& sink_;
  std::string line_;  // kept between rows so its capacity is reused
  // The missing and system targets drawn so far, by their node's name.
  std::unordered_set<std::string> targets_;
};

/// Appends `text` as a DOT string, with its quotes.
void appendDotString(std::string& out, std::string_view text);

}  // namespace loctaly::scan
