/*
 * Builds a MeasuredSet from a JSON parser's events, keeping one record per file, not the document.
 * key() leaves the member's name in member_, and value() hands what follows to the handler for the
 * place on top of frames_, which push() grows and end() shrinks. finishFile() checks and stores a
 * row as it closes; finish() makes the checks that need the whole document. Refusals go through
 * verdict_; while it holds back, only the version and generator are still judged and the rest is
 * stepped over. Each bool returned to the parser says whether to go on.
 */
#include "scan/compare/measurement_events.hpp"

#include "scan/text/text_escape.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace loctaly::scan {
namespace {

using analysis::kVerbCount;
using analysis::kVerbNames;

constexpr std::string_view kNotACount = ", not a count from 0 to 18446744073709551615";
constexpr std::string_view kSumTooLarge = " over all files larger than 18446744073709551615";
constexpr std::string_view kNeedsFiles = ": --compare needs a JSON output made with --by=file";

std::string keyOf(DocumentPart part) {
  return std::string(documentMember(part).key);
}

// A number's text as a message shows it: whole when short, its start otherwise.
std::string shownNumber(std::string_view text) {
  // The cut text is no longer than the limit: 30 digits show as their first 21 and "...".
  constexpr std::size_t kLongest = 24;
  return text.size() <= kLongest ? std::string(text)
                                 : std::string(text.substr(0, kLongest - 3)) + "...";
}

// A string of the document as a message shows it: quoted, on one line, its start when long.
std::string shownString(std::string_view text) {
  // Counts bytes before escaping, so the shown text can be longer than this.
  constexpr std::size_t kLongest = 40;
  std::string shown = "\"";
  appendCEscaped(shown, text.substr(0, std::min(text.size(), kLongest)));
  shown += text.size() > kLongest ? "...\"" : "\"";
  return shown;
}

// Whether a number's text is an integer's (no fraction, no exponent).
bool isIntegerText(std::string_view text) {
  // One minus sign is allowed, so "-1" is an integer while "-", "1.0" and "1e3" are not.
  if (text.starts_with('-')) {
    text.remove_prefix(1);
  }
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

MeasurementEvents::MeasurementEvents(std::string_view shownName) : verdict_(shownName) {}

bool MeasurementEvents::startObject(std::size_t offset) {
  // Kept for push(), which names this byte when the bracket nests too deep.
  offset_ = offset;
  return value(Value{Kind::Object});
}

bool MeasurementEvents::startArray(std::size_t offset) {
  offset_ = offset;
  return value(Value{Kind::Array});
}

bool MeasurementEvents::count(std::uint64_t number) {
  return value(Value{Kind::Count, number});
}

bool MeasurementEvents::otherNumber(std::string_view text) {
  return value(Value{Kind::OtherNumber, 0, text});
}

bool MeasurementEvents::string(std::string_view text) {
  return value(Value{Kind::String, 0, text});
}

bool MeasurementEvents::literal(JsonLiteral literal) {
  return value(Value{Kind::Literal, 0, {}, literal});
}

// Sets member_ for the value that comes next. A name that is not known leaves it as Other, which
// makes the handlers skip the value; a known one is marked in the frame's `seen` bits, by which
// repeats are found and finishFile() learns what is missing.
bool MeasurementEvents::key(std::string_view name) {
  Frame& frame = frames_[depth_ - 1];
  member_ = ReadMember{};
  if (frame.place == Place::Verbs && !verdict_.holdsBack()) {
    member_ = ReadMember::verb(name);
    if (member_.of == ReadMember::Of::Other) {
      return wrongShape(fileWhere() + "." + ReadMember::row(kReadVerbs).key() + " holds " +
                        shownString(name) + ", which is no verb");
    }
  } else if (frame.place == Place::Top) {
    // Looked up even while the verdict holds back, since topMember() must still recognise the
    // version and generator.
    member_ = ReadMember::inTop(name);
  } else if (frame.place == Place::File) {
    member_ = ReadMember::inRow(name);
  }
  if (member_.of == ReadMember::Of::Other) {
    return true;
  }
  const std::uint64_t seen = member_.bit();
  if ((frame.seen & seen) != 0) {
    // member_ is cleared before refusing, so that if the parser goes on, the second value is
    // skipped and does not overwrite the first. The copy is what the message names.
    const ReadMember twice = member_;
    member_ = ReadMember{};
    return wrongShape(where(twice) + " is given twice");
  }
  frame.seen |= seen;
  return true;
}

bool MeasurementEvents::end() {
  // Every start that let the parser go on has pushed a frame, skipped containers included, so
  // there is one to pop here. It is copied because finishFile() needs its `seen` bits after the
  // pop.
  const Frame frame = frames_[--depth_];
  member_ = ReadMember{};
  closed_ = depth_ == 0;
  if (frame.place == Place::File && !verdict_.holdsBack()) {
    return finishFile(frame.seen);
  }
  return true;
}

void MeasurementEvents::notJson(std::string_view detail) {
  static_cast<void>(verdict_.refuse("not valid JSON: " + std::string(detail)));
}

// Takes the offset as an argument because offset_ holds the place of the last bracket only. Under
// a member that is skipped, otherNumber() returns true and the refusal by offset follows.
void MeasurementEvents::numberTooLarge(std::string_view text, std::size_t offset) {
  // The parser cannot go on past it: the number is judged where it stands, and when nothing
  // there refuses it, the document is refused for it.
  if (otherNumber(text)) {
    static_cast<void>(
        verdict_.refuse("a number too large to read at byte " + std::to_string(offset)));
  }
}

void MeasurementEvents::tokenTooLong(std::string_view detail) {
  // The token was cut where the input was ended: whatever was said of it stands on part of it.
  verdict_.refuseInstead(detail);
}

// A failed read looks to the parser like the end of the input, so a complaint about a document cut
// short may already stand; the real reason takes its place.
void MeasurementEvents::readFailed(std::string_view reason) {
  verdict_.refuseInstead(reason);
}

// To be called once, after the last event, since it moves the set out. The members may come in any
// order, so whether one is missing, and whether the two forms of the roots agree in number, can be
// judged only here.
ReadMeasurement MeasurementEvents::finish() {
  if (!verdict_.refusal()) {
    if (!closed_ || !verdict_.confirmed()) {
      verdict_.refuseUnconfirmed();
    } else if (!bySeen_) {
      static_cast<void>(verdict_.refuse(keyOf(DocumentPart::By) + " is missing"));
    } else if (!filesSeen_) {
      static_cast<void>(verdict_.refuse(keyOf(DocumentPart::Rows) + " is missing"));
    } else if (rootsBase64_ && rootsSeen_ && rootsBase64_->size() != set_.roots.size()) {
      static_cast<void>(verdict_.refuse(keyOf(DocumentPart::Roots) +
                                        std::string(kExactBytesSuffix) + " does not match " +
                                        keyOf(DocumentPart::Roots)));
    }
  }
  if (verdict_.refusal()) {
    return *verdict_.refusal();
  }
  // The exact bytes win over the printed strings, as they do for a file's path. This comes before
  // the keys are made.
  if (rootsBase64_) {
    set_.roots = std::move(*rootsBase64_);
  }
  // Kept while the comparison runs: no spare capacity.
  set_.files.shrink_to_fit();
  // Until now each file's `key` has held its root, because the number of roots is not known while
  // rows are read: `roots` may follow them. With the one root "app", path "app/x.cbl" and key
  // "app" become key "x.cbl"; with two roots the key is the whole path.
  const bool singleRoot = set_.roots.size() <= 1;
  for (FileFigures& file : set_.files) {
    file.key = relativeKey(file.path, file.key, singleRoot);
  }
  set_.source = verdict_.name();
  set_.generator = verdict_.generatorText();
  set_.version = verdict_.versionNumber();
  return std::move(set_);
}

std::string MeasurementEvents::fileWhere() const {
  return keyOf(DocumentPart::Rows) + "[" + std::to_string(fileIndex_) + "]";
}

// The prefix comes from the frame on top, so this must run while the member's own object is still
// there, before its value is pushed.
std::string MeasurementEvents::where(ReadMember member) const {
  switch (frames_[depth_ - 1].place) {
    case Place::File:
      return fileWhere() + "." + member.key();
    case Place::Verbs:
      return fileWhere() + "." + ReadMember::row(kReadVerbs).key() + "." + member.key();
    default:
      return member.key();
  }
}

std::string MeasurementEvents::typeName(const Value& value) {
  switch (value.kind) {
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "an array";
    case Kind::String:
      return "a string";
    case Kind::Count:
    case Kind::OtherNumber:
      return "a number";
    case Kind::Literal:
      break;
  }
  return value.literal == JsonLiteral::Null   ? "null"
         : value.literal == JsonLiteral::True ? "true"
                                              : "false";
}

// Every value, whether scalar or opening bracket, passes through here once. The order of the tests
// matters: the top level comes before the test for holding back, or a version that follows a fault
// would never be judged.
bool MeasurementEvents::value(const Value& value) {
  if (depth_ == 0) {
    return value.kind == Kind::Object ? push(Place::Top)
                                      : verdict_.refuse("not a JSON output of loctaly-scan");
  }
  Frame& frame = frames_[depth_ - 1];
  if (frame.place == Place::Top) {
    return topMember(member_, value);
  }
  if (verdict_.holdsBack() || frame.place == Place::Skipped) {
    return skip(value);
  }
  switch (frame.place) {
    case Place::File:
      return fileMember(member_, value, frame.seen);
    case Place::Verbs:
      // The count goes to the slot of its verb, so finishFile() can list verbs in table order
      // whatever order the document has them in.
      return member_.of == ReadMember::Of::Verb
                 ? takeCount(member_, value, fileVerbs_[member_.index])
                 : skip(value);
    default:
      // The index moves on for each item, refused ones included, so that messages name the item's
      // true position.
      return arrayItem(frame.place, frame.index++, value);
  }
}

bool MeasurementEvents::topMember(ReadMember member, const Value& value) {
  if (member.of != ReadMember::Of::Top) {
    return skip(value);
  }
  const auto part = static_cast<DocumentPart>(member.index);
  if (part == DocumentPart::Version) {
    // Three outcomes: 3 is a count and is judged as a version; -1 or an integer beyond 64 bits is
    // still an integer and is judged by its text; 3.0, a string or an object is no integer
    // version.
    const bool going = value.kind == Kind::Count ? verdict_.version(value.count)
                       : value.kind == Kind::OtherNumber && isIntegerText(value.text)
                           ? verdict_.versionBeyondCounts(value.text)
                           : verdict_.noIntegerVersion();
    // An object or array here still needs a frame for its closing bracket, so it is skipped rather
    // than dropped.
    return going && skip(value);
  }
  if (part == DocumentPart::Generator) {
    const bool going = verdict_.generator(
        value.kind == Kind::String ? std::optional<std::string_view>(value.text) : std::nullopt);
    return going && skip(value);
  }
  if (verdict_.holdsBack()) {
    return skip(value);
  }
  switch (part) {
    case DocumentPart::Roots:
      if (member.exactBytes) {
        // Made before the type is checked, so that an empty array counts as given, unlike a
        // missing one; finish() compares its size with that of `roots`.
        rootsBase64_.emplace();
        return topContainer(member, value, Place::RootsBase64);
      }
      rootsSeen_ = true;
      return topContainer(member, value, Place::Roots);
    case DocumentPart::By:
      return by(value);
    case DocumentPart::Rows:
      filesSeen_ = true;
      return topContainer(member, value, Place::Files);
    case DocumentPart::Errors:
      return topContainer(member, value, Place::Errors);
    default:
      return skip(value);
  }
}

// Opens the array `member` holds as `place`, or refuses a value of another type.
bool MeasurementEvents::topContainer(ReadMember member, const Value& value, Place place) {
  return value.kind == Kind::Array ? push(place) : wrongType(member, value, JsonType::Array);
}

// Only rows by file can be compared. The other groupings known here are named plainly, and an
// unknown one is quoted and cut, since it may hold any text.
bool MeasurementEvents::by(const Value& value) {
  bySeen_ = true;
  if (value.kind != Kind::String) {
    return wrongType(ReadMember{ReadMember::Of::Top, static_cast<std::uint8_t>(DocumentPart::By)},
                     value, documentMember(DocumentPart::By).type);
  }
  const std::string_view rows = value.text;
  if (rows == groupByName(GroupBy::File)) {
    return true;
  }
  if (rows == kComparisonBy) {
    return wrongShape("is a comparison, not a measurement" + std::string(kNeedsFiles));
  }
  if (rows == groupByName(GroupBy::Total)) {
    return wrongShape("holds the totals alone, not rows by file" + std::string(kNeedsFiles));
  }
  const std::string shown =
      rows == groupByName(GroupBy::Directory) || rows == groupByName(GroupBy::Copybook)
          ? std::string(rows)
          : shownString(rows);
  return wrongShape("holds rows by " + shown + ", not by file" + std::string(kNeedsFiles));
}

bool MeasurementEvents::arrayItem(Place place, std::size_t index, const Value& value) {
  const std::string at = "[" + std::to_string(index) + "]";
  switch (place) {
    case Place::Roots:
      if (!holds(value, documentMember(DocumentPart::Roots).element)) {
        return wrongElement(DocumentPart::Roots, at, value);
      }
      set_.roots.emplace_back(value.text);
      return true;
    case Place::RootsBase64: {
      std::optional<std::string> bytes =
          value.kind == Kind::String ? bytesOfBase64(value.text) : std::nullopt;
      if (!bytes) {
        return reject(keyOf(DocumentPart::Roots) + std::string(kExactBytesSuffix) + at +
                          " is not a base64 string",
                      value);
      }
      rootsBase64_->push_back(std::move(*bytes));
      return true;
    }
    case Place::Files:
      if (!holds(value, documentMember(DocumentPart::Rows).element)) {
        return wrongElement(DocumentPart::Rows, at, value);
      }
      // Set before the push, as fileWhere() uses it in every message about this row.
      fileIndex_ = index;
      return push(Place::File);
    case Place::Errors:
      if (!holds(value, documentMember(DocumentPart::Errors).element)) {
        return wrongElement(DocumentPart::Errors, at, value);
      }
      // Only the number of errors is kept; what each one says is skipped.
      ++set_.errors;
      return push(Place::Skipped);
    default:
      return skip(value);
  }
}

// `seen` holds the bits of the row's members so far, this one included, since key() marks a member
// before its value comes.
bool MeasurementEvents::fileMember(ReadMember member, const Value& value, std::uint64_t seen) {
  if (member.of != ReadMember::Of::Row) {
    return skip(value);
  }
  switch (member.column().kind) {
    case ColumnKind::Path: {
      // The root is parked in `key` until finish() turns it into the real key.
      std::string& text = member.index == kReadPath ? file_.path : file_.key;
      if (member.exactBytes) {
        std::optional<std::string> bytes =
            value.kind == Kind::String ? bytesOfBase64(value.text) : std::nullopt;
        if (!bytes) {
          return reject(where(member) + " is not a base64 string", value);
        }
        text = std::move(*bytes);
        return true;
      }
      if (!holds(value, JsonType::String)) {
        return wrongType(member, value, JsonType::String);
      }
      // The exact bytes, when given beside the string, stand for it whichever comes first.
      if ((seen & ReadMember::row(member.index, true).bit()) == 0) {
        // Reached only when no exact bytes came earlier; if they come later, the branch above
        // overwrites this.
        text = value.text;
      }
      return true;
    }
    case ColumnKind::Verbs:
      return holds(value, JsonType::Object) ? push(Place::Verbs)
                                            : wrongType(member, value, JsonType::Object);
    case ColumnKind::Count:
      return takeCount(member, value, file_.figures[member.figure()]);
    default:
      return skip(value);
  }
}

// Writes `into` only for a count from 0 to 2^64 - 1. A number such as -5 or 1.5 is refused with
// its text shown, and any other type by the name of its type.
bool MeasurementEvents::takeCount(ReadMember member, const Value& value, std::uint64_t& into) {
  if (value.kind == Kind::Count) {
    into = value.count;
    return true;
  }
  if (value.kind == Kind::OtherNumber) {
    return wrongShape(where(member) + " is " + shownNumber(value.text) + std::string(kNotACount));
  }
  return wrongType(member, value, JsonType::Count);
}

// Steps over a value without reading it. A scalar needs nothing more, but a container gets a
// Skipped frame, under which value() skips all that it holds.
bool MeasurementEvents::skip(const Value& value) {
  return value.kind == Kind::Object || value.kind == Kind::Array ? push(Place::Skipped) : true;
}

bool MeasurementEvents::push(Place place) {
  // Checked before the write below, which would otherwise run past the deepest frame.
  if (depth_ == kDeepestNesting) {
    return verdict_.refuse("nested more than " + std::to_string(kDeepestNesting) +
                           " levels deep at byte " + std::to_string(offset_));
  }
  frames_[depth_++] = Frame{place};
  if (place == Place::File) {
    // Each row starts from zero, so a figure or verb the document leaves out counts as 0 and
    // nothing carries over from the row before.
    file_ = FileFigures{};
    file_.key = ".";  // the root of a file that names none
    fileVerbs_.fill(0);
  }
  return true;
}

bool MeasurementEvents::finishFile(std::uint64_t seen) {
  // Only these two are required. The bit is that of the plain string, so a path given in base64
  // alone is still missing.
  for (const std::size_t required : {kReadPath, kReadLines}) {
    const ReadMember member = ReadMember::row(required);
    if ((seen & member.bit()) == 0) {
      return wrongShape(fileWhere() + "." + member.key() + " is missing");
    }
  }
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    const std::uint64_t figure = file_.figures[column];
    // Compares with the room left, because adding first could wrap round. With a sum of 2^64 - 10
    // there is room for 9, so a figure of 9 passes and 12 is refused.
    if (figure > kMost - figureSums_[column]) {
      return wrongShape(fileWhere() + " makes the sum of " +
                        std::string(kComparedColumns[column].key) + std::string(kSumTooLarge));
    }
    figureSums_[column] += figure;
  }
  // Counted first, so that the list is reserved once at the size it needs.
  std::size_t verbs = 0;
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    if (fileVerbs_[verb] > kMost - verbSums_[verb]) {
      return wrongShape(fileWhere() + " makes the sum of " + std::string(kVerbNames[verb]) +
                        std::string(kSumTooLarge));
    }
    verbSums_[verb] += fileVerbs_[verb];
    if (fileVerbs_[verb] != 0) {
      ++verbs;
    }
  }
  // Kept for every file: no spare capacity.
  file_.path.shrink_to_fit();
  file_.verbs.reserve(verbs);
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    if (fileVerbs_[verb] != 0) {
      file_.verbs.emplace_back(static_cast<std::uint8_t>(verb), fileVerbs_[verb]);
    }
  }
  // Leaves file_ moved from; push() gives it a new value when the next row opens.
  set_.files.push_back(std::move(file_));
  return true;
}

// All faults of shape go through here, so that the files are dropped as soon as the verdict holds
// back. None are added afterwards, because end() then no longer calls finishFile().
bool MeasurementEvents::wrongShape(std::string_view message) {
  const bool going = verdict_.wrongShape(message);
  if (verdict_.holdsBack()) {
    // Nothing of the document will be used now.
    set_.files = {};
  }
  return going;
}

// Skips the value when the parser is to go on, so that a container of the wrong type still has a
// frame for its end.
bool MeasurementEvents::reject(std::string_view message, const Value& value) {
  return wrongShape(message) && skip(value);
}

bool MeasurementEvents::wrongType(ReadMember member, const Value& value, JsonType expected) {
  return reject(
      where(member) + " is " + typeName(value) + ", not " + std::string(jsonTypeName(expected)),
      value);
}

bool MeasurementEvents::wrongElement(DocumentPart part, const std::string& at, const Value& value) {
  const DocumentMember& member = documentMember(part);
  return reject(std::string(member.key) + at + " is " + typeName(value) + ", not " +
                    std::string(jsonTypeName(member.element)),
                value);
}

bool MeasurementEvents::holds(const Value& value, JsonType type) {
  switch (type) {
    case JsonType::Count:
      // Negative numbers, fractions and integers beyond 64 bits arrive as OtherNumber and so do
      // not pass.
      return value.kind == Kind::Count;
    case JsonType::String:
      return value.kind == Kind::String;
    case JsonType::Object:
      return value.kind == Kind::Object;
    case JsonType::Array:
      break;
  }
  return value.kind == Kind::Array;
}

}  // namespace loctaly::scan
