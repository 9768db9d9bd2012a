#include "scan/measure/program_row.hpp"

#include <algorithm>

namespace loctaly::scan {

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
  maxNesting = std::max(maxNesting, other.maxNesting);
  unreferenced += other.unreferenced;
}

CallRow callTotalsOf(const ProgramFigures& totals) {
  CallRow row;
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
