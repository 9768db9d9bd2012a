#include "scan/inventory/inventory_reader.hpp"

#include "analysis/format_detection.hpp"
#include "analysis/source_directive.hpp"
#include "textio/byte_blocks.hpp"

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
// The blocks of a fixed line tested at once: its 72 columns and 8 more.
constexpr std::size_t kRecordBlocks = 5;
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

// Whether `text` holds a tab: 16 bytes a test, the last test ending at the last byte, as a call
// to memchr costs more than the whole line's tests.
bool holdsTab(std::string_view text) {
  constexpr std::size_t kBlock = textio::kBlockSize;
  if (text.size() < kBlock) {
    return text.find('\t') != std::string_view::npos;
  }
  std::uint32_t tabs = 0;
  for (std::size_t at = 0; at + kBlock <= text.size(); at += kBlock) {
    tabs |= textio::tabs(text.data() + at);
  }
  return (tabs | textio::tabs(text.data() + text.size() - kBlock)) != 0;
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

// The same for the keywords the analysis acts on amid a statement: while it expects nothing,
// every other word is passed over unread.
constexpr auto kActingLengths = [] {
  std::array<std::uint32_t, 32> lengths{};
  for (const auto& spelling : inventory_keywords::detail::kSpellings) {
    if (inventory_keywords::actsAmidStatement(spelling.keyword)) {
      lengths[static_cast<std::size_t>(spelling.word[0] & 0x1F)] |= std::uint32_t{1}
                                                                    << spelling.word.size();
    }
  }
  return lengths;
}();

bool mayAct(const char* word, std::size_t length) {
  const auto first = static_cast<unsigned>(static_cast<unsigned char>(word[0] | 0x20));
  return first - 'a' < 26U && length < 32 && ((kActingLengths[first & 0x1FU] >> length) & 1U) != 0;
}

// The code is read in windows of this many bytes, one bit a byte in each mask.
constexpr std::size_t kWindow = 64;

// The masks of a window of fewer than 16 bytes, byte by byte: nothing past them is read.
void shortMarks(const char* at, std::size_t count, std::uint64_t& word, std::uint64_t& blank,
                std::uint64_t& period) {
  word = period = 0;
  blank = ~std::uint64_t{0} << count;
  for (std::size_t i = 0; i < count; ++i) {
    const CharClass kind = classOf(at[i]);
    word |= std::uint64_t{kind == CharClass::Word} << i;
    blank |= std::uint64_t{kind == CharClass::Space} << i;
    period |= std::uint64_t{kind == CharClass::Period} << i;
  }
}

// Adds the marks of the block of `size` bytes that ends at byte `end` of the window, of which
// only the last `rest` are new: blocks that hold bytes past the window are never read.
void addTail(const textio::CodeBytes& marks, std::size_t size, std::size_t end, std::size_t rest,
             std::uint64_t& word, std::uint64_t& blank, std::uint64_t& period) {
  const auto drop = static_cast<unsigned>(size - rest);
  const std::uint64_t inside = (std::uint64_t{1} << rest) - 1;
  const std::size_t from = end - rest;
  word |= ((marks.word >> drop) & inside) << from;
  blank |= ((marks.blank >> drop) & inside) << from;
  period |= ((marks.period >> drop) & inside) << from;
}

// The masks of a window of `count` bytes, whose bytes past `count` may not be readable: the last
// block tested ends at the last byte, and every bit past `count` is blank.
void baselineMarks(const char* at, std::size_t count, std::uint64_t& word, std::uint64_t& blank,
                   std::uint64_t& period) {
  constexpr std::size_t kBlock = textio::kBlockSize;
  if (count == kWindow) {
    textio::codeBytes64(at, word, blank, period);
    return;
  }
  if (count < kBlock) {
    shortMarks(at, count, word, blank, period);
    return;
  }
  word = period = 0;
  blank = ~std::uint64_t{0} << count;
  std::size_t block = 0;
  for (; block + kBlock <= count; block += kBlock) {
    const textio::CodeBytes marks = textio::codeBytes(at + block);
    word |= std::uint64_t{marks.word} << block;
    blank |= std::uint64_t{marks.blank} << block;
    period |= std::uint64_t{marks.period} << block;
  }
  if (block < count) {
    addTail(textio::codeBytes(at + count - kBlock), kBlock, count, count - block, word, blank,
            period);
  }
}

// The same by AVX2.
LOCTALY_COMPILED_FOR_AVX2 void avx2Marks(const char* at, std::size_t count, std::uint64_t& word,
                                         std::uint64_t& blank, std::uint64_t& period) {
  constexpr std::size_t kHalf = kWindow / 2;
  constexpr std::size_t kBlock = textio::kBlockSize;
  if (count == kWindow) {
    textio::Avx2Marks::code64(at, word, blank, period);
    return;
  }
  if (count < kBlock) {
    shortMarks(at, count, word, blank, period);
    return;
  }
  const std::size_t size = count >= kHalf ? kHalf : kBlock;
  const textio::CodeBytes first =
      size == kHalf ? textio::Avx2Marks::code32(at) : textio::Avx2Marks::code16(at);
  word = first.word;
  blank = first.blank | (~std::uint64_t{0} << count);
  period = first.period;
  if (count > size) {
    addTail(size == kHalf ? textio::Avx2Marks::code32(at + count - kHalf)
                          : textio::Avx2Marks::code16(at + count - kBlock),
            size, count, count - size, word, blank, period);
  }
}

using WindowMarks = void (*)(const char*, std::size_t, std::uint64_t&, std::uint64_t&,
                             std::uint64_t&);
const WindowMarks kMarks = textio::processorRunsAvx2() ? avx2Marks : baselineMarks;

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
  // Line ends are found among the low bytes of 64 at a time (CR, TAB and NUL are low too), as a
  // call to memchr for each short line costs more than the tests.
  const std::size_t size = bytes.size();
  std::size_t begin = 0;  // the first byte of the line being found
  std::size_t next = 0;   // the first byte not yet tested
  std::size_t block = 0;  // where the block `low` marks begins
  std::uint64_t low = 0;  // the low bytes of that block not yet looked at
  for (;;) {
    std::size_t end = 0;
    if (low != 0) {
      const auto i = static_cast<std::size_t>(std::countr_zero(low));
      low &= low - 1;
      if (bytes[block + i] != '\n') {
        continue;
      }
      end = block + i;
    } else if (next + kWindow <= size) {
      block = next;
      low = textio::lowBytes64(bytes.data() + next);
      next += kWindow;
      continue;
    } else {
      const void* found = std::memchr(bytes.data() + next, '\n', size - next);
      if (found == nullptr) {
        break;
      }
      end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
      next = end + 1;
    }
    if (partial_.empty()) {
      readableEnd_ = bytes.data() + size;
      line(bytes.substr(begin, end - begin));
      readableEnd_ = nullptr;
    } else {
      partial_.append(bytes.substr(
          begin, std::min(end - begin, kLongestLine - std::min(kLongestLine, partial_.size()))));
      line(partial_);
      partial_.clear();
    }
    begin = end + 1;
  }
  partial_.append(bytes.substr(begin, kLongestLine - std::min(kLongestLine, partial_.size())));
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
  if (layout_ == SourceFormat::Fixed && readableEnd_ != nullptr &&
      static_cast<std::size_t>(readableEnd_ - bytes.data()) >= kRecordBlocks * textio::kBlockSize &&
      quickFixedLine(bytes)) {
    return;
  }
  const std::size_t end = layout_ == SourceFormat::Variable ? kVariableEnd : kFixedEnd;
  if (holdsTab(bytes.substr(0, std::min(bytes.size(), end)))) {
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
    readableEnd_ = nullptr;
  }
  fixedLine(bytes.substr(0, end));
}

bool InventoryReader::quickFixedLine(std::string_view bytes) {
  // One test of the line's first 80 bytes finds its tabs, where its code begins and where it
  // ends, where the loops that find them one after the other would each guess wrong at the end.
  if (bytes.size() <= kIndicator) {
    return true;
  }
  const char indicator = bytes[kIndicator];
  if (indicator == '*' || indicator == '/') {
    return true;
  }
  std::uint64_t spaces = 0;
  std::uint64_t tabs = 0;
  for (std::size_t block = 0; block < 4; ++block) {
    spaces |= std::uint64_t{textio::spaces(bytes.data() + block * textio::kBlockSize)}
              << (block * textio::kBlockSize);
    tabs |= std::uint64_t{textio::tabs(bytes.data() + block * textio::kBlockSize)}
            << (block * textio::kBlockSize);
  }
  // Bytes 64 to 79: only those up to column 72 count.
  const std::uint32_t lastSpaces = textio::spaces(bytes.data() + 4 * textio::kBlockSize);
  const std::uint32_t lastTabs = textio::tabs(bytes.data() + 4 * textio::kBlockSize);
  const std::size_t size = std::min(bytes.size(), kFixedEnd);
  const std::uint64_t inside = size >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
  const std::uint32_t lastInside =
      size > 64 ? (std::uint32_t{1} << (size - 64)) - 1 : std::uint32_t{0};
  if ((tabs & inside) != 0 || (lastTabs & lastInside) != 0) {
    return false;
  }
  const std::uint64_t others = ~spaces & inside & (~std::uint64_t{0} << kIndicator);
  const std::uint32_t lastOthers = ~lastSpaces & lastInside;
  if (others == 0 && lastOthers == 0) {
    return true;  // a blank line
  }
  const std::size_t first = others != 0
                                ? static_cast<std::size_t>(std::countr_zero(others))
                                : 64 + static_cast<std::size_t>(std::countr_zero(lastOthers));
  if (bytes[first] == '>' || bytes[first] == '$') {
    return false;  // maybe a directive: read as every line is
  }
  const std::size_t end = lastOthers != 0
                              ? 64 + static_cast<std::size_t>(32 - std::countl_zero(lastOthers))
                              : static_cast<std::size_t>(64 - std::countl_zero(others));
  code(bytes.substr(kIndicator + 1, end > kIndicator + 1 ? end - kIndicator - 1 : 0),
       indicator == '-');
  return true;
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
      keyword =
          readableEnd_ != nullptr && static_cast<std::size_t>(readableEnd_ - text.data()) >= 16
              ? inventory_keywords::keywordOfPadded(text)
              : inventory_keywords::keywordOf(text);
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
    at = window(text, at);
  }
}

std::size_t InventoryReader::window(std::string_view text, std::size_t at) {
  // The masks say where every token of the window begins, so that blanks and the words the
  // analysis would pass over cost no look at each byte.
  const std::size_t size = text.size();
  const std::size_t left = size - at;
  const bool more = left > kWindow;
  const std::size_t count = more ? kWindow : left;
  std::uint64_t word = 0;
  std::uint64_t blank = 0;
  std::uint64_t period = 0;
  const char* const from = text.data() + at;
  if (count < kWindow && readableEnd_ != nullptr &&
      static_cast<std::size_t>(readableEnd_ - from) >= kWindow) {
    // The bytes past the line are the piece's next ones: a test of all 64 costs less than one
    // that stops at the line's end.
    kMarks(from, kWindow, word, blank, period);
    const std::uint64_t inside = (std::uint64_t{1} << count) - 1;
    word &= inside;
    period &= inside;
    blank |= ~inside;
  } else {
    kMarks(from, count, word, blank, period);
  }
  // A period between two bytes of words is part of the word: 1.5, SCHEMA.PROC.
  word |= period & (word << 1U) & (word >> 1U);
  // Bytes past the window's end are unknown when the text goes on: a token that reaches them is
  // read from a window of its own. The last byte is kept back, as its join with the next is not
  // known either.
  const std::size_t limit = more ? kWindow - 1 : count;
  std::uint64_t pending = (word & ~(word << 1U)) | ~(word | blank);
  if (limit < kWindow) {
    pending &= (std::uint64_t{1} << limit) - 1;
  }
  const char* base = text.data() + at;
  while (pending != 0) {
    const auto i = static_cast<std::size_t>(std::countr_zero(pending));
    if (((word >> i) & 1U) != 0) {
      const auto length = static_cast<std::size_t>(std::countr_one(word >> i));
      if (i + length >= limit && more) {
        if (i > 0) {
          return at + i;
        }
        return longWord(text, at);
      }
      if (!analysis_.quiet() || mayAct(base + i, length)) {
        this->word(std::string_view(base + i, length));
      }
      pending &= i + length >= kWindow ? 0 : ~std::uint64_t{0} << (i + length);
      continue;
    }
    pending &= pending - 1;
    const char c = base[i];
    switch (classOf(c)) {
      case CharClass::Quote: {
        quote_ = c;
        literalLine_ = lineNumber_;
        const std::size_t from = at + i + 1;
        const std::size_t closing = text.find(c, from);
        if (closing != std::string_view::npos && (closing + 1 >= size || text[closing + 1] != c)) {
          // The usual literal, closed on its line without a doubled quote: no copy.
          emit(TokenKind::Literal, text.substr(from, closing - from));
          return closing + 1;
        }
        literal_.clear();
        return readLiteral(text, from);
      }
      case CharClass::Period:
        emit(i + 1 >= count || ((blank >> (i + 1)) & 1U) != 0 ? TokenKind::Period
                                                              : TokenKind::Other);
        continue;
      case CharClass::Star:
        if (i + 1 < count && base[i + 1] == '>') {
          return size;  // a floating comment ends the line's code
        }
        emit(TokenKind::Other);
        continue;
      case CharClass::Open:
        emit(TokenKind::OpenParen);
        continue;
      case CharClass::Close:
        emit(TokenKind::CloseParen);
        continue;
      case CharClass::Colon:
        emit(TokenKind::Colon);
        continue;
      default:
        emit(TokenKind::Other);
        continue;
    }
  }
  return at + limit;
}

std::size_t InventoryReader::longWord(std::string_view text, std::size_t at) {
  // A word as long as a window, or longer: found byte by byte.
  const std::size_t size = text.size();
  std::size_t end = at + 1;
  for (;;) {
    while (end < size && classOf(text[end]) == CharClass::Word) {
      ++end;
    }
    if (end + 1 < size && text[end] == '.' && classOf(text[end + 1]) == CharClass::Word) {
      end += 2;
      continue;
    }
    break;
  }
  word(text.substr(at, end - at));
  return end;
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
