#pragma once

#include "textio/byte_blocks.hpp"
#include "textio/file_status.hpp"
#include "textio/fixed_text.hpp"
#include "textio/read_buffer.hpp"
#include "textio/text_record_file.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

namespace loctaly::textio {

/// "47" for a file not open for input and "46" after the end or a failure, left as the file's
/// status; empty when a read may go on. Every reader of records or lines refuses by it.
inline std::optional<FileStatus> refusedRead(TextRecordFile& file) {
  if (file.mode != FileMode::Input) {
    file.status = FileStatus::notOpenForInput();
    return file.status;
  }
  if (file.atEnd) {
    file.status = FileStatus::readAfterEnd();
    return file.status;
  }
  return std::nullopt;
}

/// The offset of the first byte in `data[0, size)` that a record read must treat on its own
/// (LF, CR, TAB, NUL or 0x1A), or `size` when there is none.
[[nodiscard]] std::size_t findSpecialByte(const char* data, std::size_t size);

/// The next line of `file` as one record: the record readRecord gives from the line's first
/// bytes, with the rest of the line (what a full record, or a tab at or past the last stop, has
/// no room for) dropped up to and with its LF, so that a line is never more than one record.
/// Statuses as readRecord's.
[[nodiscard]] FileStatus readLineRecord(TextRecordFile& file, Record& record);

/// The same in a wide record: 250 columns, tabs moving to stops every 8 columns up to
/// column 248, a tab there or past it ending the record.
[[nodiscard]] FileStatus readWideLineRecord(TextRecordFile& file, WideRecord& record);

/// A simple line is a record that lies wholly in the read buffer and holds at most 80 bytes
/// before its LF or CR LF and no LF, CR, TAB, NUL or 0x1A among them: its record is exactly its
/// bytes padded with spaces, and readRecord would leave the status "00".
///
/// Whether `Sink`, called with a line, answers whether to go on.
template <typename Sink>
inline constexpr bool kSinkMayStop =
    std::is_same_v<std::invoke_result_t<Sink&, std::string_view>, bool>;

/// Hands every simple line from the read position on to `sink`, a callable taking the line's
/// bytes as a std::string_view, each with kSimpleLineReadable readable bytes; each line is
/// consumed with its terminator. Stops before
/// the first record that is not simple or not wholly in the buffer, which `readRecord` then
/// reads, and leaves the status "00" when it handed on any line. A sink that returns bool
/// stops the run by answering false: the line it was given is consumed, the next is not.
/// `Marks::low64` gives the low-byte marks of 64 bytes, as `lowBytes64` does.
template <typename Sink, typename Marks = BaselineMarks>
void takeSimpleLines(TextRecordFile& file, Sink&& sink) {
  if (file.mode != FileMode::Input || file.atEnd) {
    return;
  }
  ReadBuffer& in = file.readBuffer();
  const char* const data = in.next();
  constexpr std::size_t kChunk = 64;
  std::size_t line = 0;   // where the next line begins
  std::size_t chunk = 0;  // the 64 bytes whose low bytes are in `low`
  // The end mark behind the data read is itself a low byte, so no line end is looked for past
  // it, and the loads stay within the room the buffer has behind its read size.
  std::uint64_t low = Marks::low64(data);
  for (;;) {
    while (low == 0) {
      chunk += kChunk;
      // Past 81 bytes without a terminator the line is longer than a record.
      if (chunk > line + kRecordLength) {
        break;
      }
      // A CR LF that ended the last chunk has taken the LF that begins this one.
      low = Marks::low64(data + chunk) & ~std::uint64_t{line > chunk};
    }
    const std::size_t at = chunk + static_cast<unsigned>(std::countr_zero(low));
    if (at - line > kRecordLength) {
      break;  // also when no low byte was found: `at` is then past the line's reach
    }
    low &= low - 1;
    const char byte = data[at];
    if (byte == '\n') {
      if constexpr (kSinkMayStop<Sink>) {
        const std::string_view text(data + line, at - line);
        line = at + 1;
        if (!sink(text)) {
          break;
        }
      } else {
        sink(std::string_view(data + line, at - line));
        line = at + 1;
      }
      continue;
    }
    if (byte == '\r') {
      if (data[at + 1] == '\n') {  // never the end mark's place
        if constexpr (kSinkMayStop<Sink>) {
          const std::string_view text(data + line, at - line);
          line = at + 2;
          if (!sink(text)) {
            break;
          }
        } else {
          sink(std::string_view(data + line, at - line));
          line = at + 2;
        }
        low &= low - 1;  // the LF, when it is in this chunk
        continue;
      }
      break;  // a CR inside the line is dropped from it
    }
    if (byte == '\t' || byte == '\0' || byte == '\x1A') {
      break;  // the end mark too
    }
    // Any other control byte is an ordinary character.
  }
  if (line > 0) {
    file.status = FileStatus::success();
  }
  in.take(line);
}

/// A record copied where the kSimpleLineReadable bytes from its start are readable, as the
/// lines `takeSimpleLines` hands on are.
class PaddedRecord {
 public:
  PaddedRecord() { bytes_.fill(' '); }

  /// The record's 80 bytes, now held here.
  std::string_view hold(const Record& record) {
    std::memcpy(bytes_.data(), record.chars.data(), kRecordLength);
    return {bytes_.data(), kRecordLength};
  }

 private:
  std::array<char, kSimpleLineReadable> bytes_;
};

/// A wide record copied where the kSimpleLineReadable bytes behind its end are readable.
class PaddedWideRecord {
 public:
  PaddedWideRecord() { bytes_.fill(' '); }

  /// The record's 250 bytes, now held here.
  std::string_view hold(const WideRecord& record) {
    std::memcpy(bytes_.data(), record.chars.data(), kWideRecordLength);
    return {bytes_.data(), kWideRecordLength};
  }

 private:
  std::array<char, kWideRecordLength + kSimpleLineReadable> bytes_;
};

/// Hands every record of `file`, open for input, from the read position up to its end or its
/// first failed read on to `sink`, a callable taking a std::string_view: the record's bytes,
/// either without its padding or with some of it (spaces), with kSimpleLineReadable readable
/// bytes from its start. Returns the status of the read that delivered no record, end of file
/// ("10") or the failure; nothing is read after it. Runs of simple lines go through
/// `takeLines(file)`, which calls `takeSimpleLines` with `sink`; every other record goes
/// through `readRecord`. The caller chooses `takeLines`, and so the line search, at run time.
template <typename TakeLines, typename Sink>
[[nodiscard]] FileStatus readEveryRecord(TextRecordFile& file, TakeLines&& takeLines, Sink&& sink) {
  PaddedRecord padded;
  Record record;
  for (;;) {
    // A record that begins with a tab or an escape is never simple: no line search for it.
    const char head = *file.readBuffer().next();
    if (head != '\t' && head != '\0') {
      takeLines(file);
    }
    const FileStatus status = readRecord(file, record);
    if (status != FileStatus::success() && status != FileStatus::escapeAtEnd()) {
      return status;
    }
    sink(padded.hold(record));
  }
}

}  // namespace loctaly::textio
