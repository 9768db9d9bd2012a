#include "support/scalar_record_reader.hpp"

#include "textio/error_number.hpp"
#include "textio/read_buffer.hpp"

#include <array>
#include <cstddef>

namespace loctaly::testing {

namespace {

using textio::FileStatus;
using textio::kRecordLength;

constexpr std::size_t kTabWidth = 8;
constexpr std::size_t kLastTabStop = 72;

// One record; with `wholeLine`, the rest of the line that its record has no room for dropped.
FileStatus readScalar(textio::TextRecordFile& file, textio::Record& record, bool wholeLine) {
  if (file.mode != textio::FileMode::Input) {
    file.status = FileStatus::notOpenForInput();
    return file.status;
  }
  if (file.atEnd) {
    file.status = FileStatus::readAfterEnd();
    return file.status;
  }
  textio::ReadBuffer& in = file.readBuffer();
  std::array<char, kRecordLength> out{};
  std::size_t filled = 0;
  // The bytes stored so far, padded with spaces, as the result of this read.
  const auto deliver = [&](std::size_t length, FileStatus status) {
    record = textio::Record(std::string_view(out.data(), length));
    file.status = status;
    return status;
  };
  // The rest of a line whose record is full, up to and with its LF; a NUL takes the byte
  // after it along; a 0x1A, the end of the data or a failed read are left to the next read.
  const auto dropRest = [&] {
    if (!wholeLine) {
      return;
    }
    while (in.ensure(1)) {
      const char byte = *in.next();
      if (byte == '\x1A') {
        return;
      }
      in.take(1);
      if (byte == '\n') {
        return;
      }
      if (byte == '\0' && in.ensure(1)) {
        in.take(1);
      }
    }
  };
  const auto endOfData = [&] {
    file.atEnd = true;
    if (in.failed()) {
      return deliver(filled, FileStatus::systemError(textio::error_number::kDeviceFailure));
    }
    return deliver(0, FileStatus::endOfFile());
  };
  for (;;) {
    if (!in.ensure(1)) {
      if (filled > 0 && !in.failed()) {
        return deliver(filled, FileStatus::success());
      }
      return endOfData();
    }
    const char byte = *in.next();
    if (byte == '\x1A') {
      // Left in place, so every later read stops at it again.
      if (filled > 0) {
        return deliver(filled, FileStatus::success());
      }
      file.atEnd = true;
      return deliver(0, FileStatus::endOfFile());
    }
    in.take(1);
    switch (byte) {
      case '\n':
        return deliver(filled, FileStatus::success());
      case '\r':
        continue;
      case '\t': {
        // Spaces up to the next tab stop; past the last stop, up to the end of the record.
        const bool pastLastStop = filled >= kLastTabStop;
        const std::size_t target =
            pastLastStop ? kRecordLength : (filled / kTabWidth + 1) * kTabWidth;
        while (filled < target) {
          out[filled++] = ' ';
        }
        if (pastLastStop) {
          dropRest();
          return deliver(filled, FileStatus::success());
        }
        continue;
      }
      case '\0':
        if (!in.ensure(1)) {
          if (in.failed()) {
            return endOfData();
          }
          return deliver(filled, FileStatus::escapeAtEnd());
        }
        out[filled++] = *in.next();
        in.take(1);
        break;
      default:
        out[filled++] = byte;
        break;
    }
    if (filled == kRecordLength) {
      if (wholeLine) {
        dropRest();
        return deliver(filled, FileStatus::success());
      }
      // A full record takes the LF or CR LF that follows it; a read failure met while looking
      // is met again by the next read.
      if (in.ensure(1)) {
        if (*in.next() == '\n') {
          in.take(1);
        } else if (*in.next() == '\r' && in.ensure(2) && in.next()[1] == '\n') {
          in.take(2);
        }
      }
      return deliver(filled, FileStatus::success());
    }
  }
}

}  // namespace

FileStatus readRecordScalar(textio::TextRecordFile& file, textio::Record& record) {
  return readScalar(file, record, false);
}

FileStatus readLineRecordScalar(textio::TextRecordFile& file, textio::Record& record) {
  return readScalar(file, record, true);
}

}  // namespace loctaly::testing
