#include "textio/record_reader.hpp"

#include "textio/error_number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace loctaly::textio {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kTab = '\t';
constexpr char kEscape = '\0';
constexpr char kEndOfFileMark = '\x1A';
constexpr std::size_t kTabWidth = 8;
constexpr std::size_t kLastTabStop = 72;
// The last stop a tab of a wide record moves to: the last multiple of the tab width in it.
constexpr std::size_t kWideLastTabStop = (kWideRecordLength - 1) / kTabWidth * kTabWidth;

constexpr bool isSpecial(char c) {
  return c == kLineFeed || c == kCarriageReturn || c == kTab || c == kEscape || c == kEndOfFileMark;
}

constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = isSpecial(static_cast<char>(static_cast<unsigned char>(byte)));
  }
  return table;
}();

bool isSpecialByte(char c) {
  return kSpecialBytes[static_cast<unsigned char>(c)];
}

/// How many tabs begin at `at`, up to 16; the 16 bytes from `at` must be readable.
std::size_t tabRun(const char* at) {
  return static_cast<std::size_t>(std::countr_zero(~tabs(at) | (std::uint32_t{1} << kBlockSize)));
}

/// Pads `record` from `filled` on with spaces and leaves `status` as the read's result.
template <std::size_t Columns>
FileStatus finish(TextRecordFile& file, FixedText<Columns>& record, std::size_t filled,
                  FileStatus status) {
  std::memset(record.chars.data() + filled, ' ', Columns - filled);
  file.status = status;
  return status;
}

/// No record: "10" with the record all spaces, or "9" + 24 after a failed read; later reads
/// give "46".
template <std::size_t Columns>
FileStatus endOfData(TextRecordFile& file, FixedText<Columns>& record, std::size_t filled) {
  file.atEnd = true;
  if (file.readBuffer().failed()) {
    return finish(file, record, filled, FileStatus::systemError(error_number::kDeviceFailure));
  }
  return finish(file, record, 0, FileStatus::endOfFile());
}

/// Drops what is left of a line whose record is full: every byte up to and with its LF, a NUL
/// taking the byte after it along. A 0x1A, the end of the data or a failed read stop the drop
/// before them, so that the next read meets them as readRecord would.
void dropRestOfLine(ReadBuffer& in) {
  while (in.ensure(1)) {
    const std::size_t run = findSpecialByte(in.next(), in.available());
    in.take(run);
    if (in.available() == 0) {
      continue;
    }
    switch (*in.next()) {
      case kLineFeed:
        in.take(1);
        return;
      case kEndOfFileMark:
        return;
      case kEscape:
        in.take(1);
        if (in.ensure(1)) {
          in.take(1);
        }
        continue;
      default:  // CR, TAB: part of what is dropped
        in.take(1);
        continue;
    }
  }
}

/// The record is full of stored bytes: takes a following LF or CR LF with it, or with
/// `WholeLine` the rest of the line, then "00".
template <bool WholeLine, std::size_t Columns>
FileStatus finishFull(TextRecordFile& file, FixedText<Columns>& record) {
  ReadBuffer& in = file.readBuffer();
  if constexpr (WholeLine) {
    dropRestOfLine(in);
  } else {
    // A read failure while looking past the record does not spoil the record: the failure is
    // met again, and reported, by the next read.
    if (in.ensure(1)) {
      if (*in.next() == kLineFeed) {
        in.take(1);
      } else if (*in.next() == kCarriageReturn && in.ensure(2) && in.next()[1] == kLineFeed) {
        in.take(2);
      }
    }
  }
  return finish(file, record, Columns, FileStatus::success());
}

/// One record from the read position by readRecord's rules, `Columns` wide, tabs moving to
/// stops every 8 columns up to `LastStop`; with `WholeLine`, the rest of a line the record has
/// no room for is dropped, so that every line is one record.
template <std::size_t Columns, std::size_t LastStop, bool WholeLine>
FileStatus readShaped(TextRecordFile& file, FixedText<Columns>& record) {
  static_assert(LastStop % kTabWidth == 0 && LastStop < Columns);
  if (const std::optional<FileStatus> refused = refusedRead(file)) {
    return *refused;
  }
  ReadBuffer& in = file.readBuffer();
  char* const out = record.chars.data();
  // Spaces first, as every result leaves the record padded: a tab then stores nothing.
  std::memset(out, ' ', Columns);
  std::size_t filled = 0;
  for (;;) {
    if (!in.ensure(1)) {
      if (filled > 0 && !in.failed()) {
        return finish(file, record, filled, FileStatus::success());
      }
      return endOfData(file, record, filled);
    }
    // Ordinary bytes go to the record in one copy, straight from the buffer.
    // The search may look a little past the record's room, into bytes already in the buffer,
    // so that it runs in whole 16-byte blocks; what it finds there is not used.
    const std::size_t room = Columns - filled;
    const std::size_t span = std::min(in.available(), room);
    const std::size_t window = std::min(in.available(), (room + 15) / 16 * 16);
    // A record of tabs or escapes meets one at once: no search for it.
    const std::size_t run =
        isSpecialByte(*in.next()) ? 0 : std::min(findSpecialByte(in.next(), window), span);
    if (run > 0) {
      std::memcpy(out + filled, in.next(), run);
    }
    filled += run;
    in.take(run);
    if (filled == Columns) {
      return finishFull<WholeLine>(file, record);
    }
    if (run == span) {
      continue;  // the buffer ran out before the record did
    }
    const char byte = *in.next();
    switch (byte) {
      case kEndOfFileMark:
        // Left in place, so every later read stops at it again and nothing after it is read.
        if (filled > 0) {
          return finish(file, record, filled, FileStatus::success());
        }
        file.atEnd = true;
        return finish(file, record, 0, FileStatus::endOfFile());
      case kLineFeed:
        in.take(1);
        return finish(file, record, filled, FileStatus::success());
      case kCarriageReturn:
        in.take(1);
        continue;
      case kTab: {
        // A run of tabs is taken in one go: the record holds spaces from `filled` on already,
        // so a tab only moves `filled`. The end mark behind the data read stops the run.
        const std::size_t run = tabRun(in.next());
        // The tabs that move to a stop at or before the last one; the tab after them, met at
        // the last stop or past it, ends the record.
        const std::size_t toLastStop =
            filled >= LastStop ? 0 : (LastStop - filled + kTabWidth - 1) / kTabWidth;
        if (run > toLastStop) {
          in.take(toLastStop + 1);
          if constexpr (WholeLine) {
            dropRestOfLine(in);
          }
          return finish(file, record, Columns, FileStatus::success());
        }
        filled = (filled / kTabWidth + run) * kTabWidth;
        in.take(run);
        continue;
      }
      default: {  // NUL: the next byte is stored whatever it is
        // A run of escapes whose bytes are in the buffer goes in one loop.
        const char* const bytes = in.next();
        const std::size_t count = in.available();
        std::size_t used = 0;
        while (used + 1 < count && bytes[used] == kEscape && filled < Columns) {
          out[filled++] = bytes[used + 1];
          used += 2;
        }
        in.take(used);
        if (filled == Columns) {
          return finishFull<WholeLine>(file, record);
        }
        if (used > 0) {
          continue;
        }
        // An escape whose byte is not read yet.
        in.take(1);
        if (!in.ensure(1)) {
          if (in.failed()) {
            return endOfData(file, record, filled);
          }
          return finish(file, record, filled, FileStatus::escapeAtEnd());
        }
        out[filled++] = *in.next();
        in.take(1);
        if (filled == Columns) {
          return finishFull<WholeLine>(file, record);
        }
        continue;
      }
    }
  }
}

}  // namespace

std::size_t findSpecialByte(const char* data, std::size_t size) {
  std::size_t index = 0;
  for (; index + kBlockSize <= size; index += kBlockSize) {
    const std::uint32_t mask = specialBytes(data + index);
    if (mask != 0) {
      return index + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  for (; index < size; ++index) {
    if (isSpecialByte(data[index])) {
      return index;
    }
  }
  return size;
}

FileStatus readRecord(TextRecordFile& file, Record& record) {
  return readShaped<kRecordLength, kLastTabStop, false>(file, record);
}

FileStatus readLineRecord(TextRecordFile& file, Record& record) {
  return readShaped<kRecordLength, kLastTabStop, true>(file, record);
}

FileStatus readWideLineRecord(TextRecordFile& file, WideRecord& record) {
  return readShaped<kWideRecordLength, kWideLastTabStop, true>(file, record);
}

}  // namespace loctaly::textio
