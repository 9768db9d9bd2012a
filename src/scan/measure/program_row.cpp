/*
 * Sums the figures of program rows, picks the one a sort orders by, and narrows the sums to a
 * totals row for calls. An accumulator starts from the zero defaults and takes rows through add.
 * callTotalsOf copies what it holds at that moment, so it belongs after the last add.
 */
#include "scan/measure/program_row.hpp"

#include <algorithm>

namespace loctaly::scan {

// A new field of ProgramFigures needs its own line here, or its total silently stays 0.
void ProgramFigures::add(const ProgramFigures& other) {
  programs += other.programs;
  uncalled += other.uncalled;
  callSites += other.callSites;
  resolved += other.resolved;
  dynamic += other.dynamic;
  system += other.system;
  missing += other.missing;
  fanOut += other.fanOut;
  fanIn += other.fanIn;
  decisions += other.decisions;
  complexity += other.complexity;
  paragraphs += other.paragraphs;
  sections += other.sections;
  goTo += other.goTo;
  alter += other.alter;
  performThru += other.performThru;
  nextSentence += other.nextSentence;
  // A depth is not summed: rows of 3 and 5 give 5, not 8.
  maxNesting = std::max(maxNesting, other.maxNesting);
  unreferenced += other.unreferenced;
}

// Being no template, this overload wins over the one in row.hpp, which reads fields ProgramFigures
// lacks.
std::uint64_t sortFigureOf(const ProgramFigures& figures, SortKey key) {
  switch (key) {
    case SortKey::Programs:
      return figures.programs;
    case SortKey::Decisions:
      return figures.decisions;
    case SortKey::Complexity:
      return figures.complexity;
    case SortKey::Paragraphs:
      return figures.paragraphs;
    case SortKey::Sections:
      return figures.sections;
    case SortKey::GoTo:
      return figures.goTo;
    case SortKey::Alter:
      return figures.alter;
    case SortKey::PerformThru:
      return figures.performThru;
    case SortKey::NextSentence:
      return figures.nextSentence;
    case SortKey::MaxNesting:
      return figures.maxNesting;
    case SortKey::UnreferencedParagraphs:
      return figures.unreferenced;
    case SortKey::FanIn:
      return figures.fanIn;
    case SortKey::FanOut:
      return figures.fanOut;
    // Spelled out without a default, so that compilers can warn of an unhandled new key.
    case SortKey::Path:
    case SortKey::Lines:
    case SortKey::Code:
    case SortKey::Statements:
    case SortKey::Comment:
    case SortKey::Blank:
    case SortKey::Bytes:
    case SortKey::ProcedureCode:
    case SortKey::ProcedureComment:
      break;
  }
  return 0;
}

CallRow callTotalsOf(const ProgramFigures& totals) {
  CallRow row;
  // The line stays 0 and the texts empty, as no single call site stands behind this row.
  row.status = CallStatus::Total;
  row.figures.programs = totals.programs;
  row.figures.uncalled = totals.uncalled;
  row.figures.callSites = totals.callSites;
  row.figures.resolved = totals.resolved;
  row.figures.dynamic = totals.dynamic;
  row.figures.system = totals.system;
  row.figures.missing = totals.missing;
  return row;
}

}  // namespace loctaly::scan
