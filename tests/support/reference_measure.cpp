/*
 * Measures a source file line by line in the plainest way, to give results that a faster
 * measurement can be compared with. Each record is first sorted into comment or valid; only valid
 * ones are split into words and passed to the recogniser, whose state carries the counts and the
 * division flag to the end of the file.
 */
#include "support/reference_measure.hpp"

#include "analysis/source_columns.hpp"
#include "support/recognise_line.hpp"
#include "support/scalar_record_reader.hpp"
#include "textio/file_status.hpp"

namespace loctaly::testing {

bool isBlankLineByTheRules(const SourceLine& line) {
  for (std::size_t column = analysis::kIndicatorColumn; column <= analysis::kLastAnalysedColumn;
       ++column) {
    if (line[column - 1] != ' ') {
      return false;
    }
  }
  return true;
}

bool isCommentLineByTheRules(const SourceLine& line, analysis::CommentRule comments) {
  if (line[analysis::kIndicatorIndex] == '*' || isBlankLineByTheRules(line)) {
    return true;
  }
  if (comments == analysis::CommentRule::Star) {
    return false;
  }
  if (line[analysis::kIndicatorIndex] == '/') {
    return true;
  }
  std::size_t column = analysis::kIndicatorColumn + 1;
  while (column <= analysis::kLastAnalysedColumn && line[column - 1] == ' ') {
    ++column;
  }
  // '*' must stand before column 72 to leave room for '>'. For '*' in column 12, `line[11]` is the
  // '*' and `line[12]` the '>'.
  return column < analysis::kLastAnalysedColumn && line[column - 1] == '*' && line[column] == '>';
}

analysis::Measurement measureByTheRules(textio::TextRecordFile& source,
                                        const analysis::MeasureRules& rules) {
  const bool declared = rules.names == analysis::ProgramNameRule::Declared;
  analysis::Measurement m;
  RecognisedState state;
  // Set while the first PROGRAM-ID line still lacks its name; comment lines in between leave it
  // set.
  bool namePending = false;
  SourceLine line;
  for (;;) {
    // A line longer than one record counts once under Physical, but otherwise its rest comes back
    // as further records.
    const textio::FileStatus status = rules.lines == analysis::LineRule::Physical
                                          ? readLineRecordScalar(source, line)
                                          : readRecordScalar(source, line);
    // An escape at the end of the data still delivers a record, so it is counted before the next
    // read ends the loop.
    if (status != textio::FileStatus::success() && status != textio::FileStatus::escapeAtEnd()) {
      m.ending = status;
      break;
    }
    ++m.allLines;
    const bool inProcedure = state.inProcedureDivision;
    if (isCommentLineByTheRules(line, rules.comments)) {
      ++m.commentLines;
      // Blank lines are a part of the comment lines, not a third kind.
      m.blankLines += isBlankLineByTheRules(line) ? 1U : 0U;
      m.procedureCommentLines += inProcedure ? 1U : 0U;
      continue;
    }
    ++m.validLines;
    m.procedureValidLines += inProcedure ? 1U : 0U;
    if (namePending) {
      m.programName = declaredNameOnNextLine(line);
      namePending = false;
    }
    const LineWords words = splitWords(line);
    const bool firstProgramId = state.programIdLines == 0;
    recogniseLine(words, state, rules.keywords, rules.units);
    // Only the first PROGRAM-ID line sets `programName`; later ones change just the recogniser's
    // count and last name.
    if (declared && firstProgramId && state.programIdLines == 1) {
      const std::optional<analysis::ProgramName> name = declaredNameAfter(line, words.end(2));
      namePending = !name.has_value();
      m.programName = name.value_or(analysis::ProgramName());
    }
  }
  m.statements = state.statements;
  m.verbCounts = state.verbCounts;
  m.programIdLines = state.programIdLines;
  m.firstProgramName = state.firstProgramName;
  m.lastProgramName = state.lastProgramName;
  m.procedureDivision = state.inProcedureDivision;
  m.readError = source.readBuffer().readError();
  return m;
}

}  // namespace loctaly::testing
