#pragma once

#include "textio/ebcdic_decoder.hpp"
#include "textio/read_buffer.hpp"

#include <cstddef>
#include <string_view>

namespace loctaly::textio {

/// What a file's bytes are, as far as its opening shows.
enum class SourceEncoding {
  Ascii,   // text the record readers read as it is: ASCII, or any superset of it
  Ebcdic,  // EBCDIC text, to be decoded
  Binary,  // neither: a load module, an image, compressed data
};

/// What `recogniseEncoding` found: the encoding and, for EBCDIC, how the records end.
struct RecognisedEncoding {
  SourceEncoding encoding = SourceEncoding::Ascii;
  RecordForm records = RecordForm::Fixed;

  friend constexpr bool operator==(const RecognisedEncoding&, const RecognisedEncoding&) = default;
};

/// How much of a file's opening is looked at.
inline constexpr std::size_t kEncodingSampleBytes = kLookAheadBytes;

/// What `opening`, a file's first kEncodingSampleBytes bytes or the whole of a shorter file,
/// shows. *EBCDIC text* is the bytes every Latin EBCDIC code page gives the same meaning: the
/// space 0x40, the letters (0x81-0x89, 0x91-0x99, 0xA2-0xA9, 0xC1-0xC9, 0xD1-0xD9, 0xE2-0xE9),
/// the digits (0xF0-0xF9), the punctuation of COBOL . < ( + & * ) ; - / , % _ > ? : ' = " and
/// the record ends NL 0x15, LF 0x25 and CR 0x0D. *Control bytes* are those no text holds:
/// 0x00-0x08, 0x0E-0x19 and 0x1B-0x1F (TAB, LF, VT, FF, CR and 0x1A are text).
/// - Ebcdic: at least 9 in 10 bytes are EBCDIC text and at least 1 in 10 are 0x40. (An ASCII
///   source fails both: its spaces are 0x20, and 0x40 is '@'.) Its records end with NL when
///   0x15 comes at least once every 256 bytes on average and at least as often as 0x25; with
///   LF when 0x25 comes that often; otherwise they are fixed records.
/// - Binary: otherwise, when more than 1 in 16 bytes are control bytes.
/// - Ascii: otherwise, an empty file included.
[[nodiscard]] RecognisedEncoding recogniseEncoding(std::string_view opening);

/// Whether `recogniseEncoding(opening)` is Ascii by two counts alone, where the full rule
/// weighs every byte in five tables: fewer than 1 in 10 bytes are 0x40, too few to be EBCDIC,
/// and at most 1 in 16 are below 0x20, too few control bytes to be binary. A source file passes
/// them; false says nothing, and the full rule decides.
[[nodiscard]] bool opensPlainlyAscii(std::string_view opening);

/// The same for the file `in` reads, from its read position: its opening bytes are read into
/// the buffer, and none is taken. A failed read shows less; it is met again by the next read.
[[nodiscard]] RecognisedEncoding recogniseEncoding(ReadBuffer& in);

}  // namespace loctaly::textio
