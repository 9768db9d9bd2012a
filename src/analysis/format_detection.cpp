#include "analysis/format_detection.hpp"

#include "analysis/source_columns.hpp"
#include "analysis/source_directive.hpp"
#include "textio/byte_blocks.hpp"
#include "textio/fixed_text.hpp"
#include "textio/record_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace loctaly::analysis {

namespace {

// One in this many lines that reach column 7 must be free evidence.
constexpr std::size_t kEvidenceShare = 20;

bool isIndicator(char indicator, char next) {
  switch (indicator) {
    case ' ':
    case '*':
    case '/':
    case '-':
    case 'D':
    case 'd':
    case '$':
      return true;
    case '>':
      return next == '>';
    default:
      return false;
  }
}

// The bytes a record read treats on its own, and the other control bytes up to 0x1A.
bool isSpecial(char c) {
  return static_cast<unsigned char>(c) <= textio::kHighestSpecialByte;
}

// Where the text that is no space begins from `from` on, tabs taken for spaces.
std::size_t textFrom(std::string_view line, std::size_t from) {
  while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) {
    ++from;
  }
  return from;
}

bool setsLayoutFrom(std::string_view text, std::size_t at) {
  return at < text.size() && (text[at] == '>' || text[at] == '$') &&
         setsLayout(readSourceDirective(text.substr(at)));
}

/// What one opening line tells.
struct LineEvidence {
  bool reaches = false;  // it reaches column 7, with no TAB, CR or NUL before
  bool free = false;     // and holds free evidence
  bool setsLayout = false;
};

// Where the line that begins at `from` ends: its LF, the end of `data`, or a 0x1A (`stop`).
std::size_t lineEnd(std::string_view data, std::size_t from, bool& stop) {
  std::size_t at = from;
  for (;;) {
    at += textio::findSpecialByte(data.data() + at, data.size() - at);
    if (at >= data.size() || data[at] == '\n') {
      return std::min(at, data.size());
    }
    if (data[at] == '\x1A') {
      stop = true;
      return at;
    }
    // A NUL takes the byte after it, an LF too; a CR or a TAB is part of the line.
    at += data[at] == '\0' ? std::size_t{2} : std::size_t{1};
    if (at >= data.size()) {
      return data.size();
    }
  }
}

// The rule as written, for every line.
LineEvidence judge(std::string_view line) {
  LineEvidence evidence;
  if (line.size() > kIndicatorIndex &&
      std::none_of(line.begin(), line.begin() + kIndicatorIndex + 1, isSpecial)) {
    evidence.reaches = true;
    const char next = line.size() > kIndicatorIndex + 1 ? line[kIndicatorIndex + 1] : ' ';
    const bool sequenceText =
        std::any_of(line.begin(), line.begin() + kIndicatorIndex, [](char c) { return c != ' '; });
    evidence.free = sequenceText && !isIndicator(line[kIndicatorIndex], next);
  }
  evidence.setsLayout = setsLayoutFrom(line, textFrom(line, 0)) ||
                        (line.size() > kIndicatorIndex &&
                         setsLayoutFrom(line.substr(0, std::min(line.size(), kAnalysedEnd)),
                                        textFrom(line, kIndicatorIndex)));
  return evidence;
}

// The same for a line with no NUL and no 0x1A, with 16 readable bytes from its start: the
// first 16 bytes' spaces and tabs are found at once, and only a line whose text begins with
// '>' or '$', in either reading, is looked at further.
LineEvidence judgeQuickly(std::string_view line) {
  const std::size_t held = std::min(line.size(), textio::kBlockSize);
  const std::uint32_t inLine = (std::uint32_t{1} << held) - 1;
  const std::uint32_t blank = textio::spaces(line.data()) | textio::tabs(line.data());
  const std::uint32_t text = ~blank & inLine;
  const auto at = [&](std::uint32_t bits) {
    return bits != 0 ? static_cast<std::size_t>(std::countr_zero(bits)) : held;
  };
  const std::size_t first = at(text);
  const std::size_t fromIndicator = at(text & ~((std::uint32_t{1} << kIndicatorIndex) - 1));
  const auto mark = [&line](std::size_t index) {
    return index < line.size() && (line[index] == '>' || line[index] == '$');
  };
  // Spaces beyond the first 16 bytes: the rule as written finds where the text begins.
  if (mark(first) || mark(fromIndicator) || fromIndicator == held) {
    return judge(line);
  }
  LineEvidence evidence;
  if (line.size() > kIndicatorIndex) {
    const std::uint32_t special = textio::lowBytes(line.data());
    if ((special & ((std::uint32_t{1} << (kIndicatorIndex + 1)) - 1)) == 0) {
      const char next = line.size() > kIndicatorIndex + 1 ? line[kIndicatorIndex + 1] : ' ';
      evidence.reaches = true;
      evidence.free = first < kIndicatorIndex && !isIndicator(line[kIndicatorIndex], next);
    }
  }
  return evidence;
}

/// What the sequence area, the indicator and the columns past 72 of a line that reaches column
/// 7 tell under DetectionRule::Areas.
struct AreaEvidence {
  bool numbered = false;
  bool runsPast72 = false;
  bool identification = false;
  bool fixedComment = false;
};

bool isText(char c) {
  return c != ' ' && c != '\t' && c != '\r';
}

// The rule as written, for a line that reaches column 7.
AreaEvidence judgeAreas(std::string_view line) {
  AreaEvidence evidence;
  const std::string_view sequence = line.substr(0, kIndicatorIndex);
  evidence.numbered =
      std::all_of(sequence.begin(), sequence.end(), [](char c) { return c >= '0' && c <= '9'; });
  const char indicator = line[kIndicatorIndex];
  const char next = line.size() > kIndicatorIndex + 1 ? line[kIndicatorIndex + 1] : ' ';
  evidence.fixedComment = indicator == '/' || (indicator == '*' && next != '>');
  constexpr std::size_t kColumn72 = kAnalysedEnd - 1;
  constexpr std::size_t kColumn80 = textio::kRecordLength - 1;
  if (line.size() > kAnalysedEnd && line.find_first_not_of(' ') > kIndicatorIndex) {
    const bool crosses = isText(line[kColumn72]) && isText(line[kColumn72 + 1]);
    const std::string_view beyond = line.substr(std::min(line.size(), kColumn80 + 1));
    const bool past80 = std::any_of(beyond.begin(), beyond.end(), isText);
    evidence.runsPast72 = crosses || past80;
    evidence.identification = !past80 && line[kColumn72] == ' ' && isText(line[kColumn72 + 1]);
  }
  return evidence;
}

/// What the lines looked at add up to.
struct OpeningTally {
  std::size_t reaching = 0;
  std::size_t evidence = 0;
  std::size_t numbered = 0;
  std::size_t runningPast72 = 0;
  std::size_t identifications = 0;
  std::size_t fixedComments = 0;

  [[nodiscard]] bool sharesEvidence() const {
    return evidence > 0 && evidence * kEvidenceShare >= reaching;
  }
};

}  // namespace

bool opensFree(std::string_view opening, DetectionRule rule) {
  // Without a NUL or a 0x1A, lines end at their LF alone.
  const bool plain = std::memchr(opening.data(), '\0', opening.size()) == nullptr &&
                     std::memchr(opening.data(), '\x1A', opening.size()) == nullptr;
  const bool areas = rule == DetectionRule::Areas;
  OpeningTally tally;
  std::size_t from = 0;
  bool stop = false;
  for (std::size_t lines = 0; lines < kOpeningLines && from < opening.size() && !stop; ++lines) {
    std::size_t end = opening.size();
    if (plain) {
      const void* feed = std::memchr(opening.data() + from, '\n', opening.size() - from);
      if (feed != nullptr) {
        end = static_cast<std::size_t>(static_cast<const char*>(feed) - opening.data());
      }
    } else {
      end = lineEnd(opening, from, stop);
    }
    const std::string_view line = opening.substr(from, end - from);
    from = end + 1;
    const LineEvidence judged = plain ? judgeQuickly(line) : judge(line);
    AreaEvidence weighed;
    if (areas && judged.reaches) {
      weighed = judgeAreas(line);
      tally.numbered += weighed.numbered ? 1U : 0U;
      tally.runningPast72 += weighed.runsPast72 ? 1U : 0U;
      tally.identifications += weighed.identification ? 1U : 0U;
      tally.fixedComments += weighed.fixedComment ? 1U : 0U;
    }
    tally.reaching += judged.reaches ? 1U : 0U;
    tally.evidence += judged.free && !weighed.numbered ? 1U : 0U;
    if (judged.setsLayout) {
      break;
    }
  }
  if (!areas) {
    return tally.sharesEvidence();
  }
  if (tally.numbered * 2 >= tally.reaching && tally.reaching > 0) {
    return false;
  }
  // Code that crosses column 72 where other lines hold an identification area is fixed code
  // that touches the area, not free code running on.
  return tally.sharesEvidence() ||
         (tally.runningPast72 > tally.identifications && tally.fixedComments == 0);
}

}  // namespace loctaly::analysis
