/*
 * Supplies the program's name and version for the documents and the wording of JSON types for
 * messages.
 */
#include "scan/rows/json_document.hpp"

namespace loctaly::scan {
namespace {

constexpr std::string_view kOwnGenerator = "loctaly-scan " LOCTALY_VERSION;

}  // namespace

std::string_view ownGenerator() {
  return kOwnGenerator;
}

std::string_view generatorPrefix() {
  // Cuts just after the first space, so "loctaly-scan 1.2.0" gives "loctaly-scan " whatever the
  // version.
  return kOwnGenerator.substr(0, kOwnGenerator.find(' ') + 1);
}

std::string_view jsonTypeName(JsonType type) {
  switch (type) {
    case JsonType::Count:
      return "a count";
    case JsonType::String:
      return "a string";
    case JsonType::Object:
      return "an object";
    case JsonType::Array:
      break;
  }
  return "an array";
}

}  // namespace loctaly::scan
