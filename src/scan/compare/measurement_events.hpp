#pragma once

#include "scan/compare/json_reader.hpp"
#include "scan/compare/measured_set.hpp"
#include "scan/compare/measurement_verdict.hpp"
#include "scan/compare/read_member.hpp"
#include "scan/rows/json_document.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The deepest nesting a measurement is read at. Every JSON output of loctaly-scan, the
/// comparison included, nests five levels at most; anything deeper is refused at the opening
/// bracket that passes this, so no stack grows with the input.
inline constexpr std::size_t kDeepestNesting = 8;

/// The scalar values that are neither numbers nor strings.
enum class JsonLiteral { Null, True, False };

/// A JSON output of loctaly-scan grouped by file, taken in as a parser's events in document
/// order. Each event returns whether to go on: false once the document is refused (see
/// MeasurementVerdict for which fault is told). The document's members are those
/// json_document.hpp describes: of them only the roots, one FileFigures per file (the row
/// columns a comparison takes, its verbs sparse) and the number of errors are kept; every
/// other member, known or not, is passed over.
class MeasurementEvents {
 public:
  /// `shownName` begins every message.
  explicit MeasurementEvents(std::string_view shownName);

  /// An object or an array opens; `offset` is the byte offset of its bracket.
  bool startObject(std::size_t offset);
  bool startArray(std::size_t offset);
  /// The innermost open object or array closes.
  bool end();
  /// The next member of the innermost object is named `name` (any bytes).
  bool key(std::string_view name);
  /// A value: a non-negative integer that fits in 64 bits; any other number, by its text as
  /// written (a negative, a fraction or exponent, an integer too large); a string; a literal.
  bool count(std::uint64_t number);
  bool otherNumber(std::string_view text);
  bool string(std::string_view text);
  bool literal(JsonLiteral literal);

  /// The bytes are not JSON: `detail` says how and at which byte.
  void notJson(std::string_view detail);
  /// The parser stops at a number it cannot hold (`text`, at `offset`), in a document that
  /// may otherwise be JSON.
  void numberTooLarge(std::string_view text, std::size_t offset);
  /// The input was ended at a token longer than the reader holds; `detail` names it and its
  /// byte.
  void tokenTooLong(std::string_view detail);
  /// Reading the document failed: `reason` (strerror's text) is told in place of anything else.
  void readFailed(std::string_view reason);

  /// After the last event: the measurement, keys set (see relativeKey), or the refusal.
  [[nodiscard]] ReadMeasurement finish();

 private:
  // Where a value goes: the open container, and in an object the member it is for.
  enum class Place : std::uint8_t { Top, Roots, RootsBase64, Files, File, Verbs, Errors, Skipped };
  enum class Kind : std::uint8_t { Object, Array, Count, OtherNumber, String, Literal };
  struct Value {
    Kind kind;
    std::uint64_t count = 0;
    std::string_view text = {};  // a string's bytes, a number's text
    JsonLiteral literal = JsonLiteral::Null;
  };
  struct Frame {
    Place place = Place::Skipped;
    std::size_t index = 0;   // the elements met, in an array
    std::uint64_t seen = 0;  // the members met, in an object (see ReadMember::bit)
  };

  static std::string typeName(const Value& value);
  // "files[3]"; "files[3].lines", "files[3].verbs.MOVE" or "version": the member named, in the
  // innermost object.
  [[nodiscard]] std::string fileWhere() const;
  [[nodiscard]] std::string where(ReadMember member) const;

  // Each returns whether to go on.
  bool value(const Value& value);
  bool topMember(ReadMember member, const Value& value);
  bool topContainer(ReadMember member, const Value& value, Place place);
  bool by(const Value& value);
  bool arrayItem(Place place, std::size_t index, const Value& value);
  bool fileMember(ReadMember member, const Value& value, std::uint64_t seen);
  bool takeCount(ReadMember member, const Value& value, std::uint64_t& into);
  // Passes over a value that is not used, opening a container to pass over what it holds.
  bool skip(const Value& value);
  bool push(Place place);
  bool finishFile(std::uint64_t seen);
  // A fault of shape (see MeasurementVerdict::wrongShape); `value`, when given, is passed over.
  bool wrongShape(std::string_view message);
  bool reject(std::string_view message, const Value& value);
  bool wrongType(ReadMember member, const Value& value, JsonType expected);
  // An element of the array of `part` that is not of the type its elements are.
  bool wrongElement(DocumentPart part, const std::string& at, const Value& value);
  static bool holds(const Value& value, JsonType type);

  MeasurementVerdict verdict_;
  std::array<Frame, kDeepestNesting> frames_{};
  std::size_t depth_ = 0;
  std::size_t offset_ = 0;  // of the bracket being opened
  ReadMember member_;
  bool closed_ = false;  // the document's object has ended

  MeasuredSet set_;
  std::optional<std::vector<std::string>> rootsBase64_;
  bool rootsSeen_ = false;
  bool bySeen_ = false;
  bool filesSeen_ = false;
  std::size_t fileIndex_ = 0;

  // The file being read (its root is kept in `key` until the end, when the key takes its
  // place) and its verb counts; the sums over every file so far, which must not overflow.
  FileFigures file_;
  std::array<std::uint64_t, analysis::kVerbCount> fileVerbs_{};
  std::array<std::uint64_t, kComparedColumns.size()> figureSums_{};
  std::array<std::uint64_t, analysis::kVerbCount> verbSums_{};
};

}  // namespace loctaly::scan
