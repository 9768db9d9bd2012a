#include "textio/ebcdic_decoder.hpp"

#include "textio/byte_blocks.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace loctaly::textio {

namespace {

constexpr unsigned char kNewLine = 0x15;
constexpr unsigned char kLineFeed = 0x25;

// The bytes the record readers treat on their own, but TAB, which stays a tab; CR apart.
bool readerMark(char c) {
  return c == '\0' || c == '\n' || c == '\x1A';
}

/// Decodes the `size` bytes from `from` on through `table` in 32-byte blocks, up to the first
/// block that holds a byte at or below `highest`; returns the bytes decoded: all of them when
/// none is, and at least 32, the last block then overlapping the one before it. Each byte is
/// looked up by its low four bits in each of the table's sixteen rows, and the row of its high
/// four bits is chosen by four rounds of blends, one bit at a time: 36 operations a block,
/// where a byte at a time takes three instructions per byte. Only for a processor that runs
/// AVX2.
#if defined(__SSE2__)
// Row `index` of a 256-byte table, its 16 bytes in both halves.
[[gnu::target("avx2")]] inline __m256i tableRow(const char* table, std::size_t index) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + index * kBlockSize)));
}

// A block's low four bits, and each of its bits 4 to 7 moved to bit 7 of its byte.
struct RowChoice {
  __m256i low;
  __m256i bit4;
  __m256i bit5;
  __m256i bit6;
  __m256i bit7;
};

// Each byte through the row its bits 4 and 5 choose, of the four from `first` on.
[[gnu::target("avx2")]] inline __m256i fourRows(const char* table, std::size_t first,
                                                const RowChoice& choice) {
  const __m256i low01 =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(tableRow(table, first), choice.low),
                         _mm256_shuffle_epi8(tableRow(table, first + 1), choice.low), choice.bit4);
  const __m256i low23 =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(tableRow(table, first + 2), choice.low),
                         _mm256_shuffle_epi8(tableRow(table, first + 3), choice.low), choice.bit4);
  return _mm256_blendv_epi8(low01, low23, choice.bit5);
}

[[gnu::target("avx2")]] inline __m256i eightRows(const char* table, std::size_t first,
                                                 const RowChoice& choice) {
  return _mm256_blendv_epi8(fourRows(table, first, choice), fourRows(table, first + 4, choice),
                            choice.bit6);
}

// Whether one of `bytes` is at or below `highest`: a byte that may need an escape.
[[gnu::target("avx2")]] inline bool holdsMarkAvx2(__m256i bytes, __m256i highest) {
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest), bytes)) != 0;
}

// `bytes` through `table`.
[[gnu::target("avx2")]] inline __m256i lookUpAvx2(__m256i bytes, const char* table) {
  const __m256i low = _mm256_and_si256(bytes, _mm256_set1_epi8(0x0F));
  // Each round halves the rows by one bit of the high four, that bit moved to bit 7, which is
  // what a blend reads; the rows are taken depth first, so that few are held at once.
  const RowChoice choice{low, _mm256_slli_epi16(bytes, 3), _mm256_slli_epi16(bytes, 2),
                         _mm256_slli_epi16(bytes, 1), bytes};
  // Upper-case text, digits, spaces and punctuation all have bit 6 set (rows 4 to 7 and 12 to
  // 15): a block of them alone needs half the rows.
  if (_mm256_movemask_epi8(choice.bit6) == -1) {
    return _mm256_blendv_epi8(fourRows(table, 4, choice), fourRows(table, 12, choice), choice.bit7);
  }
  return _mm256_blendv_epi8(eightRows(table, 0, choice), eightRows(table, 8, choice), choice.bit7);
}

// The 32 bytes at `from` through `table`, or false when one of them is at or below `highest`.
[[gnu::target("avx2")]] inline bool decodeBlockAvx2(const unsigned char* from, char* to,
                                                    const char* table, __m256i highest) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  if (holdsMarkAvx2(bytes, highest)) {
    return false;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), lookUpAvx2(bytes, table));
  return true;
}

// The same, its first 16 bytes decoded to `to` and its last 16 to `rest`.
[[gnu::target("avx2")]] inline bool decodeSplitBlockAvx2(const unsigned char* from, char* to,
                                                         char* rest, const char* table,
                                                         __m256i highest) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  if (holdsMarkAvx2(bytes, highest)) {
    return false;
  }
  const __m256i decoded = lookUpAvx2(bytes, table);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(decoded));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), _mm256_extracti128_si256(decoded, 1));
  return true;
}

LOCTALY_COMPILED_FOR_AVX2 std::size_t decodeBlocksAvx2(const unsigned char* from, std::size_t size,
                                                       char* to, const char* table,
                                                       unsigned char highest) {
  constexpr std::size_t kWide = 2 * kBlockSize;
  const __m256i top = _mm256_set1_epi8(static_cast<char>(highest));
  std::size_t done = 0;
  for (; done + kWide <= size; done += kWide) {
    if (!decodeBlockAvx2(from + done, to + done, table, top)) {
      return done;
    }
  }
  // The rest as the last 32 bytes, which decode to what the block before made of its own.
  if (done < size && size >= kWide &&
      decodeBlockAvx2(from + size - kWide, to + size - kWide, table, top)) {
    return size;
  }
  return done;
}

/// What decodeRecordsAvx2 did: the bytes it took and made, and whether it decoded a record.
struct RecordsDecoded {
  std::size_t used = 0;
  std::size_t made = 0;
};

/// Decodes whole fixed records of `length` bytes (32 at least) from `from`, of the `count`
/// there, into `to`, which has `room` bytes, each record after an LF when `ended` (the record
/// before has ended) and every later one after an LF; stops before the first record that does
/// not fit whole, or that holds a byte at or below `highest`. So a run of plain records costs
/// one call, where the record's bytes and its end would each take a step of their own.
LOCTALY_COMPILED_FOR_AVX2 RecordsDecoded decodeRecordsAvx2(const unsigned char* from,
                                                           std::size_t count, char* to,
                                                           std::size_t room, std::size_t length,
                                                           bool ended, const char* table,
                                                           unsigned char highest) {
  RecordsDecoded done;
  // Records 16 bytes past a multiple of 32 go two at a time: the block that holds the end of the
  // first and the start of the second is decoded once and stored in its two halves, so that 80
  // bytes cost two blocks and a half, not three.
  const bool inPairs = length % (2 * kBlockSize) == kBlockSize;
  const std::size_t whole = length - kBlockSize;  // the blocks before the shared one
  const __m256i top = _mm256_set1_epi8(static_cast<char>(highest));
  for (;;) {
    const std::size_t lineFeed = ended ? 1 : 0;
    if (inPairs && count - done.used >= 2 * length &&
        room - done.made >= 2 * length + 1 + lineFeed) {
      const unsigned char* const in = from + done.used;
      char* const out = to + done.made + lineFeed;
      if (decodeBlocksAvx2(in, whole, out, table, highest) == whole &&
          decodeSplitBlockAvx2(in + whole, out + whole, out + length + 1, table, top) &&
          decodeBlocksAvx2(in + length + kBlockSize, whole, out + length + 1 + kBlockSize, table,
                           highest) == whole) {
        out[length] = '\n';
        if (ended) {
          to[done.made] = '\n';
        }
        done.used += 2 * length;
        done.made += 2 * length + 1 + lineFeed;
        ended = true;
        continue;
      }
    }
    if (count - done.used < length || room - done.made < length + lineFeed ||
        decodeBlocksAvx2(from + done.used, length, to + done.made + lineFeed, table, highest) !=
            length) {
      return done;
    }
    if (ended) {
      to[done.made] = '\n';
    }
    done.used += length;
    done.made += length + lineFeed;
    ended = true;
  }
}
#else
std::size_t decodeBlocksAvx2(const unsigned char*, std::size_t, char*, const char*, unsigned char) {
  return 0;
}

struct RecordsDecoded {
  std::size_t used = 0;
  std::size_t made = 0;
};

RecordsDecoded decodeRecordsAvx2(const unsigned char*, std::size_t, char*, std::size_t, std::size_t,
                                 bool, const char*, unsigned char) {
  return {};
}
#endif

}  // namespace

EbcdicDecoder::EbcdicDecoder(const CodePage& page, RecordForm form, std::size_t recordLength)
    : page_(page.table()),
      decoded_(page.table()),
      form_(form),
      recordLength_(std::max<std::size_t>(recordLength, 1)),
      avx2_(processorRunsAvx2()) {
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
    if (fixed && avx2_ && recordLength_ >= 2 * kBlockSize &&
        (column_ == 0 || column_ == recordLength_)) {
      const RecordsDecoded records =
          decodeRecordsAvx2(bytes + used, count - used, out + made, room - made, recordLength_,
                            column_ == recordLength_, decoded_.data(), highestMarked_);
      used += records.used;
      made += records.made;
      if (records.used > 0) {
        column_ = recordLength_;
      }
      if (used == count || made == room) {
        break;
      }
    }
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
      if (avx2_) {
        taken += decodeBlocksAvx2(bytes + used + taken, run - taken, out + made + taken,
                                  decoded_.data(), highestMarked_);
        if (taken + kBlockSize > run) {
          break;
        }
      }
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
