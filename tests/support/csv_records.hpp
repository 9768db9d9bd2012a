#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::testing {

/// The records of `text` as a strict RFC 4180 reader (libcsv) sees them, fields exactly as
/// written (no trimming), or nullopt when the reader rejects the text.
std::optional<std::vector<std::vector<std::string>>> readCsv(std::string_view text);

/// The bytes that standard base64 text `text` encodes (`=` padding required), or nullopt when
/// `text` is not such text.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace loctaly::testing
