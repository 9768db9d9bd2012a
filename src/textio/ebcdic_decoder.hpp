#pragma once

#include "textio/code_page.hpp"
#include "textio/read_buffer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace loctaly::textio {

/// How the records of an EBCDIC file are told apart.
enum class RecordForm {
  NewLine,   // each ends with NL, 0x15
  LineFeed,  // each ends with LF, 0x25
  Fixed,     // none ends: every record is a fixed number of bytes
};

/// The record length of a mainframe source data set.
inline constexpr std::size_t kDefaultFixedRecordLength = 80;

/// Decodes an EBCDIC file for the record readers: every byte through its code page's table,
/// the records' ends made LFs (or, for fixed records, an LF put between records), and every
/// other byte that would decode to a byte the readers treat on their own (NUL, LF, 0x1A, and
/// in fixed records CR) escaped with a NUL, so that it stays one character of its line and no
/// line moves. Where records end with NL or LF, a CR (0x0D) is dropped, as in ASCII files; a
/// TAB (0x05) stays a TAB. Allocates nothing; one decoder reads one file at a time.
class EbcdicDecoder final : public ReadDecoder {
 public:
  /// Decodes by `page`, records in `form`, fixed records `recordLength` bytes long (at least 1).
  EbcdicDecoder(const CodePage& page, RecordForm form,
                std::size_t recordLength = kDefaultFixedRecordLength);

  /// The records of the next files: `form`, fixed ones `recordLength` bytes long; restarts.
  void setRecords(RecordForm form, std::size_t recordLength = kDefaultFixedRecordLength);

  void restart() override;
  Step decode(const char* in, std::size_t count, char* out, std::size_t room) override;

 private:
  // What a decoded byte needs besides its table entry.
  enum class Mark : std::uint8_t { Plain, Escaped };

  void buildTables();

  std::array<char, 256> page_;     // the code page's table
  std::array<char, 256> decoded_;  // the same with the form's record end made an LF
  std::array<Mark, 256> marks_{};
  unsigned char highestMarked_ = 0;  // the highest byte whose mark is no Plain
  RecordForm form_;
  std::size_t recordLength_;
  std::size_t column_ = 0;  // bytes of the current fixed record decoded so far
  bool escapedPending_ = false;
  char pending_ = 0;  // the byte after an escape that had no room yet
  bool avx2_;         // whether the plain bytes go through the AVX2 lookup
};

}  // namespace loctaly::textio
