#include "textio/code_page.hpp"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

namespace loctaly::textio {

namespace {

constexpr const char* kTarget = "ISO-8859-1";

/// An iconv conversion descriptor, closed with its owner.
class Conversion {
 public:
  explicit Conversion(const std::string& from) : descriptor_(iconv_open(kTarget, from.c_str())) {}
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  ~Conversion() {
    if (opened()) {
      iconv_close(descriptor_);
    }
  }

  [[nodiscard]] bool opened() const {
    return descriptor_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  }

  /// What `byte` converts to alone, from the initial state: its bytes and how many, or the
  /// errno of a conversion that failed (EILSEQ: no ISO-8859-1 character for it; EINVAL: only
  /// the start of a longer sequence, as in a multi-byte code page).
  struct Converted {
    std::array<char, 4> bytes{};
    std::size_t count = 0;
    int error = 0;
  };
  Converted convert(unsigned char byte) {
    Converted result;
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char* inAt = &in;
    std::size_t inLeft = 1;
    char* outAt = result.bytes.data();
    std::size_t outLeft = result.bytes.size();
    if (iconv(descriptor_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
      result.error = errno;
    }
    // A stateful page may still hold output back until it is told the input ended.
    iconv(descriptor_, nullptr, nullptr, &outAt, &outLeft);
    result.count = result.bytes.size() - outLeft;
    return result;
  }

 private:
  iconv_t descriptor_;
};

}  // namespace

CodePageLookup lookUpCodePage(std::string_view name) {
  CodePageLookup lookup;
  Conversion conversion{std::string(name)};
  if (!conversion.opened()) {
    lookup.problem = CodePageProblem::Unknown;
    return lookup;
  }
  std::array<char, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    const Conversion::Converted converted = conversion.convert(static_cast<unsigned char>(byte));
    const bool unmapped = converted.count == 0 && converted.error == EILSEQ;
    // Nothing made without an error is a shift between states; more than one byte, a byte
    // that stands for several characters.
    if (!unmapped && converted.count != 1) {
      lookup.problem = CodePageProblem::NotEbcdic;
      return lookup;
    }
    table[byte] = unmapped ? kUnmappedByte : converted.bytes[0];
  }
  const CodePage page(table);
  if (page.decoded(0x40) != ' ' || page.decoded(0xC1) != 'A' || page.decoded(0x81) != 'a' ||
      page.decoded(0xF0) != '0') {
    lookup.problem = CodePageProblem::NotEbcdic;
    return lookup;
  }
  lookup.page = page;
  return lookup;
}

}  // namespace loctaly::textio
