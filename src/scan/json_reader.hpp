#pragma once

#include "platform/system.hpp"
#include "scan/measured_set.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace loctaly::scan {

/// Why a JSON document could not be read as a measurement: one line, without its line end and
/// without the program's name, such as "old.json: not valid JSON: unexpected end of input at
/// byte 1234" or "old.json: JSON version 3 is not one this loctaly-scan reads (1 or 2)".
struct JsonRefusal {
  std::string message;
};

using ReadMeasurement = std::variant<MeasuredSet, JsonRefusal>;

/// The oldest and newest versions of the JSON output that can be read back.
inline constexpr std::uint64_t kOldestReadVersion = 1;
inline constexpr std::uint64_t kNewestReadVersion = 2;

/// Reads a JSON output of loctaly-scan grouped by file (any version from kOldestReadVersion to
/// kNewestReadVersion) into one small record per file, keys set (see setKeys), streaming: the
/// document is never held whole. `shownName` names the file in messages. Refuses, never
/// crashes, on anything else: a document cut short or not JSON, not one of loctaly-scan's, of
/// an unknown version, of rows other than files, of a wrong shape, with numbers that are not
/// counts or too large to add up, nested deeper than the output ever is.
[[nodiscard]] ReadMeasurement readMeasurementJson(platform::System& system,
                                                  const std::string& path,
                                                  std::string_view shownName);

/// The same from bytes in memory (what the file reader does after each read; also the
/// fuzzing harness's entry).
[[nodiscard]] ReadMeasurement parseMeasurementJson(std::string_view document,
                                                   std::string_view shownName);

}  // namespace loctaly::scan
