#pragma once

// The lines of a free-format source: a line is every byte up to its LF, whatever its length,
// read with the record reader's special bytes: a CR is dropped wherever it stands, a TAB is a
// space, a NUL takes the byte after it as an ordinary one (an LF, a TAB or a NUL too), and 0x1A
// ends the data. A line is never held whole: its bytes are handed on as they are read.
#include "textio/byte_blocks.hpp"
#include "textio/error_number.hpp"
#include "textio/file_status.hpp"
#include "textio/read_buffer.hpp"
#include "textio/record_reader.hpp"
#include "textio/text_record_file.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace loctaly::textio {

/// Hands every plain free line from the read position on to `sink`, a callable taking the
/// line's bytes as a std::string_view (kSimpleLineReadable readable bytes behind them) and
/// answering whether to go on. A plain line lies wholly in the read buffer and holds no TAB,
/// NUL, 0x1A or CR but the one of a CR LF that ends it; each is consumed with its terminator.
/// Stops before the first other line, which `readFreeLine` then reads, or after the line the
/// sink answered false to; leaves the status "00" when it handed on any line.
/// `Marks::low64` gives the low-byte marks of 64 bytes, as `lowBytes64` does.
template <typename Sink, typename Marks = BaselineMarks>
void takePlainFreeLines(TextRecordFile& file, Sink&& sink) {
  if (file.mode != FileMode::Input || file.atEnd) {
    return;
  }
  ReadBuffer& in = file.readBuffer();
  const char* const data = in.next();
  constexpr std::size_t kChunk = 64;
  std::size_t line = 0;   // where the next line begins
  std::size_t chunk = 0;  // the 64 bytes whose low bytes are in `low`
  // The end mark behind the data read is a low byte: no chunk is loaded past its own.
  std::uint64_t low = Marks::low64(data);
  for (;;) {
    while (low == 0) {
      chunk += kChunk;
      // A CR LF that ended the last chunk has taken the LF that begins this one.
      low = Marks::low64(data + chunk) & ~std::uint64_t{line > chunk};
    }
    const std::size_t at = chunk + static_cast<unsigned>(std::countr_zero(low));
    low &= low - 1;
    const char byte = data[at];
    std::size_t next = at + 1;
    if (byte == '\r' && data[at + 1] == '\n') {  // never the end mark's place
      next = at + 2;
      low &= low - 1;  // the LF, when it is in this chunk
    } else if (byte != '\n') {
      if (byte == '\r' || byte == '\t' || byte == '\0' || byte == '\x1A') {
        break;  // the end mark too
      }
      continue;  // any other control byte is an ordinary character
    }
    const std::string_view text(data + line, at - line);
    line = next;
    if (!sink(text)) {
      break;
    }
  }
  if (line > 0) {
    file.status = FileStatus::success();
  }
  in.take(line);
}

/// Reads the next free line, of any length, handing its bytes on to `text`, a callable taking
/// (const char*, std::size_t), in pieces and in order: runs straight from the buffer, a space
/// for each TAB, each escaped byte alone. Returns "00" when a line was read (it may be empty),
/// "04" for a line ended by a NUL at the end of the data, "10" at the end of the data (nothing
/// handed on) and "9" + 24 after a failed read: the line cut short by it is no line, though
/// some of its bytes may have been handed on. After "10" or a failure, reads give "46"; a file
/// not open for input gives "47".
template <typename Text>
[[nodiscard]] FileStatus readFreeLine(TextRecordFile& file, Text&& text) {
  if (const std::optional<FileStatus> refused = refusedRead(file)) {
    return *refused;
  }
  ReadBuffer& in = file.readBuffer();
  const auto end = [&file](FileStatus status, bool atEnd) {
    file.atEnd = atEnd;
    file.status = status;
    return status;
  };
  const auto endOfData = [&in, &end](bool held) {
    if (in.failed()) {
      return end(FileStatus::systemError(error_number::kDeviceFailure), true);
    }
    return held ? end(FileStatus::success(), false) : end(FileStatus::endOfFile(), true);
  };
  bool held = false;  // whether the line has a byte, so that it is a line even without its LF
  for (;;) {
    if (!in.ensure(1)) {
      return endOfData(held);
    }
    const std::size_t run = findSpecialByte(in.next(), in.available());
    if (run > 0) {
      text(in.next(), run);
      held = true;
      in.take(run);
      if (in.available() == 0) {
        continue;
      }
    }
    switch (*in.next()) {
      case '\n':
        in.take(1);
        return end(FileStatus::success(), false);
      case '\r':
        in.take(1);
        continue;
      case '\t':
        text(" ", 1);
        held = true;
        in.take(1);
        continue;
      case '\x1A':
        // Left in place, so that every later read stops at it again.
        return held ? end(FileStatus::success(), false) : end(FileStatus::endOfFile(), true);
      default:  // NUL
        if (in.ensure(2)) {
          text(in.next() + 1, 1);
          held = true;
          in.take(2);
          continue;
        }
        in.take(1);
        if (in.failed()) {
          return end(FileStatus::systemError(error_number::kDeviceFailure), true);
        }
        return end(FileStatus::escapeAtEnd(), false);
    }
  }
}

}  // namespace loctaly::textio
