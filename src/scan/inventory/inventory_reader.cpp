#include "scan/inventory/inventory_reader.hpp"

#include "analysis/format_detection.hpp"
#include "analysis/source_directive.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace loctaly::scan {

namespace {

using analysis::SourceFormat;

enum class CharClass : std::uint8_t { Space, Word, Quote, Period, Star, Open, Close, Colon, Other };

constexpr auto kClasses = [] {
  std::array<CharClass, 256> classes{};
  for (std::size_t c = 0; c < classes.size(); ++c) {
    classes[c] = c >= 0x80 ? CharClass::Word : CharClass::Other;
  }
  for (const char c : std::string_view(" ,;\t\r\0", 6)) {
    classes[static_cast<unsigned char>(c)] = CharClass::Space;
  }
  for (unsigned char c = 'A'; c <= 'Z'; ++c) {
    classes[c] = CharClass::Word;
    classes[c | 0x20U] = CharClass::Word;
  }
  for (unsigned char c = '0'; c <= '9'; ++c) {
    classes[c] = CharClass::Word;
  }
  for (const char c : std::string_view("-_#@$")) {
    classes[static_cast<unsigned char>(c)] = CharClass::Word;
  }
  classes['\''] = classes['"'] = CharClass::Quote;
  classes['.'] = CharClass::Period;
  classes['*'] = CharClass::Star;
  classes['('] = CharClass::Open;
  classes[')'] = CharClass::Close;
  classes[':'] = CharClass::Colon;
  return classes;
}();

CharClass classOf(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

// Where the code of a line ends in each layout that keeps columns.
constexpr std::size_t kFixedEnd = 72;
constexpr std::size_t kVariableEnd = 250;
constexpr std::size_t kIndicator = 6;
constexpr std::size_t kTabWidth = 8;
// The most of a free line that is read, and kept of a line a piece cut.
constexpr std::size_t kLongestLine = std::size_t{64} * 1024;

constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;

std::uint64_t eightBytesAt(const char* at) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, at, sizeof(bytes));
  return bytes;
}

// Code is mostly spaces: indentation, and the padding to column 72. Both are passed 8 bytes at
// a time.
std::size_t skipSpaces(std::string_view text, std::size_t from) {
  while (from + 8 <= text.size()) {
    const std::uint64_t others = eightBytesAt(text.data() + from) ^ kEightSpaces;
    if (others != 0) {
      // The first byte that is no space, in memory order.
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(others)
                                                                 : std::countl_zero(others);
      return from + static_cast<std::size_t>(bit) / 8;
    }
    from += 8;
  }
  while (from < text.size() && text[from] == ' ') {
    ++from;
  }
  return from;
}

std::string_view withoutTrailingSpaces(std::string_view text) {
  std::size_t end = text.size();
  while (end >= 8 && eightBytesAt(text.data() + end - 8) == kEightSpaces) {
    end -= 8;
  }
  while (end > 0 && text[end - 1] == ' ') {
    --end;
  }
  return text.substr(0, end);
}

// The lengths a keyword of each initial has, bit n for n bytes: most words, data names, are
// told from keywords without a look into the table.
constexpr auto kKeywordLengths = [] {
  std::array<std::uint32_t, 32> lengths{};
  for (const auto& spelling : inventory_keywords::detail::kSpellings) {
    lengths[static_cast<std::size_t>(spelling.word[0] & 0x1F)] |= std::uint32_t{1}
                                                                  << spelling.word.size();
  }
  return lengths;
}();

bool mayBeKeyword(std::string_view word) {
  return word.size() < 32 &&
         ((kKeywordLengths[static_cast<std::size_t>(word[0] & 0x1F)] >> word.size()) & 1U) != 0;
}

}  // namespace

void InventoryReader::begin(SourceFormat layout) {
  analysis_.begin();
  layout_ = layout == SourceFormat::Auto ? SourceFormat::Fixed : layout;
  lineNumber_ = 0;
  ended_ = false;
  partial_.clear();
  literal_.clear();
  literalOpen_ = false;
}

void InventoryReader::feed(std::string_view bytes) {
  if (ended_) {
    return;
  }
  const void* mark = std::memchr(bytes.data(), 0x1A, bytes.size());
  if (mark != nullptr) {
    bytes =
        bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(mark) - bytes.data()));
    ended_ = true;
  }
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) {
      partial_.append(bytes.substr(0, kLongestLine - std::min(kLongestLine, partial_.size())));
      return;
    }
    const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    if (partial_.empty()) {
      line(bytes.substr(0, end));
    } else {
      partial_.append(
          bytes.substr(0, std::min(end, kLongestLine - std::min(kLongestLine, partial_.size()))));
      line(partial_);
      partial_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
}

void InventoryReader::finish() {
  if (!partial_.empty()) {
    line(partial_);
    partial_.clear();
  }
  closeLiteral();
  analysis_.finish();
}

void InventoryReader::codeLine(std::uint64_t number, std::string_view code, bool continuation) {
  lineNumber_ = number;
  this->code(withoutTrailingSpaces(code), continuation);
}

void InventoryReader::line(std::string_view bytes) {
  ++lineNumber_;
  bytes = bytes.substr(0, kLongestLine);
  if (!bytes.empty() && bytes.back() == '\r') {
    bytes.remove_suffix(1);
  }
  if (layout_ == SourceFormat::Free) {
    freeLine(bytes);
    return;
  }
  const std::size_t end = layout_ == SourceFormat::Variable ? kVariableEnd : kFixedEnd;
  if (std::memchr(bytes.data(), '\t', std::min(bytes.size(), end)) != nullptr) {
    // Tabs move to stops every 8 columns, so the columns are the ones an editor shows.
    expanded_.clear();
    for (const char c : bytes) {
      if (expanded_.size() >= end) {
        break;
      }
      if (c == '\t') {
        expanded_.append(kTabWidth - expanded_.size() % kTabWidth, ' ');
      } else {
        expanded_.push_back(c);
      }
    }
    bytes = expanded_;
  }
  fixedLine(bytes.substr(0, end));
}

void InventoryReader::fixedLine(std::string_view bytes) {
  if (bytes.size() <= kIndicator) {
    return;
  }
  const char indicator = bytes[kIndicator];
  if (indicator == '*' || indicator == '/') {
    return;
  }
  const std::size_t first = skipSpaces(bytes, kIndicator);
  if (first >= bytes.size()) {
    return;
  }
  if (bytes[first] == '>' || bytes[first] == '$') {
    const analysis::SourceDirective directive =
        analysis::readSourceDirective(bytes.substr(first), true);
    if (directive != analysis::SourceDirective::None) {
      if (analysis::setsLayout(directive)) {
        layout_ = directive == analysis::SourceDirective::Free       ? SourceFormat::Free
                  : directive == analysis::SourceDirective::Variable ? SourceFormat::Variable
                                                                     : SourceFormat::Fixed;
      }
      return;
    }
  }
  code(withoutTrailingSpaces(bytes.substr(kIndicator + 1)), indicator == '-');
}

void InventoryReader::freeLine(std::string_view bytes) {
  std::size_t first = 0;
  while (first < bytes.size() && (bytes[first] == ' ' || bytes[first] == '\t')) {
    ++first;
  }
  if (first >= bytes.size()) {
    return;
  }
  bytes.remove_prefix(first);
  if (bytes[0] == '>' || bytes[0] == '$') {
    const analysis::SourceDirective directive = analysis::readSourceDirective(bytes, true);
    if (directive != analysis::SourceDirective::None) {
      if (analysis::setsLayout(directive)) {
        layout_ = directive == analysis::SourceDirective::Free       ? SourceFormat::Free
                  : directive == analysis::SourceDirective::Variable ? SourceFormat::Variable
                                                                     : SourceFormat::Fixed;
      }
      return;
    }
    if (bytes.size() >= 3 && bytes[1] == '>' && (bytes[2] | 0x20) == 'd') {
      bytes.remove_prefix(3);  // a debugging line: its code follows >>D
    }
  }
  code(bytes, false);
}

void InventoryReader::emit(TokenKind kind, std::string_view text) {
  if (kind != TokenKind::Period && !analysis_.takesNames()) {
    return;  // a literal, a parenthesis or an operator amid a statement changes nothing
  }
  Token token;
  token.kind = kind;
  token.text = text;
  token.line = lineNumber_;
  analysis_.take(token);
}

void InventoryReader::word(std::string_view text) {
  auto keyword = inventory_keywords::Keyword::None;
  if (static_cast<unsigned>(static_cast<unsigned char>(text[0] | 0x20)) - 'a' < 26U) {
    if (mayBeKeyword(text)) {
      keyword = inventory_keywords::keywordOf(text);
    }
    if (keyword == inventory_keywords::Keyword::None && text.size() > 4 &&
        (text[0] | 0x20) == 'e' && (text[1] | 0x20) == 'n' && (text[2] | 0x20) == 'd' &&
        text[3] == '-') {
      keyword = inventory_keywords::Keyword::Terminator;
    }
  }
  if (keyword == inventory_keywords::Keyword::None ? !analysis_.takesNames()
                                                   : !analysis_.takesKeyword(keyword)) {
    return;
  }
  Token token;
  token.kind = TokenKind::Word;
  token.keyword = keyword;
  token.text = text;
  token.line = lineNumber_;
  analysis_.take(token);
}

void InventoryReader::closeLiteral() {
  if (!literalOpen_) {
    return;
  }
  literalOpen_ = false;
  // Left open and not continued, a literal ends with its line, the spaces that pad it aside.
  std::string_view text(literal_);
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  Token token;
  token.kind = TokenKind::Literal;
  token.text = text;
  token.line = literalLine_;
  analysis_.take(token);
}

std::size_t InventoryReader::readLiteral(std::string_view text, std::size_t from) {
  for (;;) {
    const std::size_t closing = text.find(quote_, from);
    if (closing == std::string_view::npos) {
      literal_.append(text.substr(from));
      literalOpen_ = true;
      return text.size();
    }
    if (closing + 1 < text.size() && text[closing + 1] == quote_) {
      literal_.append(text.substr(from, closing + 1 - from));  // the doubled quote is one
      from = closing + 2;
      continue;
    }
    literal_.append(text.substr(from, closing - from));
    literalOpen_ = false;
    Token token;
    token.kind = TokenKind::Literal;
    token.text = literal_;
    token.line = literalLine_;
    analysis_.take(token);
    return closing + 1;
  }
}

void InventoryReader::code(std::string_view text, bool continuation) {
  std::size_t at = 0;
  if (literalOpen_) {
    at = skipSpaces(text, 0);
    if (continuation && at < text.size() && text[at] == quote_) {
      at = readLiteral(text, at + 1);
    } else {
      closeLiteral();
      at = 0;
    }
  }
  const std::size_t size = text.size();
  while (at < size) {
    const char c = text[at];
    const CharClass kind = classOf(c);
    if (kind == CharClass::Word) {
      // A period within a word, not followed by a space, is part of it: 1.5, SCHEMA.PROC.
      std::size_t end = at + 1;
      for (;;) {
        while (end < size && classOf(text[end]) == CharClass::Word) {
          ++end;
        }
        if (end + 1 < size && text[end] == '.' && classOf(text[end + 1]) == CharClass::Word)
            [[unlikely]] {
          end += 2;
          continue;
        }
        break;
      }
      word(text.substr(at, end - at));
      at = end;
      continue;
    }
    if (kind == CharClass::Space) {
      at = c == ' ' ? skipSpaces(text, at + 1) : at + 1;
      continue;
    }
    switch (kind) {
      case CharClass::Quote: {
        quote_ = c;
        literalLine_ = lineNumber_;
        const std::size_t from = at + 1;
        const std::size_t closing = text.find(c, from);
        if (closing != std::string_view::npos && (closing + 1 >= size || text[closing + 1] != c)) {
          // The usual literal, closed on its line without a doubled quote: no copy.
          emit(TokenKind::Literal, text.substr(from, closing - from));
          at = closing + 1;
          continue;
        }
        literal_.clear();
        at = readLiteral(text, from);
        continue;
      }
      case CharClass::Period:
        emit(at + 1 >= size || classOf(text[at + 1]) == CharClass::Space ? TokenKind::Period
                                                                         : TokenKind::Other);
        ++at;
        continue;
      case CharClass::Star:
        if (at + 1 < size && text[at + 1] == '>') {
          return;  // a floating comment ends the line's code
        }
        emit(TokenKind::Other);
        ++at;
        continue;
      case CharClass::Open:
        emit(TokenKind::OpenParen);
        ++at;
        continue;
      case CharClass::Close:
        emit(TokenKind::CloseParen);
        ++at;
        continue;
      case CharClass::Colon:
        emit(TokenKind::Colon);
        ++at;
        continue;
      default:
        emit(TokenKind::Other);
        ++at;
        continue;
    }
  }
}

SourceFormat openingLayout(std::string_view opening) {
  return analysis::opensFree(opening, analysis::DetectionRule::Areas) ? SourceFormat::Free
                                                                      : SourceFormat::Fixed;
}

void takeInventory(std::string_view text, SourceInventory& out, SourceFormat layout) {
  if (layout == SourceFormat::Auto) {
    std::string opening(text.substr(0, analysis::kOpeningBytes));
    const std::size_t size = opening.size();
    opening.append(16, ' ');
    layout = openingLayout(std::string_view(opening).substr(0, size));
  }
  InventoryReader reader(out);
  reader.begin(layout);
  reader.feed(text);
  reader.finish();
}

}  // namespace loctaly::scan
