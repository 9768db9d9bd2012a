#pragma once

#include <string>
#include <string_view>

namespace loctaly::runtime {

/// Appends `name` (a file name or a PGM-ID) as the console shows it: each byte a terminal would
/// obey as a control, written as `\xHH` (upper-case hex): bytes below 0x20 and DEL, the bytes
/// 0x80 to 0x9F that belong to no well-formed UTF-8 sequence (controls on an 8-bit terminal),
/// and each byte of the UTF-8 forms of U+0080 to U+009F, of the bidirectional embeddings,
/// overrides and isolates (U+202A to U+202E, U+2066 to U+2069) and of U+2028 and U+2029.
/// Every other byte, a backslash included, is copied, so an ordinary name shows as it is.
void appendShownName(std::string& out, std::string_view name);

/// `name` as appendShownName shows it, padded with spaces to `width` bytes when shorter.
[[nodiscard]] std::string shownNameField(std::string_view name, std::size_t width);

}  // namespace loctaly::runtime
