#pragma once

// The scan of one line, shared by the fixed and the free layout: the counts so far, the line as
// the scan sees it, and the recognition of its keywords. Only the measurement includes it.
#include "analysis/measure_file.hpp"
#include "analysis/source_columns.hpp"
#include "analysis/verb_lookup.hpp"
#include "analysis/verb_table.hpp"
#include "textio/byte_blocks.hpp"
#include "textio/file_status.hpp"
#include "textio/read_buffer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace loctaly::analysis::line_scan {

/// The rules one compiled line scan follows: the measure rules that change what a line is
/// scanned for. The starting layout and whether directives are obeyed are read as the file is.
struct ScanRules {
  KeywordCase keywords = KeywordCase::UpperOnly;
  ProgramNameRule names = ProgramNameRule::Word4;
  bool layouts = false;  // free lines and directives may come
  bool copies = false;   // copy statements are looked for
  /// Lines may be read as compilers read them: physical and variable lines, their comment
  /// lines and every kind of unit, as the scan's own flags say. Only with `layouts`.
  bool compiler = false;
};

// A line is scanned as the bytes it holds; the record's space padding behind them is never
// written. Every scan reads whole blocks, and the words read a verb key too, so the bytes
// behind the end of the analysed columns must be readable.
constexpr std::size_t kLineReadable = textio::kSimpleLineReadable;
static_assert(kAnalysedEnd - 1 + textio::kBlockSize <= kLineReadable);
static_assert(kAnalysedEnd - 1 + verb_lookup::kBytesRead <= kLineReadable);
static_assert(kLineReadable >= textio::kRecordLength);
static_assert(kAnalysedColumns <= verb_lookup::kLongestWord);
static_assert(kAnalysedEnd + 1 + sizeof(std::uint64_t) <= kLineReadable);

constexpr std::uint32_t kBlockBits = (std::uint32_t{1} << textio::kBlockSize) - 1;

constexpr std::string_view kProcedure = "PROCEDURE";
constexpr std::string_view kDivision = "DIVISION";
constexpr std::string_view kProgramIdKeyword = "PROGRAM-ID";
constexpr std::string_view kSection = "SECTION";
// The headers of the units other than programs.
constexpr std::string_view kFunctionIdKeyword = "FUNCTION-ID";
constexpr std::string_view kClassIdKeyword = "CLASS-ID";
constexpr std::string_view kMethodIdKeyword = "METHOD-ID";

/// The counts of the records scanned so far. The scan counts as little as it can per line:
/// every line is valid, starred or blank, every statement has its verb, and the lines of the
/// procedure division are those counted after its header.
struct Tally {
  std::uint64_t validLines = 0;
  std::uint64_t starredLines = 0;  // comment lines with '*' in column 7
  std::uint64_t blankLines = 0;
  // The counts when the header was found, the header line among the valid ones.
  std::uint64_t validBeforeProcedure = 0;
  std::uint64_t commentBeforeProcedure = 0;
  // In the order of the verb table, and one behind them that the line scan counts the lines
  // without a statement in, so that it need not branch on them; it is never reported.
  std::array<std::uint64_t, kVerbCount + 1> verbCounts{};
  bool inProcedureDivision = false;
  std::uint64_t programIdLines = 0;
  ProgramName firstProgramName;
  ProgramName lastProgramName;
  ProgramName programName;
  // The first PROGRAM-ID line declared no name on its own line: the next valid line holds it.
  bool namePending = false;
  // Under UnitRule::EveryUnit, the headers of functions, classes and methods count as
  // PROGRAM-ID lines; read only by a scan compiled with ScanRules::compiler.
  bool everyUnit = false;

  [[nodiscard]] std::uint64_t commentLines() const { return starredLines + blankLines; }

  /// Records that the line just counted is the PROCEDURE DIVISION header.
  void enterProcedureDivision() {
    inProcedureDivision = true;
    validBeforeProcedure = validLines;
    commentBeforeProcedure = commentLines();
  }

  void takeProgramName(std::string_view name) {
    const ProgramName taken(name);
    if (programIdLines == 0) {
      firstProgramName = taken;
    }
    lastProgramName = taken;
    ++programIdLines;
  }

  [[nodiscard]] Measurement measurement(const textio::FileStatus& ending, int readError) const {
    Measurement m;
    m.validLines = validLines;
    m.commentLines = commentLines();
    m.blankLines = blankLines;
    m.allLines = m.validLines + m.commentLines;
    for (std::size_t i = 0; i < kVerbCount; ++i) {
      m.verbCounts[i] = verbCounts[i];
      m.statements += verbCounts[i];
    }
    m.procedureDivision = inProcedureDivision;
    if (inProcedureDivision) {
      m.procedureValidLines = validLines - validBeforeProcedure;
      m.procedureCommentLines = m.commentLines - commentBeforeProcedure;
    }
    m.programIdLines = programIdLines;
    m.firstProgramName = firstProgramName;
    m.lastProgramName = lastProgramName;
    m.programName = programName;
    m.ending = ending;
    m.readError = readError;
    return m;
  }
};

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

  /// Whether the word from `start` to `end` is `keyword`, written in upper case, as `Keywords`
  /// has keywords written.
  template <KeywordCase Keywords>
  [[nodiscard]] bool is(std::size_t start, std::size_t end, std::string_view keyword) const {
    if constexpr (Keywords == KeywordCase::UpperOnly) {
      return equals(start, end, keyword);
    } else {
      return end - start == keyword.size() &&
             std::equal(keyword.begin(), keyword.end(), bytes + start,
                        [](char upper, char c) { return upperCase(c) == upper; });
    }
  }

  static constexpr char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
  }
};

/// Whether `c` can begin a keyword whose initial is `upper`, an upper-case letter, as `Keywords`
/// has keywords written.
template <KeywordCase Keywords>
constexpr bool beginsKeyword(char c, char upper) {
  if constexpr (Keywords == KeywordCase::UpperOnly) {
    return c == upper;
  } else {
    // Only a letter and its lower-case form differ in bit 5 alone.
    return (c | 0x20) == (upper | 0x20);
  }
}

// The text of the literal `rest` begins, which holds a doubled quote: each doubled quote is one
// quote of the text, a quote alone ends it (or the line does, without its padding spaces).
[[gnu::noinline, gnu::cold]] inline ProgramName quotedNameWithDoubledQuotes(std::string_view rest,
                                                                            char quote) {
  std::array<char, kDeclaredNameLength> text{};
  std::size_t length = 0;
  std::size_t at = 0;
  bool closed = false;
  // Bytes past those kept, and among them one that is no space: an unclosed literal's padding
  // spaces are no part of it, so they alone cut nothing.
  bool beyond = false;
  bool writtenBeyond = false;
  for (; at < rest.size(); ++at) {
    if (rest[at] == quote) {
      if (at + 1 == rest.size() || rest[at + 1] != quote) {
        closed = true;
        break;
      }
      ++at;
    }
    if (length < text.size()) {
      text[length++] = rest[at];
    } else {
      beyond = true;
      writtenBeyond = writtenBeyond || rest[at] != ' ';
    }
  }
  std::string_view name(text.data(), length);
  if (!closed) {
    name = name.substr(0, name.find_last_not_of(' ') + 1);
  }
  return ProgramName(name, closed ? beyond : writtenBeyond);
}

// A declared name from `from` on, where the line holds no space: the text between quotes, or a
// word.
inline ProgramName declaredNameAt(const Line& line, std::size_t from) {
  const char quote = line.bytes[from];
  if (quote != '\'' && quote != '"') {
    const std::size_t whole = line.wordEnd(from) - from;
    return ProgramName(std::string_view(line.bytes + from, std::min(whole, kDeclaredNameLength)),
                       whole > kDeclaredNameLength);
  }
  const std::string_view rest(line.bytes + from + 1, line.limit - from - 1);
  const std::size_t closing = rest.find(quote);
  if (closing != std::string_view::npos &&
      (closing + 1 == rest.size() || rest[closing + 1] != quote)) {
    return ProgramName(rest.substr(0, std::min(closing, kDeclaredNameLength)),
                       closing > kDeclaredNameLength);
  }
  if (closing != std::string_view::npos) {
    return quotedNameWithDoubledQuotes(rest, quote);
  }
  // Unclosed, the name runs into the spaces that pad the line, which are no part of it.
  const std::size_t written = rest.find_last_not_of(' ') + 1;
  std::string_view name = rest.substr(0, std::min(written, kDeclaredNameLength));
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  return ProgramName(name, written > kDeclaredNameLength);
}

// The first PROGRAM-ID line's declared name, on its line after the keyword that ends at
// `keywordEnd`, or on the next valid line when nothing follows here.
inline void takeDeclaredName(const Line& line, std::size_t keywordEnd, Tally& tally) {
  std::size_t at = line.skipSpaces(keywordEnd);
  if (at < line.limit && line.bytes[at] == '.') {
    at = line.skipSpaces(at + 1);
  }
  if (at >= line.limit) {
    tally.namePending = true;
    return;
  }
  tally.programName = declaredNameAt(line, at);
}

// The valid line after a PROGRAM-ID line that declared no name of its own holds the name from
// `from` on: column 8 on, past the indicator, in fixed layout; the whole line in free layout.
[[gnu::noinline, gnu::cold]] inline void takeDeclaredNameFromNextLine(const Line& line,
                                                                      std::size_t from,
                                                                      Tally& tally) {
  tally.namePending = false;
  const std::size_t at = line.skipSpaces(from);
  if (at < line.limit) {
    tally.programName = declaredNameAt(line, at);
  }
}

template <ScanRules Rules>
void takeProgramId(const Line& line, std::size_t word2End, Tally& tally) {
  if constexpr (Rules.names == ProgramNameRule::Declared) {
    if (tally.programIdLines == 0) {
      takeDeclaredName(line, word2End, tally);
    }
  }
  // The name is word 4, after "PROGRAM-ID. ": word 3 is then the empty word after the period.
  const std::size_t word3 = line.nextWord(word2End);
  const std::size_t word4 = line.nextWord(line.wordEnd(word3));
  tally.takeProgramName(std::string_view(line.bytes + word4, line.wordEnd(word4) - word4));
}

// Before the header only PROCEDURE DIVISION and PROGRAM-ID lines matter, and both begin with P.
template <ScanRules Rules>
void recogniseBeforeHeader(const Line& line, std::size_t word2, Tally& tally) {
  constexpr KeywordCase kKeywords = Rules.keywords;
  const std::size_t word2End = line.wordEnd(word2);
  if (line.is<kKeywords>(word2, word2End, kProcedure)) {
    const std::size_t word3 = line.nextWord(word2End);
    if (line.is<kKeywords>(word3, line.wordEnd(word3), kDivision)) {
      tally.enterProcedureDivision();
    }
  } else if (line.is<kKeywords>(word2, word2End, kProgramIdKeyword)) {
    takeProgramId<Rules>(line, word2End, tally);
  }
}

// Word 2 of a line whose column 7 is no space: word 1 takes the bytes from column 7 on.
inline std::size_t wordAfterIndicator(const Line& line) {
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
static_assert(verb_lookup::foldsExactly("SECTION"));
constexpr std::uint64_t kSevenBytes = verb_lookup::headOf("\xFF\xFF\xFF\xFF\xFF\xFF\xFF");

/// Whether `c` can begin FUNCTION-ID, CLASS-ID or METHOD-ID, as `Keywords` has them written.
template <KeywordCase Keywords>
constexpr bool mayBeginOtherUnit(char c) {
  return beginsKeyword<Keywords>(c, 'F') || beginsKeyword<Keywords>(c, 'C') ||
         beginsKeyword<Keywords>(c, 'M');
}

// A line whose word at `word2` may be the header of a function, a class or a method, which
// then counts as a PROGRAM-ID line.
template <ScanRules Rules>
[[gnu::noinline]] void recogniseOtherUnit(const Line line, std::size_t word2, Tally& tally) {
  constexpr KeywordCase kKeywords = Rules.keywords;
  const std::size_t end = line.wordEnd(word2);
  if (line.is<kKeywords>(word2, end, kFunctionIdKeyword) ||
      line.is<kKeywords>(word2, end, kClassIdKeyword) ||
      line.is<kKeywords>(word2, end, kMethodIdKeyword)) {
    takeProgramId<Rules>(line, end, tally);
  }
}

// A line that may hold a verb before SECTION, PROGRAM-ID or another unit's header: recognised by
// the words as they are. Returns the count the line goes to.
template <ScanRules Rules>
[[gnu::noinline, gnu::cold]] std::size_t recogniseAgain(const Line line, std::size_t word2,
                                                        std::size_t word2End, std::uint8_t verb,
                                                        Tally& tally) {
  constexpr KeywordCase kKeywords = Rules.keywords;
  if (verb < kNoVerb) {
    const std::size_t word3 = line.nextWord(word2End);
    const bool section = word3 < line.limit && beginsKeyword<kKeywords>(line.bytes[word3], 'S') &&
                         line.is<kKeywords>(word3, line.wordEnd(word3), kSection);
    return section ? kNoVerb : verb;
  }
  if constexpr (Rules.compiler) {
    if (verb == verb_lookup::kOtherUnitWord) {
      if (tally.everyUnit) {
        recogniseOtherUnit<Rules>(line, word2, tally);
      }
      return kNoVerb;
    }
  }
  if (line.is<kKeywords>(word2, word2End, kProgramIdKeyword)) {
    takeProgramId<Rules>(line, word2End, tally);
  }
  return kNoVerb;
}

// The letters, 'a' as bit 0, that begin PROCEDURE, PROGRAM-ID, FUNCTION-ID, CLASS-ID and
// METHOD-ID.
constexpr std::uint32_t kHeaderInitials =
    (1U << ('p' - 'a')) | (1U << ('f' - 'a')) | (1U << ('c' - 'a')) | (1U << ('m' - 'a'));

// A line before the procedure division whose word at `word2` begins as a header may.
template <ScanRules Rules>
[[gnu::noinline]] void recogniseHeaderBeforeProcedure(const Line line, std::size_t word2,
                                                      Tally& tally) {
  if (beginsKeyword<Rules.keywords>(line.bytes[word2], 'P')) {
    recogniseBeforeHeader<Rules>(line, word2, tally);
  } else if (tally.everyUnit) {
    recogniseOtherUnit<Rules>(line, word2, tally);
  }
}

// Recognises a valid line by the word at `word2`, the first of the line's words that keywords
// are looked for in (word 2 of a fixed line, word 1 of a free one).
template <ScanRules Rules>
inline void recogniseWord(const Line line, std::size_t word2, Tally& tally) {
  constexpr bool kAnyCase = Rules.keywords == KeywordCase::AnyCase;
  if (word2 >= line.limit) {
    return;
  }
  const char initial = line.bytes[word2];
  if (!tally.inProcedureDivision) {
    if constexpr (Rules.compiler && kAnyCase) {
      // One test of the initial for PROCEDURE, PROGRAM-ID and the other units' headers.
      const unsigned letter = static_cast<unsigned char>(initial | 0x20) - unsigned{'a'};
      if ((letter < 26U) && (((kHeaderInitials >> letter) & 1U) != 0)) [[unlikely]] {
        recogniseHeaderBeforeProcedure<Rules>(line, word2, tally);
      }
    } else if (beginsKeyword<Rules.keywords>(initial, 'P')) {
      recogniseBeforeHeader<Rules>(line, word2, tally);
    } else if constexpr (Rules.compiler) {
      if (tally.everyUnit && mayBeginOtherUnit<Rules.keywords>(initial)) {
        recogniseOtherUnit<Rules>(line, word2, tally);
      }
    }
    return;
  }
  // Once the flag is on, a repeated header changes nothing: PROCEDURE is no verb either.
  const std::size_t word2End = line.wordEnd(word2);
  const std::uint8_t verb =
      verb_lookup::findOr<kAnyCase>(line.bytes + word2, word2End - word2, kNoVerb);
  const bool isVerb = verb < kNoVerb;
  // Whether word 3 may be SECTION, or word 2 PROGRAM-ID, is found without a branch, and only
  // such a line is looked at again. Word 3 begins right after word 2's separator unless that
  // is a space followed by more spaces; such a line is looked at again too.
  const char separator = line.bytes[word2End];
  const char following = line.bytes[word2End + 1];
  std::uint64_t afterWord2 = eightBytesAt(line.bytes + word2End + 1);
  if constexpr (kAnyCase) {
    afterWord2 = verb_lookup::caseFolded(afterWord2);
  }
  const bool maySection =
      isVerb & (word2End < line.limit) &
      (((afterWord2 & kSevenBytes) == kSectionHead) | ((separator == ' ') & (following == ' ')));
  // PROGRAM-ID or, past it, another unit's header.
  const bool mayProgram = verb > kNoVerb;
  std::size_t counted = verb;
  if (maySection | mayProgram) [[unlikely]] {
    counted = recogniseAgain<Rules>(line, word2, word2End, verb, tally);
  }
  // The count behind the verbs' takes every line that holds no statement.
  ++tally.verbCounts[counted];
}

// Recognises a valid fixed line whose first byte that is no space, from column 7 on, is at
// `first`.
template <ScanRules Rules>
inline void recognise(const Line line, std::size_t first, Tally& tally) {
  // Word 1 begins in column 7; when that is a space, word 1 is empty and takes the spaces.
  const std::size_t word2 = first > kIndicatorIndex ? first : wordAfterIndicator(line);
  recogniseWord<Rules>(line, word2, tally);
}

}  // namespace loctaly::analysis::line_scan
