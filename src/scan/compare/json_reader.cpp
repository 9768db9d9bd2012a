#include "scan/compare/json_reader.hpp"

#include "scan/compare/measurement_events.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The parser is nlohmann's SAX parser, driven so that nothing in it throws: it loops over a
// stack of its own (no recursion on the input, and the handler refuses to nest deeper than
// kDeepestNesting), and it reports every fault of the input, a number beyond a double's range
// included, through the handler's parse_error, where the handler stops it. The DOM builders,
// the one part of nlohmann's input path that throws, are never used. What is left is
// std::bad_alloc, as everywhere else.

namespace loctaly::scan {
namespace {

using Json = nlohmann::json;

/// The longest string the reader holds, in bytes as written between its quotes: a path's.
constexpr std::size_t kLongestString = std::size_t{64} * 1024;
/// The most digits a number the reader holds may have; a count has 20 at most.
constexpr std::size_t kMostDigits = 32;

// The bytes of the document, a chunk at a time: from memory, or read from a file through the
// platform layer as the parser asks for them, so that a file is never held whole.
//
// nlohmann's lexer holds the whole of a token, and the whitespace before it, until the token
// ends; so the source follows the tokens as it hands the bytes out, passes the first byte of a
// run of whitespace and skips the rest, and ends the input at a string or a number longer than
// the reader holds, so that no buffer of the lexer grows past those lengths.
class ChunkSource {
 public:
  explicit ChunkSource(std::string_view bytes)
      : start_(bytes.data()), next_(start_), end_(start_ + bytes.size()) {}
  ChunkSource(platform::System& system, int fd) : system_(&system), fd_(fd), buffer_(kChunk) {
    start_ = next_ = end_ = buffer_.data();
  }

  // Whether every byte has been taken; reads the next chunk once the last is used up. A read
  // that fails ends the bytes, and its errno is kept.
  bool atEnd() {
    for (;;) {
      if (next_ == end_ && !refill()) {
        return true;
      }
      if (lexeme_ != Lexeme::Space || !isSpace(*next_)) {
        return tooLong_.has_value();
      }
      ++next_;
      ++skipped_;
    }
  }

  [[nodiscard]] char current() const { return *next_; }
  void advance() {
    const char byte = *next_;
    if (byte == '\0' && !firstNul_) {
      firstNul_ = taken();
    }
    follow(byte);
    ++next_;
  }
  // The offset of the first NUL byte the parser took, if any: nlohmann reads a NUL outside a
  // string as the end of the input.
  [[nodiscard]] std::optional<std::size_t> firstNul() const { return firstNul_; }
  // How many bytes the parser has taken so far, skipped whitespace included.
  [[nodiscard]] std::size_t taken() const {
    return taken_ + static_cast<std::size_t>(next_ - start_);
  }
  // The whitespace bytes skipped so far, which the parser's own count of its bytes lacks.
  [[nodiscard]] std::size_t skipped() const { return skipped_; }
  // The token the input was ended at, said as a refusal: "a string longer than ... at byte N".
  [[nodiscard]] const std::optional<std::string>& tooLong() const { return tooLong_; }
  [[nodiscard]] int error() const { return error_; }

 private:
  static constexpr std::size_t kChunk = std::size_t{64} * 1024;
  enum class Lexeme : std::uint8_t { Between, Space, String, Escape, Number };

  static bool isSpace(char byte) {
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t';
  }
  static bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

  bool refill() {
    if (system_ == nullptr || ended_) {
      return false;
    }
    const platform::Result read = system_->readFile(fd_, buffer_.data(), buffer_.size());
    if (!read.ok() || read.value <= 0) {
      error_ = read.error;
      ended_ = true;
      return false;
    }
    taken_ += static_cast<std::size_t>(end_ - start_);
    start_ = next_ = buffer_.data();
    end_ = start_ + read.value;
    return true;
  }

  // Where `byte`, the next one taken, leaves the token in hand.
  void follow(char byte) {
    switch (lexeme_) {
      case Lexeme::String:
      case Lexeme::Escape:
        if (lexeme_ == Lexeme::Escape) {
          lexeme_ = Lexeme::String;
        } else if (byte == '"') {
          lexeme_ = Lexeme::Between;
          return;
        } else if (byte == '\\') {
          lexeme_ = Lexeme::Escape;
        }
        if (++tokenLength_ > kLongestString) {
          endAt("a string longer than " + std::to_string(kLongestString) + " bytes");
        }
        return;
      case Lexeme::Number:
        if (isDigit(byte)) {
          if (++tokenLength_ > kMostDigits) {
            endAt("a number longer than " + std::to_string(kMostDigits) + " digits");
          }
          return;
        }
        if (byte == '.' || byte == 'e' || byte == 'E' || byte == '+' || byte == '-') {
          return;
        }
        break;
      case Lexeme::Between:
      case Lexeme::Space:
        break;
    }
    tokenStart_ = taken();
    tokenLength_ = 0;
    if (byte == '"') {
      lexeme_ = Lexeme::String;
    } else if (isDigit(byte) || byte == '-') {
      lexeme_ = Lexeme::Number;
      tokenLength_ = isDigit(byte) ? 1 : 0;
    } else {
      lexeme_ = isSpace(byte) ? Lexeme::Space : Lexeme::Between;
    }
  }

  void endAt(std::string what) {
    if (!tooLong_) {
      tooLong_ = std::move(what.append(" at byte ").append(std::to_string(tokenStart_)));
    }
  }

  platform::System* system_ = nullptr;
  int fd_ = -1;
  std::vector<char> buffer_;
  const char* start_ = nullptr;  // of the chunk in hand
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::size_t taken_ = 0;  // the bytes of the chunks before
  std::size_t skipped_ = 0;
  std::size_t tokenStart_ = 0;
  std::size_t tokenLength_ = 0;  // a string's bytes, a number's digits
  Lexeme lexeme_ = Lexeme::Between;
  std::optional<std::size_t> firstNul_;
  std::optional<std::string> tooLong_;
  int error_ = 0;
  bool ended_ = false;
};

// A single-pass iterator over a ChunkSource, the parser's input. As with
// std::istreambuf_iterator, two iterators are equal when both are at the end or neither is,
// and asking may read the next chunk.
class ChunkIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  ChunkIterator() = default;
  explicit ChunkIterator(ChunkSource& source) : source_(&source) {}

  char operator*() const { return source_->current(); }
  ChunkIterator& operator++() {
    source_->advance();
    return *this;
  }
  ChunkIterator operator++(int) {
    const ChunkIterator before = *this;
    source_->advance();
    return before;
  }
  friend bool operator==(const ChunkIterator& left, const ChunkIterator& right) {
    return left.atEnd() == right.atEnd();
  }

 private:
  [[nodiscard]] bool atEnd() const { return source_ == nullptr || source_->atEnd(); }

  ChunkSource* source_ = nullptr;
};

// "WHAT at byte N", then " where EXPECTED was expected" when something was.
std::string faultAt(std::string_view what, std::size_t offset, std::string_view expected) {
  std::array<char, 20> digits;
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), offset);
  std::string text(what);
  text += " at byte ";
  text.append(digits.data(), written.ptr);
  if (!expected.empty()) {
    text += " where ";
    text += expected;
    text += " was expected";
  }
  return text;
}

// What nlohmann says of a fault, less its codes, its place (the byte offset is said instead)
// and the bytes it last read (which may be anything, and long): "[json.exception.parse_error.
// 101] parse error at line 1, column 7: syntax error while parsing object - unexpected end of
// input; expected '}'" gives "unexpected end of input at byte 6 where '}' was expected". A NUL
// byte where nlohmann saw the end of the input (`atNul`) is named as what it is.
std::string faultText(std::string_view what, std::size_t offset, bool atNul) {
  if (const std::size_t dash = what.find(" - "); dash != std::string_view::npos) {
    what.remove_prefix(dash + 3);
  } else if (const std::size_t colon = what.find(": "); colon != std::string_view::npos) {
    what.remove_prefix(colon + 2);
  }
  std::string_view expected;
  if (const std::size_t read = what.find("; last read: "); read != std::string_view::npos) {
    what = what.substr(0, read);
  } else if (const std::size_t wanted = what.find("; expected ");
             wanted != std::string_view::npos) {
    expected = what.substr(wanted + 11);
    what = what.substr(0, wanted);
  }
  if (atNul && what == "unexpected end of input") {
    what = "unexpected NUL byte";
  }
  return faultAt(what, offset, expected);
}

// Passes nlohmann's events to MeasurementEvents; each returns whether the parser goes on.
class MeasurementSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  MeasurementSax(MeasurementEvents& events, const ChunkSource& source)
      : events_(events), source_(source) {}

  // NOLINTBEGIN(readability-identifier-naming): the names nlohmann's SAX interface calls.
  bool null() { return events_.literal(JsonLiteral::Null); }
  bool boolean(bool value) {
    return events_.literal(value ? JsonLiteral::True : JsonLiteral::False);
  }
  // Only negative integers (and -0) come here; the others come as unsigned.
  bool number_integer(number_integer_t value) {
    if (value >= 0) {
      return events_.count(static_cast<std::uint64_t>(value));
    }
    std::array<char, 24> text;
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return events_.otherNumber(std::string_view(text.data(), written.ptr));
  }
  bool number_unsigned(number_unsigned_t value) { return events_.count(value); }
  // A fraction, an exponent, or an integer beyond 64 bits; `text` is as written.
  bool number_float(number_float_t, const string_t& text) { return events_.otherNumber(text); }
  bool string(string_t& value) { return events_.string(value); }
  bool binary(binary_t&) { return false; }  // JSON text has none
  // The parser has just taken the bracket.
  bool start_object(std::size_t) { return events_.startObject(source_.taken() - 1); }
  bool start_array(std::size_t) { return events_.startArray(source_.taken() - 1); }
  bool end_object() { return events_.end(); }
  bool end_array() { return events_.end(); }
  bool key(string_t& name) { return events_.key(name); }

  // `position` counts the bytes read, the faulty one included (one past the last byte when the
  // document ends too soon); for a number out of range, the number is the last token read.
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const Json::exception& fault) {
    constexpr int kNumberOverflow = 406;
    if (source_.tooLong()) {
      events_.tokenTooLong(*source_.tooLong());
      return false;
    }
    position += source_.skipped();
    if (fault.id == kNumberOverflow) {
      events_.numberTooLarge(lastToken,
                             position >= lastToken.size() ? position - lastToken.size() : 0);
    } else {
      const std::size_t offset = position == 0 ? 0 : position - 1;
      events_.notJson(faultText(fault.what(), offset, source_.firstNul() == offset));
    }
    return false;
  }
  // NOLINTEND(readability-identifier-naming)

 private:
  MeasurementEvents& events_;
  const ChunkSource& source_;
};

ReadMeasurement parse(ChunkSource& source, std::string_view shownName) {
  MeasurementEvents events(shownName);
  MeasurementSax sax(events, source);
  const bool parsed = Json::sax_parse(ChunkIterator(source), ChunkIterator(), &sax,
                                      Json::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/false);
  if (source.tooLong()) {
    events.tokenTooLong(*source.tooLong());
  }
  if (parsed && source.firstNul()) {
    events.notJson(faultAt("unexpected NUL byte", *source.firstNul(), "end of input"));
  }
  if (source.error() != 0) {
    events.readFailed(std::strerror(source.error()));
  }
  return events.finish();
}

}  // namespace

ReadMeasurement readMeasurementJson(platform::System& system, const std::string& path,
                                    std::string_view shownName) {
  const platform::Result opened = system.openForReading(path);
  if (!opened.ok()) {
    return JsonRefusal{std::string(shownName) + ": " + std::strerror(opened.error)};
  }
  const int fd = static_cast<int>(opened.value);
  // Opened without waiting, so that the open of a FIFO cannot hang; a pipe's writer may be
  // slower than the reads, which must then wait rather than fail with EAGAIN.
  if (const platform::Result blocking = system.makeBlocking(fd); !blocking.ok()) {
    static_cast<void>(system.closeFile(fd));
    return JsonRefusal{std::string(shownName) + ": " + std::strerror(blocking.error)};
  }
  ChunkSource source(system, fd);
  ReadMeasurement result = parse(source, shownName);
  // Nothing read can be lost when the close of a descriptor only read from fails.
  static_cast<void>(system.closeFile(fd));
  return result;
}

ReadMeasurement parseMeasurementJson(std::string_view document, std::string_view shownName) {
  ChunkSource source(document);
  return parse(source, shownName);
}

}  // namespace loctaly::scan
