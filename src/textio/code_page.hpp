#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace loctaly::textio {

/// The byte a code page byte becomes when ISO-8859-1 has no character for it.
inline constexpr char kUnmappedByte = '?';

/// A single-byte EBCDIC code page as a table: what each of its 256 bytes is in ISO-8859-1, the
/// bytes the counting rules read. Built once per code page; reading it costs one load a byte,
/// and one table may serve any number of threads.
class CodePage {
 public:
  /// The page whose byte b is `table[b]`.
  explicit CodePage(const std::array<char, 256>& table) : table_(table) {}

  /// The ISO-8859-1 byte for `byte`, or kUnmappedByte.
  [[nodiscard]] char decoded(unsigned char byte) const { return table_[byte]; }
  [[nodiscard]] const std::array<char, 256>& table() const { return table_; }

 private:
  std::array<char, 256> table_;
};

/// Why a code page could not be had.
enum class CodePageProblem {
  None,
  Unknown,    // iconv knows no such name
  NotEbcdic,  // a name iconv knows, but no single-byte EBCDIC code page
};

/// A code page, or why there is none.
struct CodePageLookup {
  std::optional<CodePage> page;
  CodePageProblem problem = CodePageProblem::None;
};

/// The table of `name`, a code page glibc's iconv knows (IBM037, IBM1140, IBM1047, IBM273...),
/// each byte converted alone to ISO-8859-1. A page is EBCDIC when its 0x40 is a space, 0xC1 'A',
/// 0x81 'a' and 0xF0 '0', and single-byte when each byte converts alone to one byte or to an
/// error; a byte with no ISO-8859-1 character (the euro sign of IBM1140) becomes kUnmappedByte.
/// A page that shifts between states (SO and SI) is none.
[[nodiscard]] CodePageLookup lookUpCodePage(std::string_view name);

}  // namespace loctaly::textio
