#include "scan/rows/list_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {
namespace {

using namespace std::string_view_literals;

// Splits `text` at each `separator` that no backslash escapes, removing the escapes; nullopt
// for a backslash at the end.
std::optional<std::vector<std::string>> splitEscaped(std::string_view text, char separator) {
  std::vector<std::string> parts(1);
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '\\') {
      if (++index == text.size()) {
        return std::nullopt;
      }
      parts.back() += text[index];
    } else if (text[index] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[index];
    }
  }
  return parts;
}

// Reads a copies text back as its documentation says a reader may: the statements at the
// unescaped ';', the line after each one's last '@', the library after an unescaped " OF ".
std::optional<std::vector<CopyReference>> readCopyList(std::string_view text) {
  std::vector<CopyReference> copies;
  if (text.empty()) {
    return copies;
  }
  // The escaped texts of the statements: split by hand, keeping the escapes for the next step.
  std::vector<std::string_view> items;
  std::size_t start = 0;
  for (std::size_t index = 0; index <= text.size(); ++index) {
    if (index == text.size() || text[index] == ';') {
      items.push_back(text.substr(start, index - start));
      start = index + 1;
    } else if (text[index] == '\\') {
      ++index;
    }
  }
  for (const std::string_view item : items) {
    const std::size_t at = item.rfind('@');
    if (at == std::string_view::npos) {
      return std::nullopt;
    }
    CopyReference copy;
    copy.line = std::stoull(std::string(item.substr(at + 1)));
    const auto parts = splitEscaped(item.substr(0, at), ' ');
    if (!parts || (parts->size() != 1 && parts->size() != 3) ||
        (parts->size() == 3 && (*parts)[1] != "OF")) {
      return std::nullopt;
    }
    copy.name = parts->front();
    copy.library = parts->size() == 3 ? parts->back() : std::string();
    copies.push_back(copy);
  }
  return copies;
}

struct CopyListCase {
  const char* name;
  std::vector<CopyReference> copies;
  std::string_view text;
};

TEST(AppendCopyList, WritesReadableTextThatGivesEveryByteBack) {
  const std::vector<CopyListCase> cases = {
      {"none", {}, ""},
      {"a name", {{"CUSTREC", "", 12}}, "CUSTREC@12"},
      {"a name and a library, then another",
       {{"REC", "CPYLIB", 3}, {"X-1", "", 40}},
       "REC OF CPYLIB@3;X-1@40"},
      {"a name with the separators and escapes in it",
       {{"a;b c\\d", "l ib;", 1}},
       "a\\;b\\ c\\\\d OF l\\ ib\\;@1"},
      {"a name that reads like a library", {{"A OF B", "", 2}}, "A\\ OF\\ B@2"},
      {"'@' and digits inside a name", {{"X@12", "", 7}}, "X@12@7"},
      {"bytes of every kind are copied", {{"\x01\xFF\n\"", "\t", 9}}, "\x01\xFF\n\" OF \t@9"},
      {"an empty name", {{"", "", 5}}, "@5"},
  };
  for (const CopyListCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::string text;
    appendCopyList(text, row.copies);
    EXPECT_EQ(text, row.text);
    EXPECT_EQ(readCopyList(text), row.copies);
  }
}

TEST(AppendPathList, EscapesOnlyTheSeparatorAndTheEscape) {
  const std::vector<std::string> paths = {"a/REC.cpy", "b c/x;y\\z", "", "\xFF"};
  std::string text;
  appendPathList(text, paths);
  EXPECT_EQ(text, "a/REC.cpy;b c/x\\;y\\\\z;;\xFF"sv);
  EXPECT_EQ(splitEscaped(text, ';'), paths);
  std::string none;
  appendPathList(none, {});
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace loctaly::scan
