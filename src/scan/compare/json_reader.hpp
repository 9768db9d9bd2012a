#pragma once

#include "platform/system.hpp"
#include "scan/compare/measured_set.hpp"
#include "scan/rows/json_document.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace loctaly::scan {

/// Why a JSON document could not be read as a measurement: one line, without its line end and
/// without the program's name, beginning with the name it was shown by, such as "old.json: not
/// valid JSON: unexpected end of input at byte 1234 where ']' was expected" or "old.json: JSON
/// version 4 is not one this loctaly-scan reads (1 to 3)". It holds no byte of the document
/// that could break the line: strings are C-escaped and cut, numbers cut.
struct JsonRefusal {
  std::string message;
};

using ReadMeasurement = std::variant<MeasuredSet, JsonRefusal>;

/// The oldest and newest versions of the JSON output that can be read back.
inline constexpr std::uint64_t kOldestReadVersion = kOldestJsonVersion;
inline constexpr std::uint64_t kNewestReadVersion = kJsonVersion;

/// Reads a JSON output of loctaly-scan grouped by file (any version from kOldestReadVersion to
/// kNewestReadVersion) into one small record per file, keys set (see setKeys), and the number
/// of entries in its `errors`. The file is read through `system` a chunk at a time and never
/// held whole; `shownName` names it in messages. Refuses, never crashes, on anything else:
/// - a read that fails: "NAME: <strerror's text>";
/// - bytes that are not JSON (cut short, trailing bytes, a string that is not UTF-8): "NAME:
///   not valid JSON: <what> at byte <offset>";
/// - JSON that is not an object with a `generator` "loctaly-scan ..." and an integer
///   `version`: "NAME: not a JSON output of loctaly-scan";
/// - one of another version: "NAME: JSON version 7 is not one this loctaly-scan reads (1 or
///   2)", whatever else is wrong with it;
/// - rows other than files (by directory, the totals, by copybook, a comparison);
/// - a wrong shape, a figure that is no count from 0 to 2^64 - 1, figures whose sum over the
///   files would not fit in 64 bits: the member is named, as "files[3].lines";
/// - nesting deeper than any output nests (eight levels; refused at once, whatever follows).
/// Within a version, members it does not know are passed over.
[[nodiscard]] ReadMeasurement readMeasurementJson(platform::System& system, const std::string& path,
                                                  std::string_view shownName);

/// The same from bytes in memory, through the same parser (the fuzzing harness's entry).
[[nodiscard]] ReadMeasurement parseMeasurementJson(std::string_view document,
                                                   std::string_view shownName);

}  // namespace loctaly::scan
