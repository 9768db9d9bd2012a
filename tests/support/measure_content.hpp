#pragma once

#include "analysis/line_search.hpp"
#include "analysis/measure_file.hpp"
#include "support/line_words.hpp"
#include "textio/text_record_file.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::testing {

/// Every line search a test holds to the same results (those this processor cannot run are
/// skipped by the tests).
inline constexpr std::array kEverySearch = {analysis::LineSearch::Best,
                                            analysis::LineSearch::Baseline,
                                            analysis::LineSearch::Avx2};

/// The code base's keywords and names, with directives, starting in each layout.
inline constexpr analysis::MeasureRules kFixedStart{analysis::KeywordCase::AnyCase,
                                                    analysis::ProgramNameRule::Declared,
                                                    analysis::SourceFormat::Fixed, true};
inline constexpr analysis::MeasureRules kFreeStart{analysis::KeywordCase::AnyCase,
                                                   analysis::ProgramNameRule::Declared,
                                                   analysis::SourceFormat::Free, true};

/// How a content is read: the reader's buffer, the most one read of the system delivers (0: no
/// limit), a read failure after that many bytes, and the content growing after a read.
struct ReadPlan {
  std::size_t bufferSize = textio::kDefaultBufferSize;
  std::size_t chunkLimit = 0;
  std::optional<std::size_t> failAfter = std::nullopt;
  struct Growth {
    int afterRead;
    std::string bytes;
  };
  std::optional<Growth> growth = std::nullopt;
};

/// `content` measured as a file on a fake system, read as `plan` says, with `search`. Fails the
/// test when the search cannot run here.
/// The rules are `rules`.
[[nodiscard]] analysis::Measurement measureContent(
    std::string_view content, const ReadPlan& plan = {},
    analysis::LineSearch search = analysis::LineSearch::Best,
    const analysis::MeasureRules& rules = {});

/// One copy statement as a sink received it.
struct FoundCopy {
  std::string name;
  std::string library;
  std::uint64_t line = 0;
  bool cut = false;

  friend bool operator==(const FoundCopy&, const FoundCopy&) = default;
};

/// A measurement and the copy statements its sink received, in order.
struct MeasuredCopies {
  analysis::Measurement measurement;
  std::vector<FoundCopy> copies;
};

/// `content` measured as `measureContent` does, with a sink that keeps every copy statement.
[[nodiscard]] MeasuredCopies measureContentCopies(
    std::string_view content, const ReadPlan& plan = {},
    analysis::LineSearch search = analysis::LineSearch::Best,
    const analysis::MeasureRules& rules = analysis::kCodeBaseRules);

/// For each copy statement of `content`, measured as `measureContentCopies` does, whether it
/// stood after the PROCEDURE DIVISION header.
[[nodiscard]] std::vector<bool> copiesAfterHeader(
    std::string_view content, const ReadPlan& plan = {},
    analysis::LineSearch search = analysis::LineSearch::Best,
    const analysis::MeasureRules& rules = analysis::kCodeBaseRules);

/// The copy statements of `copies` in one line, for failure messages.
[[nodiscard]] std::string describe(const std::vector<FoundCopy>& copies);

/// `content` measured by `measureByTheRules` with `rules`, read as `plan` says.
[[nodiscard]] analysis::Measurement measureContentByTheRules(
    std::string_view content, const ReadPlan& plan = {}, const analysis::MeasureRules& rules = {});

/// A file whose records are exactly `records`: each line as a report file stores a record, a
/// NUL before every byte below 0x20 and CR LF after it.
[[nodiscard]] std::string fileOfRecords(std::span<const SourceLine> records);

/// The fields of `m` in one line, for failure messages.
[[nodiscard]] std::string describe(const analysis::Measurement& m);

/// A gtest failure for each of the measurement and the copy statements where `measured` and
/// `expected` differ, both shown.
void expectSame(const MeasuredCopies& measured, const MeasuredCopies& expected);

/// `content` measured by `rules` with a copy sink through the byte-by-byte search, then checked
/// (a gtest failure each) to measure the same through every line search this processor runs,
/// with buffers of sizes that put a buffer end somewhere new (one byte included), and without
/// the sink. Returns the reference.
MeasuredCopies measureEverywhere(std::string_view content, const analysis::MeasureRules& rules);

}  // namespace loctaly::testing
