/*
 * Runs the measuring code on content held in memory and turns the results into values that tests
 * can compare and print. The measuring functions share onFakeFile, which builds a fake system,
 * opens the content on it, applies the read plan and hands the open file to a callback. The
 * callback picks either a line search or the reference measure, with or without a sink for copy
 * statements. measureEverywhere builds on these to check that the searches and buffer sizes agree.
 */
#include "support/measure_content.hpp"

#include "analysis/verb_table.hpp"
#include "support/bytes.hpp"
#include "support/fake_system.hpp"
#include "support/reference_measure.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace loctaly::testing {

namespace {

// The file, its planned fault, its growth and the opened source must all use this same name to
// meet.
constexpr std::string_view kPath = "SRC.CBL";

/// Runs `measure` on `content` as a file opened on a fake system set up by `plan`.
template <typename Measure>
analysis::Measurement onFakeFile(std::string_view content, const ReadPlan& plan,
                                 Measure&& measure) {
  // Declared before the source that uses it, so it is destroyed after it.
  FakeSystem system;
  system.addFile(std::string(kPath), std::string(content));
  system.setReadChunkLimit(plan.chunkLimit);
  if (plan.failAfter) {
    system.plan(Fault{Call::Read, EIO, std::string(kPath), 1, plan.failAfter});
  }
  if (plan.growth) {
    system.appendAfterRead(std::string(kPath), plan.growth->afterRead, plan.growth->bytes);
  }
  textio::TextRecordFile source(system, plan.bufferSize);
  source.name = std::string(kPath);
  // A failed open marks the test as failed but does not stop here: this function returns a value,
  // which the ASSERT macros do not allow.
  EXPECT_TRUE(textio::openInput(source).isSuccess());
  const analysis::Measurement measured = measure(source);
  static_cast<void>(textio::closeFile(source));
  return measured;
}

}  // namespace

analysis::Measurement measureContent(std::string_view content, const ReadPlan& plan,
                                     analysis::LineSearch search,
                                     const analysis::MeasureRules& rules) {
  return onFakeFile(content, plan, [search, &rules](textio::TextRecordFile& source) {
    std::optional<analysis::Measurement> measured =
        analysis::measureFileWith(search, source, rules);
    // Without a measurement the test fails, yet a default one is returned, so that the caller
    // never reads an empty optional.
    EXPECT_TRUE(measured.has_value()) << "line search " << static_cast<int>(search);
    return measured.value_or(analysis::Measurement{});
  });
}

namespace {

// Makes its own strings of the name and library, so the list stays valid after the statement and
// the file are gone.
class KeptCopies : public analysis::CopySink {
 public:
  void copied(const analysis::CopyStatement& statement) override {
    found.push_back(
        FoundCopy{std::string(statement.name), std::string(statement.library), statement.line,
                  statement.cut});
  }
  std::vector<FoundCopy> found;
};

}  // namespace

MeasuredCopies measureContentCopies(std::string_view content, const ReadPlan& plan,
                                    analysis::LineSearch search,
                                    const analysis::MeasureRules& rules) {
  // Lives outside the callback, because the source is already closed when the list is read.
  KeptCopies copies;
  const analysis::Measurement measured =
      onFakeFile(content, plan, [search, &rules, &copies](textio::TextRecordFile& source) {
        std::optional<analysis::Measurement> m =
            analysis::measureFileWith(search, source, rules, &copies);
        EXPECT_TRUE(m.has_value()) << "line search " << static_cast<int>(search);
        return m.value_or(analysis::Measurement{});
      });
  return MeasuredCopies{measured, copies.found};
}

// Gives one flag for each reported copy statement, in the order of the reports, and drops the
// measurement itself.
std::vector<bool> copiesAfterHeader(std::string_view content, const ReadPlan& plan,
                                    analysis::LineSearch search,
                                    const analysis::MeasureRules& rules) {
  class AfterHeader final : public analysis::CopySink {
   public:
    void copied(const analysis::CopyStatement& statement) override {
      found.push_back(statement.procedure);
    }
    std::vector<bool> found;
  };
  AfterHeader copies;
  static_cast<void>(
      onFakeFile(content, plan, [search, &rules, &copies](textio::TextRecordFile& source) {
        std::optional<analysis::Measurement> m =
            analysis::measureFileWith(search, source, rules, &copies);
        EXPECT_TRUE(m.has_value()) << "line search " << static_cast<int>(search);
        return m.value_or(analysis::Measurement{});
      }));
  return copies.found;
}

std::string describe(const std::vector<FoundCopy>& copies) {
  std::string text;
  for (const FoundCopy& copy : copies) {
    text += "[" + visible(copy.name) +
            (copy.library.empty() ? "" : " of " + visible(copy.library)) + " @" +
            std::to_string(copy.line) + (copy.cut ? " cut" : "") + "]";
  }
  return text.empty() ? "(none)" : text;
}

// Uses the same fake file and read plan as measureContent, so a difference between the two results
// comes from the measuring and not from the input.
analysis::Measurement measureContentByTheRules(std::string_view content, const ReadPlan& plan,
                                               const analysis::MeasureRules& rules) {
  return onFakeFile(content, plan, [&rules](textio::TextRecordFile& source) {
    return measureByTheRules(source, rules);
  });
}

// Writes each record without its trailing fill and ends it with CR LF. A byte below 0x20 gets a
// NUL in front: the bytes 41 0A become 41 00 0A, which tells a line feed inside a record from one
// that ends it.
std::string fileOfRecords(std::span<const SourceLine> records) {
  std::string file;
  for (const SourceLine& record : records) {
    for (const char c : record.trimmedRight()) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would get
      // a NUL too.
      if (static_cast<unsigned char>(c) < 0x20) {
        file += '\0';
      }
      file += c;
    }
    file += "\r\n";
  }
  return file;
}

std::string describe(const analysis::Measurement& m) {
  std::string text =
      "all=" + std::to_string(m.allLines) + " valid=" + std::to_string(m.validLines) +
      " comment=" + std::to_string(m.commentLines) + " blank=" + std::to_string(m.blankLines) +
      " statements=" + std::to_string(m.statements) +
      " procValid=" + std::to_string(m.procedureValidLines) +
      " procComment=" + std::to_string(m.procedureCommentLines) +
      " proc=" + (m.procedureDivision ? "on" : "off") + " ids=" + std::to_string(m.programIdLines) +
      " first=[" + visible(m.firstProgramName.view()) + "] last=[" +
      visible(m.lastProgramName.view()) + "] declared=[" + visible(m.programName.view()) +
      "] ending=" + visible(m.ending.text()) + " errno=" + std::to_string(m.readError) +
      " format=" + std::to_string(static_cast<int>(m.format));
  // Verbs with a count of zero are left out to keep failure messages short.
  for (std::size_t i = 0; i < analysis::kVerbCount; ++i) {
    if (m.verbCounts[i] != 0) {
      text += " " + std::string(analysis::kVerbNames[i]) + "=" + std::to_string(m.verbCounts[i]);
    }
  }
  return text;
}

// Compares the two parts separately, so a failure prints only the part that differs, and both if
// both do.
void expectSame(const MeasuredCopies& measured, const MeasuredCopies& expected) {
  EXPECT_EQ(measured.measurement, expected.measurement)
      << "\n  got      " << describe(measured.measurement) << "\n  expected "
      << describe(expected.measurement);
  EXPECT_EQ(measured.copies, expected.copies) << "\n  got      " << describe(measured.copies)
                                              << "\n  expected " << describe(expected.copies);
}

// Takes one run with the baseline search and the default read plan as the reference, then expects
// the same from each available search at six buffer sizes. Agreement alone does not show that the
// numbers are right, so the reference is returned for the caller to check.
MeasuredCopies measureEverywhere(std::string_view content, const analysis::MeasureRules& rules) {
  const MeasuredCopies reference =
      measureContentCopies(content, {}, analysis::LineSearch::Baseline, rules);
  for (const analysis::LineSearch search : kEverySearch) {
    if (!analysis::lineSearchAvailable(search)) {
      continue;
    }
    // Small sizes make lines and words fall across buffer edges: at 7 bytes, an 80-character line
    // spans at least 12 buffers.
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                         std::size_t{81}, std::size_t{300}, std::size_t{4096}}) {
      SCOPED_TRACE("search " + std::to_string(static_cast<int>(search)) + ", buffer " +
                   std::to_string(bufferSize));
      expectSame(measureContentCopies(content, ReadPlan{.bufferSize = bufferSize}, search, rules),
                 reference);
    }
  }
  // Runs once more with no sink, since collecting copy statements must not change the measurement.
  const analysis::Measurement withoutSink =
      measureContent(content, {}, analysis::LineSearch::Best, rules);
  EXPECT_EQ(withoutSink, reference.measurement) << describe(withoutSink);
  return reference;
}

}  // namespace loctaly::testing
