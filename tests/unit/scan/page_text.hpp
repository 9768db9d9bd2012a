#pragma once

// Reading a page's text in tests without an HTML parser: attribute values and counts.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::testing {

/// Every value of `attribute` in `text`, in order.
inline std::vector<std::string> valuesOf(const std::string& text, std::string_view attribute) {
  std::vector<std::string> values;
  const std::string key = " " + std::string(attribute) + "=\"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const std::size_t value = at + key.size();
    values.push_back(text.substr(value, text.find('"', value) - value));
  }
  return values;
}

/// How many times `what` stands in `text`.
inline std::size_t count(const std::string& text, std::string_view what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

}  // namespace loctaly::testing
