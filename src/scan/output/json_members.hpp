#pragma once

#include "scan/measure/row.hpp"
#include "scan/text/sink.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace loctaly::scan {

// The members of the JSON documents, written so that a document stays valid UTF-8 and still
// gives every byte back: a string that is not valid UTF-8 is written with U+FFFD for each bad
// byte (see appendJsonString), and `<key>_base64` beside it holds its exact bytes. `key` is
// written as it is, so it must need no escaping.

/// Appends `"key": "value"`, then `, "key_base64": "..."` when the value lost bytes.
void appendStringMember(std::string& out, std::string_view key, std::string_view value);

/// Appends `"key": null` when `isNull`, else as appendStringMember does.
void appendNullableStringMember(std::string& out, std::string_view key, std::string_view value,
                                bool isNull);

/// Appends `"key": [...]`, then `, "key_base64": [...]` with every string when any lost bytes.
void appendStringArray(std::string& out, std::string_view key, std::span<const std::string> values);

/// Appends `"key": value`.
void appendNumberMember(std::string& out, std::string_view key, std::uint64_t value);

/// Appends the document's last member, `"errors": [...]` with a `path` and `reason` for each,
/// and closes the document. Whenever `out` passes 64 KiB it goes to `sink` first, so that many
/// errors never make one huge write; the caller writes what is left.
void appendErrorsAndClose(std::string& out, std::span<const ScanError> errors, Sink& sink);

}  // namespace loctaly::scan
