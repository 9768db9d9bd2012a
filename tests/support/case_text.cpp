/*
 * Turns the text and folders of test cases into what the tests need: case names, argument lists
 * and the command put before a binary. splitArguments keeps empty words, and wrapperCommand builds
 * on it but takes them out again.
 */
#include "support/case_text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace loctaly::testing {

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Going on behind the inserted text lets `to` contain `from`: with "a" to "aa", "ba" becomes
    // "baa" and the search resumes at 3.
    at += to.size();
  }
  return text;
}

std::vector<std::string> splitArguments(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  std::vector<std::string> arguments;
  if (line.empty()) {
    return arguments;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = line.find(' ', start);
    // Without a further space the count is still larger than what is left, so substr takes the
    // rest.
    arguments.push_back(line.substr(start, space - start));
    if (space == std::string::npos) {
      return arguments;
    }
    start = space + 1;
  }
}

std::vector<std::string> wrapperCommand() {
  const char* text = std::getenv("LOCTALY_E2E_WRAPPER");
  std::vector<std::string> words = splitArguments(text == nullptr ? "" : text);
  std::erase(words, std::string());
  return words;
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      c = '_';
    }
  }
  return name;
}

std::vector<std::string> listCases(const std::string& casesDirectory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(casesDirectory)) {
    if (entry.is_directory()) {
      names.push_back(entry.path().filename().string());
    }
  }
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace loctaly::testing
