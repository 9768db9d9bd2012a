#include "textio/ebcdic_decoder.hpp"

#include "textio/byte_blocks.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace loctaly::textio {

namespace {

constexpr unsigned char kNewLine = 0x15;
constexpr unsigned char kLineFeed = 0x25;

// The bytes the record readers treat on their own, but TAB, which stays a tab; CR apart.
bool readerMark(char c) {
  return c == '\0' || c == '\n' || c == '\x1A';
}

}  // namespace

EbcdicDecoder::EbcdicDecoder(const CodePage& page, RecordForm form, std::size_t recordLength)
    : page_(page.table()),
      decoded_(page.table()),
      form_(form),
      recordLength_(std::max<std::size_t>(recordLength, 1)) {
  buildTables();
}

void EbcdicDecoder::setRecords(RecordForm form, std::size_t recordLength) {
  form_ = form;
  recordLength_ = std::max<std::size_t>(recordLength, 1);
  buildTables();
  restart();
}

void EbcdicDecoder::buildTables() {
  decoded_ = page_;
  for (std::size_t byte = 0; byte < marks_.size(); ++byte) {
    const char c = page_[byte];
    const bool cr = c == '\r' && form_ == RecordForm::Fixed;
    marks_[byte] = readerMark(c) || cr ? Mark::Escaped : Mark::Plain;
  }
  // The form's record end is an LF, whatever the page calls it (IBM037 makes NL U+0085).
  const auto ending = [this](unsigned char byte) {
    decoded_[byte] = '\n';
    marks_[byte] = Mark::Plain;
  };
  switch (form_) {
    case RecordForm::NewLine:
      ending(kNewLine);
      break;
    case RecordForm::LineFeed:
      ending(kLineFeed);
      break;
    case RecordForm::Fixed:
      break;
  }
  highestMarked_ = 0;
  for (std::size_t byte = 0; byte < marks_.size(); ++byte) {
    if (marks_[byte] != Mark::Plain) {
      highestMarked_ = static_cast<unsigned char>(byte);
    }
  }
}

void EbcdicDecoder::restart() {
  column_ = 0;
  escapedPending_ = false;
}

ReadDecoder::Step EbcdicDecoder::decode(const char* in, std::size_t count, char* out,
                                        std::size_t room) {
  const bool fixed = form_ == RecordForm::Fixed;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(in);
  std::size_t used = 0;
  std::size_t made = 0;
  if (escapedPending_) {
    out[made++] = pending_;
    escapedPending_ = false;
  }
  while (used < count && made < room) {
    if (fixed && column_ == recordLength_) {
      out[made++] = '\n';
      column_ = 0;
      continue;
    }
    // A run of plain bytes, bounded by the input, the room and the fixed record.
    std::size_t run = std::min(count - used, room - made);
    if (fixed) {
      run = std::min(run, recordLength_ - column_);
    }
    std::size_t taken = 0;
    // Sixteen bytes at a time: the bytes that may need an escape, those at or below the
    // highest that does, are found together and looked at alone (in EBCDIC they are control
    // codes, which text seldom holds but for its line ends); a block without a marked byte
    // goes through the table. A block with one is decoded below, byte by byte.
    while (taken + kBlockSize <= run) {
      const unsigned char* const from = bytes + used + taken;
      bool marked = false;
      for (std::uint32_t candidates = bytesUpTo(in + used + taken, highestMarked_);
           candidates != 0 && !marked; candidates &= candidates - 1) {
        marked = marks_[from[std::countr_zero(candidates)]] != Mark::Plain;
      }
      if (marked) {
        break;
      }
      char* const to = out + made + taken;
      for (std::size_t k = 0; k < kBlockSize; ++k) {
        to[k] = decoded_[from[k]];
      }
      taken += kBlockSize;
    }
    for (; taken < run; ++taken) {
      const unsigned char byte = bytes[used + taken];
      if (marks_[byte] != Mark::Plain) {
        break;
      }
      out[made + taken] = decoded_[byte];
    }
    used += taken;
    made += taken;
    column_ += taken;
    if (taken == run) {
      continue;
    }
    // A byte to escape: its NUL now, the byte itself now or on the next call.
    const char byte = page_[bytes[used++]];
    ++column_;
    out[made++] = '\0';
    if (made < room) {
      out[made++] = byte;
    } else {
      pending_ = byte;
      escapedPending_ = true;
    }
  }
  return Step{used, made};
}

}  // namespace loctaly::textio
