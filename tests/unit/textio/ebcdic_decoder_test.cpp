// EBCDIC sources decoded for the record readers: code pages from iconv, the three forms of
// records, bytes that must stay characters of their line, and the read buffer that decodes as
// it reads, through every buffer and read size. The samples are ASCII text converted by iconv,
// as `iconv -f ISO-8859-1 -t IBM037` converts a file.
#include "textio/ebcdic_decoder.hpp"

#include "support/bytes.hpp"
#include "support/code_page_text.hpp"
#include "support/fake_system.hpp"
#include "textio/code_page.hpp"
#include "textio/encoding_recognition.hpp"
#include "textio/read_buffer.hpp"
#include "textio/record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::textio {
namespace {

using namespace std::literals;
using testing::Call;
using testing::FakeSystem;
using testing::Fault;
using testing::visible;

/// The lines of `text` as `form` holds them in EBCDIC: LF-ended as converted, NL-ended, or
/// padded with spaces to `length` and joined without ends.
std::string inForm(std::string_view text, RecordForm form, std::size_t length = 80,
                   const char* page = "IBM037") {
  switch (form) {
    case RecordForm::LineFeed:
      return testing::inCodePage(text, page);
    case RecordForm::NewLine: {
      std::string bytes = testing::inCodePage(text, page);
      std::replace(bytes.begin(), bytes.end(), '\x25', '\x15');
      return bytes;
    }
    case RecordForm::Fixed:
      break;
  }
  std::string blocked;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string line(text.substr(from, end - from));
    line.resize(length, ' ');
    blocked += line;
    from = end + 1;
  }
  return testing::inCodePage(blocked, page);
}

const CodePage& ibm037() {
  static const CodePage page = *lookUpCodePage("IBM037").page;
  return page;
}

constexpr std::string_view kProgram =
    "000100 IDENTIFICATION DIVISION.                                         SAMPLE01\n"
    "000200 PROGRAM-ID. SAMPLE01.\n"
    "000300* A COMMENT, WITH 'QUOTES' AND \"MORE\" (AND BRACKETS) - 50% & <MORE>.\n"
    "000400 PROCEDURE DIVISION.\n"
    "000500     MOVE 1 TO WS-A; ADD 2 TO WS-B, GIVING WS-C.\n"
    "000600     DISPLAY 'lower case too: abcxyz 0123456789 = + / ? : _'.\n"
    "\n"
    "000800     GOBACK.\n";

/// Every record `file` gives, each trimmed, until the first that delivers none, whose status
/// ends the list.
std::vector<std::string> recordsOf(TextRecordFile& file) {
  std::vector<std::string> records;
  Record record;
  for (;;) {
    const FileStatus status = readRecord(file, record);
    if (status != FileStatus::success() && status != FileStatus::escapeAtEnd()) {
      records.push_back("[" + std::string(status.text()) + "]");
      return records;
    }
    records.push_back(visible(record.trimmedRight()));
  }
}

/// The records of `content` read on a fake system through a buffer of `bufferSize` and reads
/// of at most `chunkLimit` bytes, decoded by `decoder` when given; with `failAfter`, reads fail
/// after that many bytes.
std::vector<std::string> readThrough(std::string_view content, EbcdicDecoder* decoder,
                                     std::size_t bufferSize = kDefaultBufferSize,
                                     std::size_t chunkLimit = 0,
                                     std::optional<std::size_t> failAfter = std::nullopt) {
  FakeSystem system;
  system.addFile("IN.CBL", std::string(content));
  system.setReadChunkLimit(chunkLimit);
  if (failAfter) {
    system.plan(Fault{Call::Read, EIO, "IN.CBL", 1, failAfter});
  }
  TextRecordFile file(system, bufferSize);
  file.name = "IN.CBL";
  EXPECT_EQ(openInput(file), FileStatus::success());
  if (decoder != nullptr) {
    file.readBuffer().decodeReads(*decoder);
  }
  std::vector<std::string> records = recordsOf(file);
  static_cast<void>(closeFile(file));
  return records;
}

TEST(LookUpCodePage, TablesFromIconv) {
  const CodePage& page = ibm037();
  EXPECT_EQ(page.decoded(0x40), ' ');
  EXPECT_EQ(page.decoded(0xC1), 'A');
  EXPECT_EQ(page.decoded(0xE9), 'Z');
  EXPECT_EQ(page.decoded(0x81), 'a');
  EXPECT_EQ(page.decoded(0xF9), '9');
  EXPECT_EQ(page.decoded(0x4B), '.');
  EXPECT_EQ(page.decoded(0x7D), '\'');
  EXPECT_EQ(page.decoded(0x7F), '"');
  EXPECT_EQ(page.decoded(0x5B), '$');
  EXPECT_EQ(page.decoded(0x25), '\n');
  EXPECT_EQ(page.decoded(0x15), '\x85');
  // IBM037 holds every ISO-8859-1 character once.
  const std::set<char> distinct(page.table().begin(), page.table().end());
  EXPECT_EQ(distinct.size(), 256U);

  const std::optional<CodePage> euro = lookUpCodePage("IBM1140").page;
  ASSERT_TRUE(euro.has_value());
  EXPECT_EQ(euro->decoded(0x9F), kUnmappedByte);
  EXPECT_EQ(euro->decoded(0xC1), 'A');
  const std::optional<CodePage> open = lookUpCodePage("IBM1047").page;
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->decoded(0xAD), '[');
  EXPECT_EQ(page.decoded(0xBA), '[');
  const std::optional<CodePage> german = lookUpCodePage("IBM273").page;
  ASSERT_TRUE(german.has_value());
  EXPECT_EQ(german->decoded(0x4A), '\xC4');  // A with diaeresis
}

TEST(LookUpCodePage, RefusesWhatIsNoSingleByteEbcdicPage) {
  EXPECT_EQ(lookUpCodePage("NO-SUCH-CODE-PAGE").problem, CodePageProblem::Unknown);
  EXPECT_FALSE(lookUpCodePage("NO-SUCH-CODE-PAGE").page.has_value());
  for (const std::string_view name : {"UTF-8"sv, "ISO-8859-1"sv, "IBM930"sv}) {
    SCOPED_TRACE(name);
    const CodePageLookup lookup = lookUpCodePage(name);
    EXPECT_EQ(lookup.problem, CodePageProblem::NotEbcdic);
    EXPECT_FALSE(lookup.page.has_value());
  }
  EXPECT_EQ(lookUpCodePage("IBM037").problem, CodePageProblem::None);
}

/// What reading `kProgram` as ASCII gives, with its lines padded to `length` when fixed.
std::vector<std::string> asciiRecords(std::string_view text) {
  return readThrough(text, nullptr);
}

TEST(EbcdicDecoder, DecodesEveryFormOfRecords) {
  std::string blockedAscii;
  for (std::size_t from = 0; from < kProgram.size();) {
    const std::size_t end = kProgram.find('\n', from);
    std::string line(kProgram.substr(from, end - from));
    line.resize(80, ' ');
    blockedAscii += line + "\n";
    from = end + 1;
  }
  struct Form {
    RecordForm form;
    std::vector<std::string> expected;
  };
  for (const Form& form : {Form{RecordForm::LineFeed, asciiRecords(kProgram)},
                           Form{RecordForm::NewLine, asciiRecords(kProgram)},
                           Form{RecordForm::Fixed, asciiRecords(blockedAscii)}}) {
    SCOPED_TRACE(static_cast<int>(form.form));
    const std::string content = inForm(kProgram, form.form);
    EbcdicDecoder decoder(ibm037(), form.form);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                         std::size_t{81}, std::size_t{4096}, std::size_t{65536}}) {
      for (const std::size_t chunkLimit : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", reads of " +
                     std::to_string(chunkLimit));
        EXPECT_EQ(readThrough(content, &decoder, bufferSize, chunkLimit), form.expected);
      }
    }
  }
}

struct EscapeRow {
  std::string_view name;
  std::string content;  // EBCDIC
  RecordForm form;
  std::vector<std::string> records;  // as `visible` shows them
};

// Bytes that decode to what the readers treat on their own stay one character of their line,
// in their column.
TEST(EbcdicDecoder, KeepsEveryByteACharacterOfItsLine) {
  const std::vector<EscapeRow> rows = {
      {"a NUL is a NUL", "\xC1\x00\xC2\x15"s, RecordForm::NewLine, {"A\\x00B", "[10]"}},
      {"SUB is no end of the data",
       "\xC1\x3F\xC2\x15\xC3\x15"s,
       RecordForm::NewLine,
       {"A\\x1AB", "C", "[10]"}},
      {"an LF in an NL file is no line end",
       "\xC1\x25\xC2\x15"s,
       RecordForm::NewLine,
       {"A\\x0AB", "[10]"}},
      {"an NL in an LF file is a character",
       "\xC1\x15\xC2\x25"s,
       RecordForm::LineFeed,
       {"A\\x85B", "[10]"}},
      {"CR LF ends a line of an LF file",
       "\xC1\x0D\x25\xC2\x0D\x25"s,
       RecordForm::LineFeed,
       {"A", "B", "[10]"}},
      {"a CR in an NL file is dropped, as in ASCII",
       "\xC1\x0D\xC2\x0D\x15"s,
       RecordForm::NewLine,
       {"AB", "[10]"}},
      {"a tab is a tab", "\x05\xC1\x15"s, RecordForm::NewLine, {"        A", "[10]"}},
      {"fixed records keep every control byte in its column",
       "\xC1\x00\x25\x0D\x3F\x15\x05\xC2\xC3\xC4"s,
       RecordForm::Fixed,
       {"A\\x00\\x0A\\x0D\\x1A\\x85", "        BCD", "[10]"}},
  };
  for (const EscapeRow& row : rows) {
    SCOPED_TRACE(row.name);
    EbcdicDecoder decoder(ibm037(), row.form, 6);
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      EXPECT_EQ(readThrough(row.content, &decoder, bufferSize), row.records);
    }
  }
}

TEST(EbcdicDecoder, FixedRecordsOfAnyLength) {
  const std::string content = inForm("ABC\nDEF\nGH\n", RecordForm::Fixed, 5);
  EXPECT_EQ(content.size(), 15U);
  EbcdicDecoder decoder(ibm037(), RecordForm::Fixed, 80);
  decoder.setRecords(RecordForm::Fixed, 5);
  EXPECT_EQ(readThrough(content, &decoder), (std::vector<std::string>{"ABC", "DEF", "GH", "[10]"}));
  // A last record cut short is a record.
  EXPECT_EQ(readThrough(content.substr(0, 12), &decoder),
            (std::vector<std::string>{"ABC", "DEF", "GH", "[10]"}));
  decoder.setRecords(RecordForm::NewLine);
  EXPECT_EQ(readThrough(inForm("ABC\nDEF\n", RecordForm::NewLine), &decoder),
            (std::vector<std::string>{"ABC", "DEF", "[10]"}));
}

// Every byte comes out as its code page says, whichever way a run of bytes is decoded (the
// processor's widest blocks, blocks of sixteen, one at a time): random text with a control
// byte here and there, in records of lengths around the blocks' sizes, against the table.
TEST(EbcdicDecoder, DecodesEveryByteAsItsPageSays) {
  std::mt19937 random(2027);
  const std::array<char, 256>& table = ibm037().table();
  const auto escaped = [](char c, bool fixed) {
    return c == '\0' || c == '\n' || c == '\x1A' || (fixed && c == '\r');
  };
  for (const RecordForm form : {RecordForm::Fixed, RecordForm::NewLine}) {
    for (const std::size_t length :
         {std::size_t{31}, std::size_t{32}, std::size_t{33}, std::size_t{48}, std::size_t{80},
          std::size_t{112}, std::size_t{133}}) {
      const bool fixed = form == RecordForm::Fixed;
      SCOPED_TRACE((fixed ? "fixed " : "NL ") + std::to_string(length));
      std::string in;
      for (std::size_t i = 0; i < 40 * length; ++i) {
        // Stretches of bytes with bit 6 set (upper-case text, digits, punctuation) and of any
        // text byte, a control byte here and there in both.
        const std::size_t draw = random() % 400;
        const bool bit6 = (i / 64) % 2 == 0;
        in += static_cast<char>(draw >= 390 ? random() % 256
                                : bit6      ? 0x40 | (draw & 0xBF)
                                            : 0x40 + draw % 0xC0);
      }
      std::string expected;
      for (std::size_t i = 0; i < in.size(); ++i) {
        const auto byte = static_cast<unsigned char>(in[i]);
        if (fixed && i > 0 && i % length == 0) {
          expected += '\n';
        }
        const char c = !fixed && byte == 0x15 ? '\n' : table[byte];
        if (escaped(c, fixed) && (fixed || byte != 0x15)) {
          expected += '\0';
        }
        expected += c;
      }
      EbcdicDecoder decoder(ibm037(), form, length);
      std::string out(2 * in.size() + 2 * in.size() / length + 16, '\0');
      std::size_t used = 0;
      std::size_t made = 0;
      while (used < in.size()) {
        // Rooms of every size, so that records and blocks are cut anywhere.
        const std::size_t room = std::min(out.size() - made, std::size_t{1 + random() % 300});
        const ReadDecoder::Step step =
            decoder.decode(in.data() + used, in.size() - used, out.data() + made, room);
        ASSERT_TRUE(step.used > 0 || step.made > 0);
        used += step.used;
        made += step.made;
      }
      out.resize(made);
      EXPECT_EQ(visible(out), visible(expected));
    }
  }
}

// Called directly, every call makes progress, whatever its room: an escape split over two
// calls, a record end put between records.
TEST(EbcdicDecoder, MakesProgressInAnyRoom) {
  EbcdicDecoder decoder(ibm037(), RecordForm::Fixed, 2);
  const std::string in = "\xC1\x00\xC2\xC3"s;
  std::string out;
  std::size_t used = 0;
  for (int guard = 0; guard < 100; ++guard) {
    char byte = 0;
    const ReadDecoder::Step step = decoder.decode(in.data() + used, in.size() - used, &byte, 1);
    ASSERT_TRUE(step.used > 0 || step.made > 0 || used == in.size());
    if (step.made == 0 && used == in.size()) {
      break;
    }
    used += step.used;
    out.append(&byte, step.made);
  }
  EXPECT_EQ(visible(out), "A\\x00\\x00\\x0ABC");
}

// A failed read ends the records as it does for ASCII; the bytes before it are still decoded.
TEST(EbcdicDecoder, ReadFailureEndsTheRecords) {
  const std::string content = inForm("AAAA\nBBBB\nCCCC\n", RecordForm::NewLine);
  EbcdicDecoder decoder(ibm037(), RecordForm::NewLine);
  for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE(bufferSize);
    const std::vector<std::string> records = readThrough(content, &decoder, bufferSize, 0, 7);
    EXPECT_EQ(records.front(), "AAAA");
    EXPECT_EQ(records.back(), "[9\x18]");
  }
}

class RecordingObserver final : public ReadObserver {
 public:
  void observe(const char* bytes, std::size_t count) override { seen.append(bytes, count); }
  std::string seen;
};

// The file's own bytes are what an observer sees and what the count of bytes read counts,
// decoded or not, skipped or not, each read at its offset within 64 bytes of memory; the next
// file is read as it is.
TEST(ReadBuffer, DecodesWhatItReadsAndObservesTheFileItself) {
  std::string text;
  for (int line = 0; line < 400; ++line) {
    text += "LINE " + std::to_string(line) + "\n";
  }
  const std::string content = inForm(text, RecordForm::NewLine);
  FakeSystem system;
  system.addFile("EBCDIC", content);
  system.addFile("ASCII", "PLAIN\n");
  for (const std::size_t taken : {std::size_t{0}, std::size_t{10}, std::size_t{400}}) {
    SCOPED_TRACE(taken);
    RecordingObserver observer;
    TextRecordFile file(system, 64);
    file.readBuffer().observeReads(&observer);
    file.name = "EBCDIC";
    ASSERT_EQ(openInput(file), FileStatus::success());
    EXPECT_EQ(recogniseEncoding(file.readBuffer()),
              (RecognisedEncoding{SourceEncoding::Ebcdic, RecordForm::NewLine}));
    EbcdicDecoder decoder(ibm037(), RecordForm::NewLine);
    file.readBuffer().decodeReads(decoder);
    Record record;
    for (std::size_t n = 0; n < taken; ++n) {
      ASSERT_EQ(readRecord(file, record), FileStatus::success());
      ASSERT_EQ(record.trimmedRight(), "LINE " + std::to_string(n));
    }
    EXPECT_TRUE(file.readBuffer().skipToEnd());
    EXPECT_EQ(observer.seen, content);
    EXPECT_EQ(file.readBuffer().bytesRead(), content.size());
    static_cast<void>(closeFile(file));

    // The file's bytes land at their offset within 64 bytes of memory, decoded or not.
    for (const FakeSystem::ReadPlace& place : system.readPlaces()) {
      EXPECT_EQ((place.address - place.offset) % 64, 0U) << "offset " << place.offset;
    }

    file.name = "ASCII";
    ASSERT_EQ(openInput(file), FileStatus::success());
    ASSERT_EQ(readRecord(file, record), FileStatus::success());
    EXPECT_EQ(record.trimmedRight(), "PLAIN");
    static_cast<void>(closeFile(file));
  }
}

}  // namespace
}  // namespace loctaly::textio
