/*
 * Turns the text of a directive line into the source layout it asks for. The prefix chooses the
 * path, ">>" for the SOURCE form and "$" for the SET form, and each reader gets the text behind
 * it. Both split that text with the same word reader and end in one shared reading of the layout's
 * name. No state outlives a call.
 */
#include "analysis/source_directive.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace loctaly::analysis {

namespace {

constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Whether `word` is `keyword` (upper case) in any ASCII case.
bool isKeyword(std::string_view word, std::string_view keyword) {
  // The sizes must be compared first: `std::equal` is bounded by `keyword` alone and would run
  // past the end of a shorter `word`.
  return word.size() == keyword.size() &&
         std::equal(keyword.begin(), keyword.end(), word.begin(),
                    [](char upper, char c) { return upperCase(c) == upper; });
}

// The words of a directive, separated by spaces.
class Words {
 public:
  explicit Words(std::string_view text) : rest_(text) {}

  /// The next word, or empty after the last.
  std::string_view next() {
    // With nothing but spaces left the search gives npos; clamped to the size, it empties `rest_`,
    // so this call and later ones return an empty word.
    const std::size_t start = std::min(rest_.find_first_not_of(' '), rest_.size());
    rest_.remove_prefix(start);
    const std::size_t end = std::min(rest_.find(' '), rest_.size());
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }

 private:
  std::string_view rest_;
};

// The layout a name asks for; a period may end the directive.
SourceDirective layoutNamed(std::string_view name, bool variableLayout) {
  if (name.ends_with('.')) {
    name.remove_suffix(1);
  }
  if (isKeyword(name, "FREE")) {
    return SourceDirective::Free;
  }
  if (isKeyword(name, "FIXED")) {
    return SourceDirective::Fixed;
  }
  if (isKeyword(name, "VARIABLE")) {
    return variableLayout ? SourceDirective::Variable : SourceDirective::Fixed;
  }
  return SourceDirective::Other;
}

// After ">>": SOURCE [FORMAT] [IS] name.
SourceDirective sourceDirective(std::string_view text, bool variableLayout) {
  // ">>D" alone or before a space is a debugging line, while ">>DEFINE" has 'E' there and goes on
  // to be Other.
  if (!text.empty() && upperCase(text[0]) == 'D' && (text.size() == 1 || text[1] == ' ')) {
    return SourceDirective::None;
  }
  Words words(text);
  if (!isKeyword(words.next(), "SOURCE")) {
    return SourceDirective::Other;
  }
  std::string_view word = words.next();
  if (isKeyword(word, "FORMAT")) {
    word = words.next();
  }
  if (isKeyword(word, "IS")) {
    word = words.next();
  }
  // When the name is absent `word` is empty, which comes out as Other.
  return layoutNamed(word, variableLayout);
}

// After "$": SET, then any options, SOURCEFORMAT"name" among them.
SourceDirective setDirective(std::string_view text, bool variableLayout) {
  Words words(text);
  if (!isKeyword(words.next(), "SET")) {
    return SourceDirective::Other;
  }
  constexpr std::string_view kOption = "SOURCEFORMAT";
  SourceDirective found = SourceDirective::Other;
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    // The two extra bytes are the delimiters, so `value.size() - 2` below cannot wrap.
    if (word.size() < kOption.size() + 2 || !isKeyword(word.substr(0, kOption.size()), kOption)) {
      continue;
    }
    const std::string_view value = word.substr(kOption.size());
    const char open = value.front();
    const char close = open == '(' ? ')' : open;
    if ((open == '"' || open == '\'' || open == '(') && value.back() == close) {
      const SourceDirective named = layoutNamed(value.substr(1, value.size() - 2), variableLayout);
      // An unknown name leaves an earlier layout standing: "FREE" followed by "X" stays Free.
      if (named != SourceDirective::Other) {
        found = named;
      }
    }
  }
  return found;
}

}  // namespace

SourceDirective readSourceDirective(std::string_view text, bool variableLayout) {
  if (text.starts_with(">>")) {
    return sourceDirective(text.substr(2), variableLayout);
  }
  if (text.starts_with('$')) {
    return setDirective(text.substr(1), variableLayout);
  }
  return SourceDirective::None;
}

}  // namespace loctaly::analysis
