#pragma once

// The scan of one line in either layout, with the directives that switch between them and the
// search for copy statements, as the measurement's line search hands lines on. Only the
// measurement includes it.
#include "analysis/copy_search.hpp"
#include "analysis/line_scan.hpp"
#include "analysis/measure_file.hpp"
#include "analysis/source_columns.hpp"
#include "analysis/source_directive.hpp"
#include "analysis/verb_lookup.hpp"
#include "textio/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace loctaly::analysis::line_scan {

/// How many bytes of a free line, from its first that is no space, are recognised: keywords,
/// names and directives further on are not looked for. The copy search reads every byte.
inline constexpr std::size_t kFreeLineHead = 256;
static_assert(kFreeLineHead <= verb_lookup::kLongestWord);

/// The layout in force, and the code lines read in each layout but directive lines.
struct LayoutTally {
  SourceFormat current = SourceFormat::Fixed;  // Fixed, Free or Variable
  bool directives = false;                     // whether directives switch the layout
  bool variable = false;                       // whether VARIABLE asks for the variable layout
  std::uint64_t stretchStart = 0;              // the valid lines before `current` came in
  std::uint64_t stretchDirectives = 0;         // the directive lines since
  std::uint64_t fixedCode = 0;
  std::uint64_t freeCode = 0;
  std::uint64_t variableCode = 0;

  /// Adds the code lines read in `current` so far, of the `validLines` of the file.
  void closeStretch(std::uint64_t validLines) {
    const std::uint64_t code = validLines - stretchStart - stretchDirectives;
    switch (current) {
      case SourceFormat::Free:
        freeCode += code;
        break;
      case SourceFormat::Variable:
        variableCode += code;
        break;
      default:
        fixedCode += code;
        break;
    }
    stretchStart = validLines;
    stretchDirectives = 0;
  }

  /// Takes the valid line just counted, the last of `validLines`, which holds `directive`.
  /// Returns whether the layout stays as it is.
  bool take(SourceDirective directive, std::uint64_t validLines) {
    if (directive == SourceDirective::None || !directives) {
      return true;
    }
    ++stretchDirectives;
    if (!setsLayout(directive)) {
      return true;
    }
    const SourceFormat asked = directive == SourceDirective::Free       ? SourceFormat::Free
                               : directive == SourceDirective::Variable ? SourceFormat::Variable
                                                                        : SourceFormat::Fixed;
    if (asked == current) {
      return true;
    }
    closeStretch(validLines);
    current = asked;
    return false;
  }

  /// The layouts the code lines of a file of `validLines` were read in; without code lines, the
  /// layout in force at its end. The variable layout is a layout of its own for Mixed, and
  /// Fixed alone.
  FoundFormat found(std::uint64_t validLines) {
    closeStretch(validLines);
    const int layouts =
        (fixedCode > 0 ? 1 : 0) + (freeCode > 0 ? 1 : 0) + (variableCode > 0 ? 1 : 0);
    if (layouts > 1) {
      return FoundFormat::Mixed;
    }
    if (layouts == 0) {
      return current == SourceFormat::Free ? FoundFormat::Free : FoundFormat::Fixed;
    }
    return freeCode > 0 ? FoundFormat::Free : FoundFormat::Fixed;
  }
};

/// Everything one measurement keeps from line to line.
struct Scan {
  Tally tally;
  LayoutTally layout;
  CopySearch* copies = nullptr;  // set when the rules look for copy statements
  // Under CommentRule::Compiler, page ejects and floating comments are comment lines; read
  // only by a scan compiled with ScanRules::compiler.
  bool compilerComments = false;

  /// How many lines were counted so far: the number of the line just counted.
  [[nodiscard]] std::uint64_t linesCounted() const {
    return tally.validLines + tally.starredLines + tally.blankLines;
  }
};

/// The pairs of letters that begin to show a copy statement's keyword in the `size` bytes at
/// `text`, 64 at a time from `at`: bit i for the bytes at `at + i`, `at + i + 1` that are COPY's
/// "PY" or EXEC's "XE", in any case. A line where neither stands holds no keyword. Reads 64
/// bytes past `text + size`.
template <typename Marks>
inline std::uint64_t copyKeywordPairs(const char* text, std::size_t size, std::size_t at = 0) {
  constexpr std::size_t kStarts = 64;
  if (at + 1 >= size) {
    return 0;
  }
  std::uint64_t pairs = Marks::pairs64(text + at, 'p', 'y', 'x', 'e');
  const std::size_t starts = size - 1 - at;  // the pairs that lie within the text
  if (starts < kStarts) {
    pairs &= (std::uint64_t{1} << starts) - 1;
  }
  return pairs;
}

/// Whether the `size` bytes at `text` may hold a copy statement's keyword.
template <typename Marks>
inline bool mayHoldCopyKeyword(const char* text, std::size_t size) {
  for (std::size_t at = 0; at + 1 < size; at += 64) {
    if (copyKeywordPairs<Marks>(text, size, at) != 0) {
      return true;
    }
  }
  return false;
}

// Whether the copy search could read a word `keyword` (four lower-case letters) at `at`: the
// letters in any case, with no byte of a word on either side. Says yes where in doubt.
inline bool mayBeKeyword(std::string_view text, std::size_t at, std::string_view keyword) {
  const auto separates = [](char c) {
    return c == ' ' || c == ',' || c == ';' || c == '.' || c == '\'' || c == '"';
  };
  if (at + keyword.size() > text.size() || (at > 0 && !separates(text[at - 1]))) {
    return false;
  }
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    if (static_cast<char>(text[at + i] | 0x20) != keyword[i]) {
      return false;
    }
  }
  const std::size_t after = at + keyword.size();
  return after == text.size() || separates(text[after]) || text[after] == '*';
}

// The copy statements of a fixed code line stand in columns 8 to 72; `pairs` are its keyword
// pairs. Only a line whose pairs begin a keyword, or where a statement waits, is read: from
// the keyword on where nothing before it may open a literal or a comment, and up to where no
// statement waits past its last keyword.
[[gnu::noinline, gnu::cold]] inline void searchFixedCopies(const Line line, Scan& scan,
                                                           std::uint64_t pairs) {
  const std::string_view area(line.bytes + kIndicatorIndex + 1, line.limit - kIndicatorIndex - 1);
  CopySearch& copies = *scan.copies;
  std::size_t first = area.size();
  std::size_t last = 0;
  for (; pairs != 0; pairs &= pairs - 1) {
    const auto pair = static_cast<std::size_t>(std::countr_zero(pairs));
    const bool copy = (area[pair] | 0x20) == 'p';
    const std::size_t word = copy ? pair - std::min<std::size_t>(pair, 2) : pair - (pair > 0);
    if (mayBeKeyword(area, word, copy ? "copy" : "exec")) {
      first = std::min(first, word);
      last = word + 4;
    }
  }
  if (copies.pending()) {
    // The statement begun before takes the line's first words.
    copies.searchLinePart(scan.linesCounted(), area, 0, last);
    return;
  }
  if (first == area.size()) {
    return;
  }
  const bool plainBefore = area.substr(0, first).find_first_of("'\"*") == std::string_view::npos;
  copies.searchLinePart(scan.linesCounted(), area, plainBefore ? first : 0, last);
}

// A valid fixed line whose text from column 7 on, at `first`, begins with '>' or '$'.
[[gnu::noinline]] inline bool fixedDirective(const Line line, std::size_t first, Scan& scan) {
  return scan.layout.take(
      readSourceDirective(std::string_view(line.bytes + first, line.limit - first),
                          scan.layout.variable),
      scan.tally.validLines);
}

// Whether a line that holds text from column 7 on, first at `first`, opens its text area
// (column 8 on) with the floating comment indicator.
inline bool opensWithFloatingComment(const Line line, std::size_t first) {
  const std::size_t text = first > kIndicatorIndex ? first : line.skipSpaces(kIndicatorIndex + 1);
  return text + 1 < line.limit && line.bytes[text] == '*' && line.bytes[text + 1] == '>';
}

// Whether a line that holds text from column 7 on, first at `first`, and has no '*' in column 7,
// is a comment line as compilers read it: a page eject, or a floating comment.
[[gnu::noinline]] inline bool isCompilerComment(const Line line, std::size_t first) {
  return line.bytes[kIndicatorIndex] == '/' || opensWithFloatingComment(line, first);
}

/// Where the code of a variable-layout line may run: the whole of its wide record.
inline constexpr std::size_t kVariableEnd = textio::kWideRecordLength;

/// Classifies and recognises one fixed-layout record given as its bytes, padding or not, its
/// code ending at `End` (kVariableEnd for a variable-layout line); kLineReadable bytes from
/// `text.data()`, and kLineReadable behind `End`, must be readable. Returns whether the layout
/// stays as it is for the next line.
template <ScanRules Rules, typename Marks, std::size_t End = kAnalysedEnd>
inline bool scanFixedLine(std::string_view text, Scan& scan) {
  Tally& tally = scan.tally;
  const Line line{text.data(), std::min(text.size(), End)};
  if (line.limit > kIndicatorIndex && line.bytes[kIndicatorIndex] == '*') {
    ++tally.starredLines;
    return true;
  }
  const std::size_t first = line.skipSpaces(kIndicatorIndex);
  if (first >= line.limit) {
    ++tally.blankLines;
    return true;
  }
  if constexpr (Rules.compiler) {
    // Only a line with text in column 7, or whose text begins with '*', can be a page eject or
    // open with "*>": one test for both keeps the code lines, most of a program, on their way.
    if ((first == kIndicatorIndex) | (line.bytes[first] == '*')) [[unlikely]] {
      if (scan.compilerComments && isCompilerComment(line, first)) {
        ++tally.starredLines;
        return true;
      }
    }
  }
  // Counted before the line is recognised, so that the header line itself is no line of the
  // procedure division.
  ++tally.validLines;
  if constexpr (Rules.names == ProgramNameRule::Declared) {
    if (tally.namePending) [[unlikely]] {
      takeDeclaredNameFromNextLine(line, kIndicatorIndex + 1, tally);
    }
  }
  recognise<Rules>(line, first, tally);
  if constexpr (Rules.copies && End > kAnalysedEnd) {
    // A variable line's code is longer than one search of keyword pairs: it is read whole
    // wherever a keyword may begin.
    const char* const area = line.bytes + kIndicatorIndex + 1;
    const std::size_t size = line.limit - kIndicatorIndex - 1;
    if ((scan.copies->pending() || mayHoldCopyKeyword<Marks>(area, size)) &&
        line.bytes[kIndicatorIndex] != '/') {
      scan.copies->searchLine(scan.linesCounted(), std::string_view(area, size));
    }
  } else if constexpr (Rules.copies) {
    // A valid line reaches column 7; a page-eject line is a comment for the copy search.
    const std::uint64_t pairs =
        copyKeywordPairs<Marks>(line.bytes + kIndicatorIndex + 1, line.limit - kIndicatorIndex - 1);
    const bool pending = scan.copies->pending();
    if (((pairs != 0) | pending) & (line.bytes[kIndicatorIndex] != '/')) [[unlikely]] {
      searchFixedCopies(line, scan, pairs);
    }
  }
  if constexpr (Rules.layouts) {
    const char initial = line.bytes[first];
    if ((initial == '>') | (initial == '$')) {
      return fixedDirective(line, first, scan);
    }
  }
  return true;
}

// A free line whose text begins with '>' or '$': a directive, a debugging line, or neither.
template <ScanRules Rules>
[[gnu::noinline, gnu::cold]] bool freeDirective(const Line line, Scan& scan) {
  const SourceDirective directive =
      readSourceDirective(std::string_view(line.bytes, line.limit), scan.layout.variable);
  if (directive == SourceDirective::None) {
    // ">>D " makes a debugging line, recognised from the word after it.
    const bool debugging = line.limit >= 3 && line.bytes[1] == '>';
    recogniseWord<Rules>(line, debugging ? line.skipSpaces(3) : 0, scan.tally);
    return true;
  }
  if (!scan.layout.directives) {
    recogniseWord<Rules>(line, 0, scan.tally);
    return true;
  }
  return scan.layout.take(directive, scan.tally.validLines);
}

[[gnu::noinline, gnu::cold]] inline void searchFreeCopies(std::string_view text, Scan& scan) {
  scan.copies->searchLine(scan.linesCounted(), text);
}

/// Classifies and recognises a free line that holds a byte other than a space, given as its
/// text from the first such byte, with kLineReadable readable bytes behind kFreeLineHead of
/// them. The copy search reads `text` unless `copiesRead`. Returns whether the layout stays
/// free for the next line.
template <ScanRules Rules, typename Marks>
inline bool scanFreeText(std::string_view text, Scan& scan, bool copiesRead) {
  Tally& tally = scan.tally;
  if (text.size() >= 2 && text[0] == '*' && text[1] == '>') {
    ++tally.starredLines;
    return true;
  }
  ++tally.validLines;
  const Line line{text.data(), std::min(text.size(), kFreeLineHead)};
  if constexpr (Rules.names == ProgramNameRule::Declared) {
    if (tally.namePending) [[unlikely]] {
      takeDeclaredNameFromNextLine(line, 0, tally);
    }
  }
  bool stays = true;
  const char initial = text[0];
  if ((initial == '>') | (initial == '$')) [[unlikely]] {
    stays = freeDirective<Rules>(line, scan);
  } else {
    recogniseWord<Rules>(line, 0, tally);
  }
  if constexpr (Rules.copies) {
    if (!copiesRead && (scan.copies->pending() ||
                        mayHoldCopyKeyword<Marks>(text.data(), text.size()))) [[unlikely]] {
      searchFreeCopies(text, scan);
    }
  }
  return stays;
}

/// Classifies and recognises one free line given as its bytes, with kLineReadable readable
/// bytes behind them. Returns whether the layout stays free for the next line.
template <ScanRules Rules, typename Marks>
inline bool scanFreeLine(std::string_view text, Scan& scan) {
  const std::size_t first = Line{text.data(), text.size()}.skipSpaces(0);
  if (first >= text.size()) {
    ++scan.tally.blankLines;
    return true;
  }
  return scanFreeText<Rules, Marks>(text.substr(first), scan, false);
}

/// The line search's sinks: a fixed one answers whether the layout stays fixed only where
/// directives may switch it, so that the run of simple lines never stops otherwise.
template <ScanRules Rules, typename Marks>
struct FixedLineSink {
  Scan& scan;
  auto operator()(std::string_view line) const {
    if constexpr (Rules.layouts) {
      return scanFixedLine<Rules, Marks>(line, scan);
    } else {
      static_cast<void>(scanFixedLine<Rules, Marks>(line, scan));
    }
  }
};

template <ScanRules Rules, typename Marks>
struct FreeLineSink {
  Scan& scan;
  bool operator()(std::string_view line) const { return scanFreeLine<Rules, Marks>(line, scan); }
};

/// A free line that `textio::readFreeLine` reads, as its pieces come: the bytes from its first
/// that is no space, kFreeLineHead of them held for recognition; the copy search reads a longer
/// line as it comes, from its head on.
class FreeLineHead {
 public:
  explicit FreeLineHead(Scan& scan) : scan_(scan) { bytes_.fill(' '); }

  void clear() {
    length_ = 0;
    started_ = false;
    copiesRead_ = false;
  }

  void operator()(const char* bytes, std::size_t count) {
    if (!started_) {
      while (count > 0 && *bytes == ' ') {
        ++bytes;
        --count;
      }
      if (count == 0) {
        return;
      }
      started_ = true;
    }
    const std::size_t taken = std::min(kFreeLineHead - length_, count);
    std::memcpy(bytes_.data() + length_, bytes, taken);
    length_ += taken;
    if (taken < count && scan_.copies != nullptr) {
      if (!copiesRead_) {
        // The line is counted once it has ended.
        scan_.copies->beginLine(scan_.linesCounted() + 1);
        scan_.copies->feed(view());
        copiesRead_ = true;
      }
      scan_.copies->feed(std::string_view(bytes + taken, count - taken));
    }
  }

  /// Classifies and recognises the line read; returns whether the layout stays free.
  template <ScanRules Rules>
  bool scan() {
    if (!started_) {
      ++scan_.tally.blankLines;
      return true;
    }
    const bool stays = scanFreeText<Rules, textio::BaselineMarks>(view(), scan_, copiesRead_);
    if constexpr (Rules.copies) {
      if (copiesRead_) {
        scan_.copies->endLine();
      }
    }
    return stays;
  }

 private:
  [[nodiscard]] std::string_view view() const { return {bytes_.data(), length_}; }

  Scan& scan_;
  std::array<char, kFreeLineHead + kLineReadable> bytes_;
  std::size_t length_ = 0;
  bool started_ = false;
  bool copiesRead_ = false;
};

}  // namespace loctaly::analysis::line_scan
