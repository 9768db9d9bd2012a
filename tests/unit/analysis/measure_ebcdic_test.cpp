// A program downloaded from a mainframe without conversion measures what the same program
// measures as ASCII, once its reads are decoded: in every form of records, through every line
// search and buffer size, copy statements and names included.
#include "analysis/line_search.hpp"
#include "analysis/measure_file.hpp"
#include "support/bytes.hpp"
#include "support/code_page_text.hpp"
#include "support/fake_system.hpp"
#include "support/measure_content.hpp"
#include "support/temp_dir.hpp"
#include "textio/code_page.hpp"
#include "textio/ebcdic_decoder.hpp"
#include "textio/encoding_recognition.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::analysis {
namespace {

using testing::describe;
using testing::FoundCopy;
using testing::measureContentCopies;
using testing::MeasuredCopies;
using textio::RecordForm;

/// `text` in EBCDIC as `form` holds its lines: LF-ended, NL-ended, or padded to 80 and joined.
std::string inForm(std::string_view text, RecordForm form) {
  std::string bytes;
  if (form == RecordForm::Fixed) {
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = std::min(text.find('\n', from), text.size());
      std::string line(text.substr(from, end - from));
      if (line.ends_with('\r')) {
        line.pop_back();
      }
      line.resize(textio::kDefaultFixedRecordLength, ' ');
      bytes += line;
      from = end + 1;
    }
    return testing::inCodePage(bytes);
  }
  bytes = testing::inCodePage(text);
  if (form == RecordForm::NewLine) {
    std::replace(bytes.begin(), bytes.end(), '\x25', '\x15');
  }
  return bytes;
}

class KeptCopies final : public CopySink {
 public:
  void copied(const CopyStatement& statement) override {
    found.push_back(
        FoundCopy{std::string(statement.name), std::string(statement.library), statement.line});
  }
  std::vector<FoundCopy> found;
};

/// `content` measured through a decoder for the form its opening shows, as the code base would
/// be measured: the opening recognised first, then decoded.
MeasuredCopies measureDecoded(std::string_view content, const MeasureRules& rules,
                              LineSearch search, std::size_t bufferSize) {
  testing::FakeSystem system;
  system.addFile("IN.CBL", std::string(content));
  textio::TextRecordFile file(system, bufferSize);
  file.name = "IN.CBL";
  EXPECT_TRUE(textio::openInput(file).isSuccess());
  const textio::RecognisedEncoding found = textio::recogniseEncoding(file.readBuffer());
  EXPECT_EQ(found.encoding, textio::SourceEncoding::Ebcdic);
  static const textio::CodePage kPage = *textio::lookUpCodePage("IBM037").page;
  textio::EbcdicDecoder decoder(kPage, found.records);
  file.readBuffer().decodeReads(decoder);
  KeptCopies copies;
  const std::optional<Measurement> m = measureFileWith(search, file, rules, &copies);
  EXPECT_TRUE(m.has_value());
  static_cast<void>(textio::closeFile(file));
  return MeasuredCopies{m.value_or(Measurement{}), copies.found};
}

std::string sample(std::string_view file) {
  return testing::readFileBytes(std::filesystem::path(LOCTALY_ANALYSIS_SAMPLES) / file);
}

constexpr std::array<std::string_view, 8> kSamples = {
    "fixed/PAYRUN01.CBL", "fixed/TAXLOOK.CBL",
    "fixed/CUSTUPD.CBL",  "fixed/EMPREC.CPY",
    "fixed/TABBED.CBL",   "detection/numbered_letters.cbl",
    "free/hello.cob",     "detection/mixed_directives.cbl"};

TEST(MeasureEbcdic, EveryFormMeasuresAsTheAsciiProgram) {
  for (const std::string_view file : kSamples) {
    SCOPED_TRACE(file);
    const std::string ascii = sample(file);
    ASSERT_FALSE(ascii.empty());
    // A tab widens its line past its 80 bytes, which only physical lines keep as one.
    const bool tabs = ascii.find('\t') != std::string::npos;
    for (const MeasureRules& rules : {kCompilerRules, kCodeBaseRules, kReportRules}) {
      const MeasuredCopies expected = measureContentCopies(ascii, {}, LineSearch::Best, rules);
      for (const RecordForm form : {RecordForm::NewLine, RecordForm::LineFeed, RecordForm::Fixed}) {
        if (form == RecordForm::Fixed && tabs && rules.lines == LineRule::Records) {
          continue;
        }
        SCOPED_TRACE("form " + std::to_string(static_cast<int>(form)));
        const std::string content = inForm(ascii, form);
        for (const LineSearch search : testing::kEverySearch) {
          if (!lineSearchAvailable(search)) {
            continue;
          }
          for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            const MeasuredCopies m = measureDecoded(content, rules, search, bufferSize);
            EXPECT_EQ(m.measurement, expected.measurement)
                << "search " << static_cast<int>(search) << ", buffer " << bufferSize
                << "\n  got      " << describe(m.measurement) << "\n  expected "
                << describe(expected.measurement);
            EXPECT_EQ(m.copies, expected.copies) << describe(m.copies);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace loctaly::analysis
