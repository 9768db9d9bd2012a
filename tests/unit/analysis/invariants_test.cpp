#include "analysis/measure_file.hpp"
#include "analysis/verb_table.hpp"
#include "support/bytes.hpp"
#include "support/measure_content.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace loctaly::analysis {
namespace {

using namespace std::string_view_literals;
using testing::describe;
using testing::measureContent;
using testing::ReadPlan;
using testing::visible;

constexpr std::size_t kCases = 2000;

// Written out here rather than taken from the verb table, so that the model below stands alone.
constexpr std::array<std::string_view, kVerbCount> kVerbs = {
    "ADD",      "ALTER",    "CALL",     "CANCEL",     "CHAIN",   "CLOSE",  "COMMIT",   "COMPUTE",
    "CONTINUE", "COPY",     "DELETE",   "DISABLE",    "DISPLAY", "DIVIDE", "ENABLE",   "ENTER",
    "ENTRY",    "EVALUATE", "EXAMINE",  "EXEC",       "EXECUTE", "EXIT",   "GENERATE", "GOBACK",
    "GO",       "IF",       "INITIATE", "INITIALIZE", "INSPECT", "MERGE",  "MOVE",     "MULTIPLY",
    "OPEN",     "PERFORM",  "READ",     "RECEIVE",    "RELEASE", "RETURN", "REWRITE",  "SEARCH",
    "SEND",     "SET",      "SORT",     "START",      "STOP",    "STRING", "SUBTRACT", "TERMINATE",
    "UNSTRING", "USE",      "WRITE"};
static_assert(kVerbs == kVerbNames, "the model counts verbs in the table's order");

// Upper-case first words that are not statements, and near misses of verbs.
constexpr std::array<std::string_view, 12> kNonVerbs = {
    "ACCEPT",  "END-IF", "ELSE", "WHEN", "P1",  "INITIALIZED",
    "GOBACKS", "MOVES",  "move", "Move", "NOT", "END-PERFORM"};

/// Measures `content` through a reader buffer of `bufferSize` bytes and reads of at most
/// `chunkLimit` bytes (0: unlimited).
Measurement measure(std::string_view content, std::size_t bufferSize, std::size_t chunkLimit,
                    const std::optional<ReadPlan::Growth>& growth = std::nullopt) {
  return measureContent(
      content, ReadPlan{.bufferSize = bufferSize, .chunkLimit = chunkLimit, .growth = growth});
}

/// Draws from a fixed-seed generator; mt19937's sequence is the same everywhere, and only its
/// raw output is used, so every platform builds the same files.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}

  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(engine_() % bound); }
  bool chance(std::uint32_t percent) { return below(100) < percent; }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(static_cast<std::uint32_t>(N))];
  }
  std::string spaces(std::uint32_t most) { return std::string(below(most + 1), ' '); }
  std::string upperName(std::uint32_t longest) {
    std::string name;
    const std::uint32_t length = 1 + below(longest);
    for (std::uint32_t i = 0; i < length; ++i) {
      name += static_cast<char>('A' + below(26));
    }
    return name;
  }
  /// Lower case, digits and punctuation that separates nothing: never a keyword or a verb.
  std::string plainText(std::uint32_t length) {
    static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789    ,;'()=-*.";
    std::string text;
    for (std::uint32_t i = 0; i < length; ++i) {
      text += kChars[below(static_cast<std::uint32_t>(kChars.size()))];
    }
    return text;
  }
  std::string anyBytes(std::uint32_t length) {
    std::string bytes;
    for (std::uint32_t i = 0; i < length; ++i) {
      bytes += static_cast<char>(below(256));
    }
    return bytes;
  }

 private:
  std::mt19937 engine_;
};

/// One COBOL-ish line, hostile bytes included, without its line end.
std::string hostileLine(Draw& draw) {
  switch (draw.below(14)) {
    case 0:
    case 1:
      return "      " + draw.spaces(8) + " " + std::string(draw.pick(kVerbs)) + " A TO B.";
    case 2:
      return "       " + draw.spaces(4) + std::string(draw.pick(kNonVerbs)) + ".";
    case 3: {
      constexpr std::array<std::string_view, 6> kHeaders = {
          "       PROCEDURE DIVISION.",  "       PROCEDURE DIVISION USING A B.",
          "       PROCEDURE. DIVISION.", "       procedure division.",
          "      DPROCEDURE DIVISION.",  "           PROCEDURE  DIVISION"};
      return std::string(draw.pick(kHeaders));
    }
    case 4: {
      constexpr std::array<std::string_view, 4> kForms = {"PROGRAM-ID. ", "PROGRAM-ID.  ",
                                                          "PROGRAM-ID ", "PROGRAM-ID."};
      return "       " + std::string(draw.pick(kForms)) + draw.upperName(12) + ".";
    }
    case 5:
      return "000100" + std::string(draw.chance(80) ? "*" : " ") + draw.plainText(draw.below(70));
    case 6: {
      std::string line = draw.spaces(80);
      if (draw.chance(50)) {
        line = "000100" + line.substr(0, line.size() / 2);
      }
      return line;
    }
    case 7:
      return std::string(draw.below(10), '\t') + std::string(draw.pick(kVerbs)) + "\tX" +
             std::string(draw.below(3), '\t');
    case 8:
      return draw.plainText(draw.below(20)) + std::string(1, '\0') + draw.anyBytes(1) +
             draw.plainText(draw.below(20));
    case 9:
      return draw.chance(20) ? "\x1A" + draw.plainText(5) : draw.plainText(3) + "\r" + "X";
    case 10:
      return "      " + draw.plainText(75 + draw.below(300));
    case 11:
      return draw.anyBytes(draw.below(100));
    case 12: {
      constexpr std::array<std::string_view, 5> kIndicators = {
          "      D    DISPLAY X.", "      /    MOVE ROUTINES", "      -    'CONT'.",
          "       MAIN-PROC SECTION.", "       EXIT SECTION."};
      return std::string(draw.pick(kIndicators));
    }
    default:
      return "           " + std::string(draw.pick(kVerbs)) + "." + draw.plainText(draw.below(90));
  }
}

std::string hostileFile(Draw& draw, std::uint32_t mostLines) {
  constexpr std::array<std::string_view, 7> kEnds = {"\n", "\n", "\n", "\r\n", "\r", "", "\r\r\n"};
  std::string file;
  const std::uint32_t lines = draw.below(mostLines + 1);
  for (std::uint32_t i = 0; i < lines; ++i) {
    file += hostileLine(draw);
    file += draw.pick(kEnds);
  }
  return file;
}

/// The relations between the counts of one file that no input can break.
void expectCountsAgree(const Measurement& m) {
  EXPECT_EQ(m.allLines, m.validLines + m.commentLines);
  EXPECT_LE(m.blankLines, m.commentLines);
  std::uint64_t verbSum = 0;
  for (const std::uint64_t count : m.verbCounts) {
    verbSum += count;
  }
  EXPECT_EQ(verbSum, m.statements);
  EXPECT_LE(m.procedureValidLines + m.procedureCommentLines, m.allLines);
  EXPECT_LE(m.procedureValidLines, m.validLines);
  EXPECT_LE(m.procedureCommentLines, m.commentLines);
  EXPECT_LE(m.statements, m.procedureValidLines);
  if (m.procedureDivision) {
    // The header line itself is a valid line before the division.
    EXPECT_LT(m.procedureValidLines + m.procedureCommentLines, m.allLines);
    EXPECT_LT(m.procedureValidLines, m.validLines);
  } else {
    EXPECT_EQ(m.procedureValidLines + m.procedureCommentLines + m.statements, 0U);
  }
  if (m.programIdLines == 0) {
    EXPECT_TRUE(m.firstProgramName.empty() && m.lastProgramName.empty());
  }
  EXPECT_LE(m.programIdLines, m.validLines);
  EXPECT_TRUE(m.readToEnd());
}

/// A reader buffer size and a limit on what one read of the system delivers (0: none).
struct ReadSetting {
  std::size_t bufferSize;
  std::size_t chunkLimit;
};

// Every buffer size with whole reads, every read size under a large buffer, and the two small
// ones together; the remaining pairings add time, not cases the reader treats differently.
constexpr std::array kReadSettings{
    ReadSetting{1, 0},    ReadSetting{7, 0},    ReadSetting{4096, 0}, ReadSetting{65536, 0},
    ReadSetting{4096, 1}, ReadSetting{4096, 3}, ReadSetting{7, 3}};

TEST(MeasureFileProperties, CountsAgreeAndNeverDependOnBuffersOrReadSizes) {
  Draw draw(20261221);
  for (std::size_t index = 0; index < kCases; ++index) {
    const std::string file = hostileFile(draw, 24);
    SCOPED_TRACE("case " + std::to_string(index) + ": " + visible(file));
    const Measurement reference = measure(file, textio::kDefaultBufferSize, 0);
    expectCountsAgree(reference);
    for (const ReadSetting& setting : kReadSettings) {
      // A byte per read costs the most time; every second file is enough for it.
      const bool bytePerRead = setting.bufferSize == 1 || setting.chunkLimit == 1;
      if (bytePerRead && index % 2 == 1) {
        continue;
      }
      const Measurement other = measure(file, setting.bufferSize, setting.chunkLimit);
      ASSERT_EQ(other, reference) << "buffer " << setting.bufferSize << ", reads of "
                                  << setting.chunkLimit << "\n  got      " << describe(other)
                                  << "\n  expected " << describe(reference);
    }
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
}

/// What a plain file (no tab, CR, NUL or 0x1A) must give, counted line by line independently
/// of the reader: a line of n > 0 characters is ceil(n / 80) records, an empty line one record,
/// and each record is classified by its own columns 7 to 72.
struct PlainModel {
  Measurement expected;
  bool inProcedure = false;

  void record(std::string_view text) {
    std::string columns(text);
    columns.resize(80, ' ');
    const bool blank = columns.find_first_not_of(' ', 6) >= 72;
    const bool comment = columns[6] == '*' || blank;
    ++expected.allLines;
    ++(comment ? expected.commentLines : expected.validLines);
    expected.blankLines += blank ? 1U : 0U;
    if (inProcedure) {
      ++(comment ? expected.procedureCommentLines : expected.procedureValidLines);
    }
  }

  void line(std::string_view text, bool ended) {
    if (text.empty()) {
      if (ended) {
        record("");
      }
      return;
    }
    for (std::size_t start = 0; start < text.size(); start += 80) {
      record(text.substr(start, 80));
    }
  }
};

TEST(MeasureFileProperties, PlainFilesGiveTheCountsOfTheirLines) {
  Draw draw(1999);
  for (std::size_t index = 0; index < kCases; ++index) {
    PlainModel model;
    std::string file;
    const std::uint32_t lines = draw.below(30);
    for (std::uint32_t i = 0; i < lines; ++i) {
      std::string text;
      bool header = false;
      std::optional<std::size_t> verb;
      std::optional<std::string> name;
      switch (draw.below(8)) {
        case 0:
          text = "       PROCEDURE DIVISION.";
          header = true;
          break;
        case 1:
          verb = draw.below(kVerbCount);
          text = "      " + draw.spaces(10) + " " + std::string(kVerbs[*verb]) + " X.";
          break;
        case 2:
          name = draw.upperName(11);
          text = "       PROGRAM-ID. " + *name + ".";
          break;
        case 3:
          text = "       " + std::string(draw.pick(kNonVerbs)) + " X.";
          break;
        default:
          text = draw.plainText(draw.chance(20) ? 81 + draw.below(250) : draw.below(81));
          break;
      }
      const bool last = i + 1 == lines;
      const bool ended = !last || draw.chance(70);
      file += text;
      if (ended) {
        file += draw.chance(30) ? "\r\n" : "\n";
      }
      model.line(text, ended);
      if (header) {
        model.inProcedure = true;
        model.expected.procedureDivision = true;
      }
      if (verb && model.inProcedure) {
        ++model.expected.statements;
        ++model.expected.verbCounts[*verb];
      }
      if (name) {
        const ProgramName taken(*name);
        if (model.expected.programIdLines++ == 0) {
          model.expected.firstProgramName = taken;
        }
        model.expected.lastProgramName = taken;
      }
    }
    SCOPED_TRACE("case " + std::to_string(index) + ": " + visible(file));
    Measurement measured = measure(file, 7, 0);
    expectCountsAgree(measured);
    ASSERT_EQ(measured, model.expected)
        << "\n  got      " << describe(measured) << "\n  expected " << describe(model.expected);
  }
}

TEST(MeasureFileProperties, FileThatGrowsWhileReadGivesTheOldOrTheNewCounts) {
  constexpr std::array<std::size_t, 3> kBufferSizes = {1, 7, 4096};
  constexpr std::array<std::size_t, 3> kChunkLimits = {1, 3, 0};
  Draw draw(65);
  for (std::size_t index = 0; index < kCases / 4; ++index) {
    const std::string before = hostileFile(draw, 12);
    const std::string added = hostileFile(draw, 12);
    const std::size_t bufferSize = draw.pick(kBufferSizes);
    const std::size_t chunkLimit = draw.pick(kChunkLimits);
    const std::size_t readSize = std::min(bufferSize, chunkLimit == 0 ? bufferSize : chunkLimit);
    const int afterRead =
        1 + static_cast<int>(draw.below(static_cast<std::uint32_t>(before.size() / readSize + 3)));
    SCOPED_TRACE("case " + std::to_string(index) + ": " + visible(before) + " + " + visible(added) +
                 " after read " + std::to_string(afterRead) + ", buffer " +
                 std::to_string(bufferSize) + ", reads of " + std::to_string(chunkLimit));
    const Measurement old = measure(before, bufferSize, chunkLimit);
    const Measurement grown = measure(before + added, bufferSize, chunkLimit);
    const Measurement growing =
        measure(before, bufferSize, chunkLimit, ReadPlan::Growth{afterRead, added});

    expectCountsAgree(growing);
    EXPECT_LE(old.allLines, growing.allLines);
    EXPECT_LE(growing.allLines, grown.allLines);
    // Read up to an end of file, the file is measured as it stood then: before the growth or
    // after it, never a mixture.
    ASSERT_TRUE(growing == old || growing == grown)
        << "\n  got   " << describe(growing) << "\n  old   " << describe(old) << "\n  grown "
        << describe(grown);
  }
}

}  // namespace
}  // namespace loctaly::analysis
