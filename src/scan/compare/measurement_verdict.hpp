#pragma once

#include "scan/compare/json_reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loctaly::scan {

/// Whose a JSON document is, of which version, and which of its faults is told: the one
/// refusal of a document read as a measurement.
///
/// What the document is comes before what is wrong with its shape: a fault of shape met before
/// `version` and `generator` are both known is held back, and told only once they show the
/// document to be one of ours of a version read here. So a document of another program, or of
/// a version not read here, is refused for that whatever else is wrong with it; only a fault
/// that stops the reading (bytes that are not JSON, nesting too deep, a failed read) is told
/// before it is known.
class MeasurementVerdict {
 public:
  /// `shownName` begins every message.
  explicit MeasurementVerdict(std::string_view shownName) : name_(shownName) {}

  // What `version` holds: an integer that fits in 64 bits, the text of one that does not (or
  // of a negative one), or anything else. Each of these and `generator` returns whether to go
  // on reading: false once the document is refused.
  bool version(std::uint64_t value);
  bool versionBeyondCounts(std::string_view integerText);
  bool noIntegerVersion();
  /// What `generator` holds: a string, or nothing when it is no string.
  bool generator(std::optional<std::string_view> text);

  /// A fault of shape, `message` without the name: refused at once when the document is known
  /// to be ours and readable, held back otherwise (then true: read on, for version and
  /// generator alone).
  bool wrongShape(std::string_view message);
  /// Refuses at once, whatever is known: `message` without the name. Returns false.
  bool refuse(std::string_view message);
  /// Refuses with a message that is whole but for the name (a failed read's reason), in place
  /// of any refusal made before: the reading that led to it cannot be trusted.
  void refuseInstead(std::string_view message);
  /// Refuses a document that ended before its version and generator showed it to be ours.
  void refuseUnconfirmed();

  /// Whether a fault is held back: nothing more of the document is used but version and
  /// generator.
  [[nodiscard]] bool holdsBack() const { return heldBack_.has_value(); }
  [[nodiscard]] bool confirmed() const { return confirmed_; }
  [[nodiscard]] const std::optional<JsonRefusal>& refusal() const { return refusal_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  /// Once confirmed: the generator and version the document gives.
  [[nodiscard]] const std::string& generatorText() const { return generator_; }
  [[nodiscard]] std::uint64_t versionNumber() const { return version_; }

 private:
  enum class Version : std::uint8_t { Unknown, Readable, Unreadable, NotInteger };
  enum class Generator : std::uint8_t { Unknown, Ours, NotOurs };

  bool judge();

  std::string name_;
  std::optional<JsonRefusal> refusal_;
  std::optional<std::string> heldBack_;
  Version versionState_ = Version::Unknown;
  std::string versionText_;
  std::uint64_t version_ = 0;
  Generator generatorState_ = Generator::Unknown;
  std::string generator_;
  bool confirmed_ = false;
};

}  // namespace loctaly::scan
