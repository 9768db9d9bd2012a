/*
 * Turns a JSON document's version and generator, in whichever order they arrive, into one decision
 * to read on or refuse. Each report of either records a state and ends in judge(), which waits for
 * both unless one alone rules the document out. Confirmation there also releases a shape fault
 * held back earlier.
 */
#include "scan/compare/measurement_verdict.hpp"

#include "scan/rows/json_document.hpp"

namespace loctaly::scan {
namespace {

// The versions read here, as a message names them: "1 or 2", "1 to 3".
std::string readVersions() {
  std::string versions = std::to_string(kOldestReadVersion);
  if (kNewestReadVersion != kOldestReadVersion) {
    versions += kNewestReadVersion == kOldestReadVersion + 1 ? " or " : " to ";
    versions += std::to_string(kNewestReadVersion);
  }
  return versions;
}

}  // namespace

bool MeasurementVerdict::version(std::uint64_t value) {
  version_ = value;
  versionText_ = std::to_string(value);
  versionState_ = value >= kOldestReadVersion && value <= kNewestReadVersion ? Version::Readable
                                                                             : Version::Unreadable;
  return judge();
}

bool MeasurementVerdict::versionBeyondCounts(std::string_view integerText) {
  constexpr std::size_t kLongest = 24;
  // A cut text keeps 21 characters and adds three dots, 24 in all: a 30-digit version shows its
  // first 21 digits.
  versionText_ = integerText.size() <= kLongest
                     ? std::string(integerText)
                     : std::string(integerText.substr(0, kLongest - 3)) + "...";
  versionState_ = Version::Unreadable;
  return judge();
}

bool MeasurementVerdict::noIntegerVersion() {
  versionState_ = Version::NotInteger;
  return judge();
}

bool MeasurementVerdict::generator(std::optional<std::string_view> text) {
  const bool ours = text && text->starts_with(generatorPrefix());
  if (ours) {
    generator_ = std::string(*text);
  }
  generatorState_ = ours ? Generator::Ours : Generator::NotOurs;
  return judge();
}

bool MeasurementVerdict::judge() {
  if (generatorState_ == Generator::NotOurs || versionState_ == Version::NotInteger) {
    return refuse("not a JSON output of loctaly-scan");
  }
  // An unreadable version met first passes here with true, so that a foreign generator after it is
  // refused as not ours rather than for its version.
  if (generatorState_ == Generator::Unknown || versionState_ == Version::Unknown) {
    return true;
  }
  if (versionState_ == Version::Unreadable) {
    return refuse("JSON version " + versionText_ + " is not one this loctaly-scan reads (" +
                  readVersions() + ")");
  }
  confirmed_ = true;
  return heldBack_ ? refuse(*heldBack_) : true;
}

bool MeasurementVerdict::wrongShape(std::string_view message) {
  if (confirmed_) {
    return refuse(message);
  }
  // Of several faults met before confirmation, the first is the one told.
  if (!heldBack_) {
    heldBack_ = std::string(message);
  }
  return true;
}

bool MeasurementVerdict::refuse(std::string_view message) {
  // The first refusal stands: a later call, refuseUnconfirmed() included, still returns false but
  // leaves the message as it was.
  if (!refusal_) {
    refusal_ = JsonRefusal{name_ + ": " + std::string(message)};
  }
  return false;
}

void MeasurementVerdict::refuseInstead(std::string_view message) {
  refusal_ = JsonRefusal{name_ + ": " + std::string(message)};
}

void MeasurementVerdict::refuseUnconfirmed() {
  static_cast<void>(refuse("not a JSON output of loctaly-scan"));
}

}  // namespace loctaly::scan
