#pragma once

#include "scan/measure/row.hpp"
#include "scan/rows/columns.hpp"
#include "scan/rows/json_document.hpp"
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

/// Appends `"key": [...]`, then `beforeExactBytes` and `"key_base64": [...]` with every string
/// when any lost bytes.
void appendStringArray(std::string& out, std::string_view key, std::span<const std::string> values,
                       std::string_view beforeExactBytes = ", ");

/// Appends `"key": value`.
void appendNumberMember(std::string& out, std::string_view key, std::uint64_t value);

// The members below are written inline, for a row on the hot path.

/// Appends `"key": "word"`, for a word that needs no escaping.
inline void appendWordMember(std::string& out, std::string_view key, std::string_view word) {
  out += '"';
  out += key;
  out += "\": \"";
  out += word;
  out += '"';
}

/// Appends `"key": {"VERB": count, ...}` with the verbs whose count is not 0, in verb order.
inline void appendVerbsMember(std::string& out, std::string_view key,
                              std::span<const std::uint64_t> counts) {
  out += '"';
  out += key;
  out += "\": {";
  bool first = true;
  for (std::size_t verb = 0; verb < counts.size(); ++verb) {
    if (counts[verb] == 0) {
      continue;
    }
    if (!first) {
      out += ", ";
    }
    first = false;
    appendNumberMember(out, kVerbNames[verb], counts[verb]);
  }
  out += '}';
}

template <typename ColumnType, std::size_t N, typename Object>
void appendMembers(std::string& out, const std::array<ColumnType, N>& members,
                   const Object& object);

/// Appends `"key": [{...}, ...]`, each copy statement with the members of kCopyMembers.
inline void appendCopiesMember(std::string& out, std::string_view key,
                               std::span<const CopyReference> copies) {
  out += '"';
  out += key;
  out += "\": [";
  for (const CopyReference& copy : copies) {
    out += &copy == copies.data() ? "{" : ", {";
    appendMembers(out, kCopyMembers, copy);
    out += '}';
  }
  out += ']';
}

/// Appends `"key": [{...}, ...]`, each name with the members of kNamedLineMembers.
inline void appendPlacesMember(std::string& out, std::string_view key,
                               std::span<const NamedLine> places) {
  out += '"';
  out += key;
  out += "\": [";
  for (const NamedLine& place : places) {
    out += &place == places.data() ? "{" : ", {";
    appendMembers(out, kNamedLineMembers, place);
    out += '}';
  }
  out += ']';
}

/// Appends the member that shows `column` of `row`, as the column's kind says (a Ratio is no
/// member).
template <typename ColumnType, typename RowType>
void appendColumnMember(std::string& out, const ColumnType& column, const RowType& row) {
  switch (column.kind) {
    case ColumnKind::Count:
      appendNumberMember(out, column.key, column.countOf(row));
      return;
    case ColumnKind::Path:
    case ColumnKind::Name: {
      const std::string_view text = column.textOf(row);
      appendNullableStringMember(out, column.key, text, column.nullWhenEmpty && text.empty());
      return;
    }
    case ColumnKind::Word:
    case ColumnKind::Status:
      if (column.bare) {
        out += '"';
        out += column.key;
        out += "\": ";
        out += column.wordOf(row);
      } else {
        appendWordMember(out, column.key, column.wordOf(row));
      }
      return;
    case ColumnKind::Verbs:
      appendVerbsMember(out, column.key, verbCountsOf(row));
      return;
    case ColumnKind::Copies:
      appendCopiesMember(out, column.key, row.*column.copies);
      return;
    case ColumnKind::Paths:
      appendStringArray(out, column.key, row.*column.paths);
      return;
    case ColumnKind::Places:
      if constexpr (requires { row.*column.places; }) {
        appendPlacesMember(out, column.key, row.*column.places);
      }
      return;
    case ColumnKind::Ratio:
      return;
  }
}

/// Appends the members of `object` that `members` describe, in order, separated by ", ".
template <typename ColumnType, std::size_t N, typename Object>
void appendMembers(std::string& out, const std::array<ColumnType, N>& members,
                   const Object& object) {
  for (const ColumnType& member : members) {
    if (&member != members.data()) {
      out += ", ";
    }
    appendColumnMember(out, member, object);
  }
}

/// Appends the document's last member, `"errors": [...]` with the members of kErrorMembers for
/// each, and closes the document. Whenever `out` passes 64 KiB it goes to `sink` first, so that
/// many errors never make one huge write; the caller writes what is left.
void appendErrorsAndClose(std::string& out, std::span<const ScanError> errors, Sink& sink);

}  // namespace loctaly::scan
