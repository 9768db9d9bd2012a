/*
 * Builds the `"key": value` pieces of the JSON documents and their closing errors list. The
 * functions append to the caller's string and add no separator in front, so the caller places the
 * commas.
 */
#include "scan/output/json_members.hpp"

#include "scan/text/number_text.hpp"
#include "scan/text/text_escape.hpp"

namespace loctaly::scan {

void appendStringMember(std::string& out, std::string_view key, std::string_view value) {
  out += '"';
  out += key;
  out += "\": ";
  // True means that bytes were lost: `a`, 0xFF, `b` is followed by a second member holding `Yf9i`.
  if (appendJsonString(out, value)) {
    out += ", \"";
    out += key;
    out += kExactBytesSuffix;
    out += "\": \"";
    appendBase64(out, value);
    out += '"';
  }
}

void appendNullableStringMember(std::string& out, std::string_view key, std::string_view value,
                                bool isNull) {
  if (isNull) {
    out += '"';
    out += key;
    out += "\": null";
    return;
  }
  appendStringMember(out, key, value);
}

void appendStringArray(std::string& out, std::string_view key, std::span<const std::string> values,
                       std::string_view beforeExactBytes) {
  out += '"';
  out += key;
  out += "\": [";
  bool loseBytes = false;
  for (const std::string& value : values) {
    // Compares addresses, not texts, so a repeated string still gets its comma.
    if (&value != values.data()) {
      out += ", ";
    }
    // The call stands first: after `loseBytes ||` it would be skipped once a string had lost
    // bytes, and later strings would be missing.
    loseBytes = appendJsonString(out, value) || loseBytes;
  }
  out += ']';
  if (!loseBytes) {
    return;
  }
  out += beforeExactBytes;
  out += '"';
  out += key;
  out += kExactBytesSuffix;
  out += "\": [";
  // Writes every string, intact ones too, so that both arrays share their indexes.
  for (const std::string& value : values) {
    if (&value != values.data()) {
      out += ", ";
    }
    out += '"';
    appendBase64(out, value);
    out += '"';
  }
  out += ']';
}

void appendNumberMember(std::string& out, std::string_view key, std::uint64_t value) {
  out += '"';
  out += key;
  out += "\": ";
  appendNumber(out, value);
}

void appendErrorsAndClose(std::string& out, std::span<const ScanError> errors, Sink& sink) {
  out += "  \"";
  out += documentMember(DocumentPart::Errors).key;
  out += "\": [";
  for (const ScanError& error : errors) {
    out += &error == errors.data() ? "\n    {" : ",\n    {";
    appendMembers(out, kErrorMembers, error);
    out += '}';
    // Checked after a whole object, so a piece can exceed the limit by one error.
    if (out.size() > kSinkPieceBytes) {
      sink.write(out);
      out.clear();
    }
  }
  out += errors.empty() ? "]\n}\n" : "\n  ]\n}\n";
}

}  // namespace loctaly::scan
