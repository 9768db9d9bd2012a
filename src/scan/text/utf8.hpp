#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// The length (1 to 4) of the well-formed UTF-8 sequence that starts at the first byte of
/// `text`, or 0 when that byte is a bad byte. A sequence is well formed when it encodes a
/// scalar value in its shortest form: no overlong form, no surrogate (U+D800 to U+DFFF),
/// nothing above U+10FFFF, no continuation byte missing. A lead byte whose sequence breaks
/// off is one bad byte, and so is each continuation byte that no lead byte claims, so every
/// byte outside a well-formed sequence stands alone. `text` must not be empty.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view text);

/// Whether every byte of `text` belongs to a well-formed UTF-8 sequence.
[[nodiscard]] bool isValidUtf8(std::string_view text);

/// `text`, ISO-8859-1 (what an EBCDIC file decodes to), in UTF-8: each byte from 0x80 on
/// becomes the two bytes of the character it is, every other byte stays.
[[nodiscard]] std::string utf8OfLatin1(std::string_view text);

}  // namespace loctaly::scan
