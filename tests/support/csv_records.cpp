/*
 * Reads CSV and base64 strictly, so that text a lenient reader would let pass comes back as
 * nullopt. readCsv lets libcsv call onField for each field and onRecord at each record's end, both
 * filling one Collected.
 */
#include "support/csv_records.hpp"

#include <csv.h>

#include <cstddef>
#include <utility>

namespace loctaly::testing {
namespace {

struct Collected {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> current;
};

void onField(void* field, std::size_t length, void* data) {
  auto& collected = *static_cast<Collected*>(data);
  // The length is passed on because a field may hold NUL bytes.
  collected.current.emplace_back(static_cast<const char*>(field), length);
}

void onRecord(int /*terminator*/, void* data) {
  auto& collected = *static_cast<Collected*>(data);
  collected.records.push_back(std::move(collected.current));
  // A moved-from vector has no promised content, so it is emptied before the next record.
  collected.current.clear();
}

int noSpaces(unsigned char /*c*/) {
  return 0;
}

}  // namespace

std::optional<std::vector<std::vector<std::string>>> readCsv(std::string_view text) {
  csv_parser parser{};
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    return std::nullopt;
  }
  // libcsv trims spaces and tabs around unquoted fields unless told that nothing is a space.
  csv_set_space_func(&parser, noSpaces);
  Collected collected;
  bool ok =
      csv_parse(&parser, text.data(), text.size(), onField, onRecord, &collected) == text.size();
  // csv_fini hands over a last record without a line end and fails on a quoted field still open.
  // It stands before `ok` so that it runs even after a failed parse.
  ok = csv_fini(&parser, onField, onRecord, &collected) == 0 && ok;
  csv_free(&parser);
  if (!ok) {
    return std::nullopt;
  }
  return collected.records;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  for (std::size_t group = 0; group < text.size(); group += 4) {
    unsigned value = 0;
    int padding = 0;
    for (std::size_t index = group; index < group + 4; ++index) {
      const bool last = group + 4 == text.size();
      // Padding may stand only in the last two places of the last group; a digit after it is
      // refused below, as in "TQ=A".
      if (text[index] == '=' && last && index >= group + 2) {
        ++padding;
        value <<= 6;
        continue;
      }
      const std::size_t digit = kAlphabet.find(text[index]);
      if (digit == std::string_view::npos || padding > 0) {
        return std::nullopt;
      }
      value = value << 6 | static_cast<unsigned>(digit);
    }
    // "TWE=" has the digits 19, 22 and 4 and one padding, so value is 0x4D6100 and the two bytes
    // "Ma" come out.
    bytes += static_cast<char>((value >> 16) & 0xFF);
    if (padding < 2) {
      bytes += static_cast<char>((value >> 8) & 0xFF);
    }
    if (padding < 1) {
      bytes += static_cast<char>(value & 0xFF);
    }
  }
  return bytes;
}

}  // namespace loctaly::testing
