/*
 * Both functions answer with a JsonRefusal built from `shownName` whatever they are given: no file
 * is opened and no document is looked at.
 */
#include "scan/json_reader.hpp"

namespace loctaly::scan {

ReadMeasurement readMeasurementJson(platform::System&, const std::string&,
                                    std::string_view shownName) {
  return JsonRefusal{std::string(shownName) + ": cannot be read yet"};
}

ReadMeasurement parseMeasurementJson(std::string_view, std::string_view shownName) {
  return JsonRefusal{std::string(shownName) + ": cannot be read yet"};
}

}  // namespace loctaly::scan
