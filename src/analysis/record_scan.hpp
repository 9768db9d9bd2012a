#pragma once

#include "analysis/file_counters.hpp"
#include "analysis/verb_table.hpp"
#include "textio/file_status.hpp"
#include "textio/text_record_file.hpp"

#include <array>
#include <cstdint>

namespace loctaly::analysis {

/// True when `line` is a comment line: '*' in column 7, or nothing but spaces (0x20) in columns
/// 7 to 72. Every other byte, control characters included, makes the line a valid line.
[[nodiscard]] bool isCommentLine(const SourceLine& line);

/// Recognises one valid line in place, with exactly the effect of
/// `recogniseLine(splitWords(line), counters, verbs)`: it finds only the words it needs (2, 3
/// and, for a PROGRAM-ID line, 4) and gives up on most lines after a byte or two.
void recogniseRecord(const SourceLine& line, FileCounters& counters, VerbTable& verbs);

/// The results of the records scanned so far, in plain integers that never wrap: folded into
/// `FileCounters` and `VerbTable` once, when the scan is over, the five-digit and 24-bit counts
/// come out as if they had been counted one by one. The scan counts as little as it can per
/// line: every line is valid or a comment, every statement has its verb, and the lines of the
/// procedure division are those counted after its header.
struct FileTally {
  std::uint64_t validLines = 0;
  std::uint64_t commentLines = 0;
  // The counts when the header was found, the header line among the valid ones.
  std::uint64_t validBeforeProcedure = 0;
  std::uint64_t commentBeforeProcedure = 0;
  // In the order of the verb table, and one behind them that the line scan counts the lines
  // without a statement in, so that it need not branch on them; it is never reported.
  std::array<std::uint64_t, kVerbCount + 1> verbCounts{};
  ProgramId programId;
  bool inProcedureDivision = false;

  /// A tally that goes on from the header state and program name of `counters`.
  [[nodiscard]] static FileTally continuing(const FileCounters& counters);

  /// Records that the line just counted is the PROCEDURE DIVISION header.
  void enterProcedureDivision() {
    inProcedureDivision = true;
    validBeforeProcedure = validLines;
    commentBeforeProcedure = commentLines;
  }

  [[nodiscard]] std::uint64_t allLines() const { return validLines + commentLines; }
  [[nodiscard]] std::uint64_t commandLines() const;
  [[nodiscard]] std::uint64_t procValidLines() const {
    return inProcedureDivision ? validLines - validBeforeProcedure : 0;
  }
  [[nodiscard]] std::uint64_t procCommentLines() const {
    return inProcedureDivision ? commentLines - commentBeforeProcedure : 0;
  }

  /// Adds the counts to `counters` and `verbs` and sets the header state and program name.
  void addTo(FileCounters& counters, VerbTable& verbs) const;
};

/// The ways of finding the simple lines of a buffer, all with the same results: the fastest this
/// processor runs is the default; the others are there to be tested against each other.
enum class LineSearch { Best, Baseline, Avx2 };

/// Whether this processor and build can run `search`.
[[nodiscard]] bool lineSearchAvailable(LineSearch search);

/// Reads `source`, open for input, up to its end or its first failed read, classifying and
/// recognising every record into `tally`. Returns the status of the read that delivered no
/// record: end of file ("10") or the failure; nothing is read after it.
[[nodiscard]] textio::FileStatus scanRecords(textio::TextRecordFile& source, FileTally& tally,
                                             LineSearch search = LineSearch::Best);

}  // namespace loctaly::analysis
