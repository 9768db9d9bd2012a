#pragma once

#include "scan/measure/row.hpp"
#include "scan/rows/columns.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loctaly::scan {

// The shape of the JSON documents, written once for the writer (output/json_writer) and the
// reader (compare/measurement_events): the top object's members in order, the members of a row
// (the columns of row_columns.hpp and copybook_columns.hpp that JSON shows), of a copy statement
// and of an error, and what each holds. Both follow this; neither lists a member of its own.
//
//     {"version": kJsonVersion, "generator": "loctaly-scan X.Y.Z", "roots": [...], "by": "file",
//      "files": [{row}, ...], "totals": {figures}, "errors": [{"path": ..., "reason": ...}]}

/// The version of the documents' shape that this program writes; a change of shape raises it.
inline constexpr std::uint64_t kJsonVersion = 3;
/// The oldest version read back (whose rows lack what later versions added).
inline constexpr std::uint64_t kOldestJsonVersion = 1;

/// This program's name and version, "loctaly-scan X.Y.Z": the documents' `generator`, the
/// page's, and the text of --version.
[[nodiscard]] std::string_view ownGenerator();
/// What the generator of every document of ours begins with: the program's name and a space.
[[nodiscard]] std::string_view generatorPrefix();

/// The key beside a string that is not valid UTF-8 (or an array holding one) that holds its
/// exact bytes in base64: `<key>_base64`.
inline constexpr std::string_view kExactBytesSuffix = "_base64";

/// The JSON type a member holds.
enum class JsonType : std::uint8_t { Count, String, Object, Array };

/// How a message names a JSON type: "a count", "a string", "an object", "an array".
[[nodiscard]] std::string_view jsonTypeName(JsonType type);

/// The JSON type of a member that shows a column of `kind`.
[[nodiscard]] constexpr JsonType jsonTypeOf(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Count:
      return JsonType::Count;
    case ColumnKind::Verbs:
      return JsonType::Object;
    case ColumnKind::Copies:
    case ColumnKind::Paths:
    case ColumnKind::Places:
      return JsonType::Array;
    case ColumnKind::Path:
    case ColumnKind::Name:
    case ColumnKind::Word:
    case ColumnKind::Status:
    case ColumnKind::Ratio:
      break;
  }
  return JsonType::String;
}

/// The members of the top object, in the order written.
enum class DocumentPart : std::uint8_t { Version, Generator, Roots, By, Rows, Totals, Errors };

/// A member of the top object: its key, what it holds and, for an array, what its elements are.
/// `exactBytes`: an array of strings is followed by `<key>_base64`, every string's bytes, when
/// one of them is not valid UTF-8.
struct DocumentMember {
  DocumentPart part;
  std::string_view key;
  JsonType type;
  JsonType element = JsonType::Object;
  bool exactBytes = false;
};

/// The top object's members, in DocumentPart order. The rows are keyed `copybooks` rather than
/// `files` when grouped by copybook (see rowsKey).
inline constexpr std::array<DocumentMember, 7> kDocumentMembers = {{
    {DocumentPart::Version, "version", JsonType::Count},
    {DocumentPart::Generator, "generator", JsonType::String},
    {DocumentPart::Roots, "roots", JsonType::Array, JsonType::String, true},
    {DocumentPart::By, "by", JsonType::String},
    {DocumentPart::Rows, "files", JsonType::Array, JsonType::Object},
    {DocumentPart::Totals, "totals", JsonType::Object},
    {DocumentPart::Errors, "errors", JsonType::Array, JsonType::Object},
}};

/// The member `part` of the top object.
[[nodiscard]] constexpr const DocumentMember& documentMember(DocumentPart part) {
  return kDocumentMembers[static_cast<std::size_t>(part)];
}

/// The key of the rows' array for rows grouped `by`: "copybooks", "programs", "calls" or
/// "files".
[[nodiscard]] constexpr std::string_view rowsKey(GroupBy by) {
  switch (by) {
    case GroupBy::Copybook:
      return "copybooks";
    case GroupBy::Program:
      return "programs";
    case GroupBy::Call:
      return "calls";
    case GroupBy::File:
    case GroupBy::Directory:
    case GroupBy::Total:
      break;
  }
  return documentMember(DocumentPart::Rows).key;
}

/// The `by` of a comparison's document, which holds compared rows rather than measured ones.
inline constexpr std::string_view kComparisonBy = "comparison";

/// The members of one copy statement in a file row's `copies`, in order.
inline constexpr std::array<Column<CopyReference, CopyReference>, 3> kCopyMembers = {{
    {.key = "name", .kind = ColumnKind::Name, .json = kShown, .text = &CopyReference::name},
    {.key = "library", .kind = ColumnKind::Name, .json = kShown, .text = &CopyReference::library},
    {.key = "line", .json = kShown, .count = &CopyReference::line},
}};

/// The members of one name with its line, in a program row's `unreferenced`, in order.
inline constexpr std::array<Column<NamedLine, NamedLine>, 2> kNamedLineMembers = {{
    {.key = "name", .kind = ColumnKind::Name, .json = kShown, .text = &NamedLine::name},
    {.key = "line", .json = kShown, .count = &NamedLine::line},
}};

/// The members of one input that could not be measured, in `errors`, in order.
inline constexpr std::array<Column<ScanError, ScanError>, 2> kErrorMembers = {{
    {.key = "path", .kind = ColumnKind::Path, .json = kShown, .text = &ScanError::path},
    {.key = "reason", .kind = ColumnKind::Name, .json = kShown, .text = &ScanError::reason},
}};

/// Whether a column of `kind` is a figure, one of the members of the totals' object.
[[nodiscard]] constexpr bool isFigure(ColumnKind kind) {
  return kind == ColumnKind::Count || kind == ColumnKind::Verbs;
}

}  // namespace loctaly::scan
