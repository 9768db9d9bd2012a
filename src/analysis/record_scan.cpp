#include "analysis/record_scan.hpp"

#include "analysis/verb_lookup.hpp"
#include "textio/byte_blocks.hpp"
#include "textio/record_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace loctaly::analysis {

namespace {

using namespace std::string_view_literals;

// 0-based indices: column 7 (the indicator) and one past column 72.
constexpr std::size_t kIndicatorIndex = 6;
constexpr std::size_t kEndIndex = 72;

// A line is scanned as the bytes it holds; the record's space padding behind them is never
// written. Every scan reads whole blocks, and the words read a verb key too, so the bytes
// behind the end of the analysed columns must be readable.
constexpr std::size_t kLineReadable = textio::kSimpleLineReadable;
static_assert(kEndIndex - 1 + textio::kBlockSize <= kLineReadable);
static_assert(kEndIndex - 1 + verb_lookup::kBytesRead <= kLineReadable);
static_assert(kLineReadable >= textio::kRecordLength);
static_assert(kEndIndex - kIndicatorIndex <= verb_lookup::kLongestWord);
static_assert(kEndIndex + 1 + sizeof(std::uint64_t) <= kLineReadable);

constexpr std::uint32_t kBlockBits = (std::uint32_t{1} << textio::kBlockSize) - 1;

// One line as the scan sees it: `limit` is where the analysed columns end, at column 72 or
// earlier where the line's bytes do; everything from there on counts as spaces.
struct Line {
  const char* bytes;
  std::size_t limit;

  /// The first index from `from` on that holds no space, or `limit`.
  [[nodiscard]] std::size_t skipSpaces(std::size_t from) const {
    for (; from < limit; from += textio::kBlockSize) {
      const std::uint32_t other = ~textio::spaces(bytes + from) & kBlockBits;
      if (other != 0) {
        return std::min(from + static_cast<std::size_t>(std::countr_zero(other)), limit);
      }
    }
    return limit;
  }

  /// Where the word that begins at `from` ends: its first space or period, or `limit`.
  [[nodiscard]] std::size_t wordEnd(std::size_t from) const {
    for (; from < limit; from += textio::kBlockSize) {
      const std::uint32_t stops = textio::separators(bytes + from);
      if (stops != 0) {
        return std::min(from + static_cast<std::size_t>(std::countr_zero(stops)), limit);
      }
    }
    return limit;
  }

  /// Where the word after the one that ended at `end` begins. A space ending a word takes the
  /// spaces after it along; a period goes alone, so the next word may begin on a space, and it
  /// is then empty.
  [[nodiscard]] std::size_t nextWord(std::size_t end) const {
    if (end >= limit) {
      return limit;
    }
    return bytes[end] == ' ' ? skipSpaces(end + 1) : end + 1;
  }

  [[nodiscard]] bool equals(std::size_t start, std::size_t end, std::string_view keyword) const {
    return end - start == keyword.size() &&
           std::memcmp(bytes + start, keyword.data(), keyword.size()) == 0;
  }
};

void takeProgramId(const Line& line, std::size_t word2End, FileTally& tally) {
  // The name is word 4, after "PROGRAM-ID. ": word 3 is then the empty word after the period.
  const std::size_t word3 = line.nextWord(word2End);
  const std::size_t word4 = line.nextWord(line.wordEnd(word3));
  const std::size_t length = line.wordEnd(word4) - word4;
  tally.programId =
      ProgramId(std::string_view(line.bytes + word4, std::min(length, ProgramId::size())));
}

// Before the header only PROCEDURE DIVISION and PROGRAM-ID lines matter, and both begin with P.
void recogniseBeforeHeader(const Line& line, std::size_t word2, FileTally& tally) {
  const std::size_t word2End = line.wordEnd(word2);
  if (line.equals(word2, word2End, "PROCEDURE"sv)) {
    const std::size_t word3 = line.nextWord(word2End);
    if (line.equals(word3, line.wordEnd(word3), "DIVISION"sv)) {
      tally.enterProcedureDivision();
    }
  } else if (line.equals(word2, word2End, "PROGRAM-ID"sv)) {
    takeProgramId(line, word2End, tally);
  }
}

// Word 2 of a line whose column 7 is no space: word 1 takes the bytes from column 7 on.
std::size_t wordAfterIndicator(const Line& line) {
  return line.nextWord(line.wordEnd(kIndicatorIndex));
}

// Where `verb_lookup::findOr` puts a word that is no verb: the count behind the verbs'.
constexpr auto kNoVerb = static_cast<std::uint8_t>(kVerbCount);

// Eight bytes at `at`, in memory order as the constants below are.
inline std::uint64_t eightBytesAt(const char* at) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, at, sizeof(bytes));
  return bytes;
}

constexpr std::uint64_t kSectionHead = verb_lookup::headOf("SECTION");
constexpr std::uint64_t kSevenBytes = verb_lookup::headOf("\xFF\xFF\xFF\xFF\xFF\xFF\xFF");

// A line that may hold a verb before SECTION, or PROGRAM-ID: recognised by the words as they
// are. Returns the count the line goes to.
[[gnu::noinline, gnu::cold]] std::size_t recogniseAgain(const Line line, std::size_t word2,
                                                        std::size_t word2End, std::uint8_t verb,
                                                        FileTally& tally) {
  if (verb < kNoVerb) {
    const std::size_t word3 = line.nextWord(word2End);
    const bool section = word3 < line.limit && line.bytes[word3] == 'S' &&
                         line.equals(word3, line.wordEnd(word3), "SECTION"sv);
    return section ? kNoVerb : verb;
  }
  if (line.equals(word2, word2End, "PROGRAM-ID"sv)) {
    takeProgramId(line, word2End, tally);
  }
  return kNoVerb;
}

// Recognises a valid line whose first byte that is no space, from column 7 on, is at `first`.
inline void recognise(const Line line, std::size_t first, FileTally& tally) {
  // Word 1 begins in column 7; when that is a space, word 1 is empty and takes the spaces.
  const std::size_t word2 = first > kIndicatorIndex ? first : wordAfterIndicator(line);
  if (word2 >= line.limit) {
    return;
  }
  const char initial = line.bytes[word2];
  if (!tally.inProcedureDivision) {
    if (initial == 'P') {
      recogniseBeforeHeader(line, word2, tally);
    }
    return;
  }
  // Once the flag is on, a repeated header changes nothing: PROCEDURE is no verb either.
  const std::size_t word2End = line.wordEnd(word2);
  const std::uint8_t verb = verb_lookup::findOr(line.bytes + word2, word2End - word2, kNoVerb);
  const bool isVerb = verb < kNoVerb;
  // Whether word 3 may be SECTION, or word 2 PROGRAM-ID, is found without a branch, and only
  // such a line is looked at again. Word 3 begins right after word 2's separator unless that
  // is a space followed by more spaces; such a line is looked at again too.
  const char separator = line.bytes[word2End];
  const char following = line.bytes[word2End + 1];
  const bool maySection =
      isVerb & (word2End < line.limit) &
      (((eightBytesAt(line.bytes + word2End + 1) & kSevenBytes) == kSectionHead) |
       ((separator == ' ') & (following == ' ')));
  const bool mayProgram = verb == verb_lookup::kProgramIdWord;
  std::size_t counted = verb;
  if (maySection | mayProgram) [[unlikely]] {
    counted = recogniseAgain(line, word2, word2End, verb, tally);
  }
  // The count behind the verbs' takes every line that holds no statement.
  ++tally.verbCounts[counted];
}

// The index of the first byte from column 7 on that is no space, or the line's limit when the
// line is a comment line.
std::size_t commentOrFirst(const Line line) {
  if (line.limit > kIndicatorIndex && line.bytes[kIndicatorIndex] == '*') {
    return line.limit;
  }
  return line.skipSpaces(kIndicatorIndex);
}

/// Classifies and recognises one record given as the bytes before its padding; kLineReadable
/// bytes from `text.data()` must be readable.
inline void scanLine(std::string_view text, FileTally& tally) {
  const Line line{text.data(), std::min(text.size(), kEndIndex)};
  const std::size_t first = commentOrFirst(line);
  if (first >= line.limit) {
    ++tally.commentLines;
    return;
  }
  // Counted before the line is recognised, so that the header line itself is no line of the
  // procedure division.
  ++tally.validLines;
  recognise(line, first, tally);
}

// A record with room behind it for the scan's whole-block loads.
struct PaddedRecord {
  std::array<char, kLineReadable> bytes;

  PaddedRecord() { bytes.fill(' '); }

  std::string_view hold(const SourceLine& line) {
    std::memcpy(bytes.data(), line.chars.data(), textio::kRecordLength);
    return {bytes.data(), textio::kRecordLength};
  }
};

struct LineSink {
  FileTally& tally;
  void operator()(std::string_view line) const { scanLine(line, tally); }
};

using LineTaker = void (*)(textio::TextRecordFile&, FileTally&);

void takeLinesBaseline(textio::TextRecordFile& source, FileTally& tally) {
  textio::takeSimpleLines<LineSink, textio::BaselineMarks>(source, LineSink{tally});
}

#if defined(__SSE2__)
// Flattened, so that the search and the line scan are compiled for AVX2 here only; with the
// bit instructions of the same processors, whose shifts and bit counts take no flags.
[[gnu::flatten, gnu::target("avx2,bmi,bmi2")]] void takeLinesAvx2(textio::TextRecordFile& source,
                                                                  FileTally& tally) {
  textio::takeSimpleLines<LineSink, textio::Avx2Marks>(source, LineSink{tally});
}
#endif

LineTaker lineTakerFor(LineSearch search) {
#if defined(__SSE2__)
  static const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
           __builtin_cpu_supports("bmi2") != 0;
  }();
  if (search == LineSearch::Baseline) {
    return takeLinesBaseline;
  }
  return kAvx2 ? takeLinesAvx2 : (search == LineSearch::Best ? takeLinesBaseline : nullptr);
#else
  return search == LineSearch::Avx2 ? nullptr : takeLinesBaseline;
#endif
}

bool deliversRecord(const textio::FileStatus& status) {
  return status == textio::FileStatus::success() || status == textio::FileStatus::escapeAtEnd();
}

template <std::uint32_t Modulus>
void addCount(WrappingCount<Modulus>& count, std::uint64_t amount) {
  count.add(static_cast<std::uint32_t>(amount % Modulus));
}

}  // namespace

bool isCommentLine(const SourceLine& line) {
  PaddedRecord padded;
  const std::string_view text = padded.hold(line);
  const Line view{text.data(), kEndIndex};
  return commentOrFirst(view) >= view.limit;
}

void recogniseRecord(const SourceLine& line, FileCounters& counters, VerbTable& verbs) {
  PaddedRecord padded;
  const std::string_view text = padded.hold(line);
  const Line view{text.data(), kEndIndex};
  FileTally tally = FileTally::continuing(counters);
  const std::size_t first = view.skipSpaces(kIndicatorIndex);
  if (first < view.limit) {
    recognise(view, first, tally);
  }
  tally.addTo(counters, verbs);
}

FileTally FileTally::continuing(const FileCounters& counters) {
  FileTally tally;
  tally.programId = counters.programId;
  tally.inProcedureDivision = counters.inProcedureDivision;
  return tally;
}

std::uint64_t FileTally::commandLines() const {
  std::uint64_t statements = 0;
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    statements += verbCounts[i];
  }
  return statements;
}

void FileTally::addTo(FileCounters& counters, VerbTable& verbs) const {
  addCount(counters.allLines, allLines());
  addCount(counters.validLines, validLines);
  addCount(counters.commentLines, commentLines);
  addCount(counters.commandLines, commandLines());
  addCount(counters.procValidLines, procValidLines());
  addCount(counters.procCommentLines, procCommentLines());
  counters.programId = programId;
  counters.inProcedureDivision = inProcedureDivision;
  for (std::size_t i = 0; i < kVerbCount; ++i) {
    if (verbCounts[i] != 0) {
      addCount(verbs.entry(i).count, verbCounts[i]);
    }
  }
}

bool lineSearchAvailable(LineSearch search) {
  return lineTakerFor(search) != nullptr;
}

textio::FileStatus scanRecords(textio::TextRecordFile& source, FileTally& tally,
                               LineSearch search) {
  const LineTaker takeLines = lineTakerFor(search);
  if (takeLines == nullptr) {
    return textio::FileStatus::notOpenForInput();
  }
  PaddedRecord padded;
  SourceLine record;
  for (;;) {
    // A record that begins with a tab or an escape is never simple: no line search for it.
    const char head = *textio::RecordReader(source).next();
    if (head != '\t' && head != '\0') {
      takeLines(source, tally);
    }
    // Any other record, and every refill of the buffer, goes through the full reader.
    const textio::FileStatus status = textio::readRecord(source, record);
    if (!deliversRecord(status)) {
      return status;
    }
    scanLine(padded.hold(record), tally);
  }
}

}  // namespace loctaly::analysis
