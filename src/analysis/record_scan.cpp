#include "analysis/record_scan.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace loctaly::analysis {

namespace {

using namespace std::string_view_literals;

// 0-based indices: column 7 (the indicator) and one past column 72.
constexpr std::size_t kIndicatorIndex = 6;
constexpr std::size_t kEndIndex = 72;
constexpr std::size_t kPiece = sizeof(std::uint64_t);
constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;

// An eight-byte load stays inside the record from any analysed column.
static_assert(kEndIndex - 1 + kPiece <= textio::kRecordLength);

std::uint64_t loadPiece(const char* bytes) {
  std::uint64_t piece = 0;
  std::memcpy(&piece, bytes, kPiece);
  return piece;
}

struct Span {
  std::size_t start = 0;
  std::size_t length = 0;
};

// Walks the words of columns 7 to 72 as splitWords does, but yields them as spans of the
// record, so that a line can be judged without copying any word.
class WordScanner {
 public:
  explicit WordScanner(const SourceLine& line) : bytes_(line.chars.data()) {}

  /// Where the next word begins (kEndIndex once the line is used up).
  [[nodiscard]] std::size_t position() const { return p_; }
  [[nodiscard]] char at(std::size_t index) const { return bytes_[index]; }
  [[nodiscard]] std::string_view text(Span word) const {
    return {bytes_ + word.start, word.length};
  }

  /// The next word, empty when it would begin on a space or a period, and its separator.
  Span next() {
    Span word{p_, 0};
    while (p_ < kEndIndex && bytes_[p_] != ' ' && bytes_[p_] != '.') {
      ++p_;
    }
    word.length = p_ - word.start;
    if (p_ < kEndIndex) {
      p_ = (bytes_[p_] == ' ') ? skipSpaces(p_ + 1) : p_ + 1;
    }
    return word;
  }

 private:
  // Indentation is the bulk of a line's spaces, so they are skipped eight at a time.
  [[nodiscard]] std::size_t skipSpaces(std::size_t i) const {
    if constexpr (std::endian::native == std::endian::little) {
      while (i < kEndIndex) {
        const std::uint64_t other = loadPiece(bytes_ + i) ^ kEightSpaces;
        if (other != 0) {
          return std::min(i + static_cast<std::size_t>(std::countr_zero(other)) / 8, kEndIndex);
        }
        i += kPiece;
      }
      return kEndIndex;
    } else {
      while (i < kEndIndex && bytes_[i] == ' ') {
        ++i;
      }
      return i;
    }
  }

  const char* bytes_;
  std::size_t p_ = kIndicatorIndex;
};

bool equals(const WordScanner& scan, Span word, std::string_view keyword) {
  return scan.text(word) == keyword;
}

void takeProgramId(WordScanner& scan, FileCounters& counters) {
  scan.next();  // word 3: the name is word 4, after "PROGRAM-ID. "
  const Span name = scan.next();
  counters.programId = ProgramId(scan.text(name).substr(0, ProgramId::size()));
}

}  // namespace

bool isCommentLine(const SourceLine& line) {
  if (line[kIndicatorIndex] == '*') {
    return true;
  }
  // Columns 7 to 72 are 66 bytes: eight pieces of eight, then columns 71 and 72.
  const char* bytes = line.chars.data() + kIndicatorIndex;
  std::uint64_t other = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    other |= loadPiece(bytes + i * kPiece) ^ kEightSpaces;
  }
  other |= static_cast<std::uint64_t>(static_cast<unsigned char>(line[70]) ^ 0x20U);
  other |= static_cast<std::uint64_t>(static_cast<unsigned char>(line[71]) ^ 0x20U);
  return other == 0;
}

void recogniseRecord(const SourceLine& line, FileCounters& counters, VerbTable& verbs) {
  WordScanner scan(line);
  scan.next();  // word 1, the one that begins in column 7
  if (scan.position() >= kEndIndex) {
    return;
  }
  const char first = scan.at(scan.position());
  if (!counters.inProcedureDivision) {
    // Before the header only PROCEDURE DIVISION and PROGRAM-ID lines matter.
    if (first != 'P') {
      return;
    }
    const Span word2 = scan.next();
    if (equals(scan, word2, "PROCEDURE"sv)) {
      counters.inProcedureDivision = equals(scan, scan.next(), "DIVISION"sv);
    } else if (equals(scan, word2, "PROGRAM-ID"sv)) {
      takeProgramId(scan, counters);
    }
    return;
  }
  // Once the flag is on, a repeated header changes nothing: PROCEDURE is no verb either.
  const Span word2 = scan.next();
  if (VerbEntry* entry = verbs.findVerb(scan.text(word2)); entry != nullptr) {
    if (!equals(scan, scan.next(), "SECTION"sv)) {
      entry->count.increment();
      counters.commandLines.increment();
    }
  } else if (first == 'P' && equals(scan, word2, "PROGRAM-ID"sv)) {
    takeProgramId(scan, counters);
  }
}

}  // namespace loctaly::analysis
