#pragma once

#include "textio/file_status.hpp"
#include "textio/fixed_text.hpp"
#include "textio/text_record_file.hpp"

#include <cstddef>

namespace loctaly::textio {

/// The offset of the first byte in `data[0, size)` that a record read must treat on its own
/// (LF, CR, TAB, NUL or 0x1A), or `size` when there is none.
[[nodiscard]] std::size_t findSpecialByte(const char* data, std::size_t size);

/// The same record as `readRecord`, taken one byte at a time by the rules as written. Slow; kept
/// as the reference the fast reader is tested against.
[[nodiscard]] FileStatus readRecordScalar(TextRecordFile& file, Record& record);

/// The read-ahead of an input file, shared by both record readers. Bytes are taken straight from
/// the file's own buffer; nothing is allocated.
class RecordReader {
 public:
  explicit RecordReader(TextRecordFile& file) : file_(file) {}

  /// True when at least `count` (1 or 2) unread bytes are in the buffer, reading more when
  /// needed. False at the end of the data or after a failed read (see `failed`).
  [[nodiscard]] bool ensure(std::size_t count) { return available() >= count || refill(count); }
  [[nodiscard]] std::size_t available() const { return file_.end_ - file_.begin_; }
  [[nodiscard]] const char* next() const { return file_.buffer_.get() + file_.begin_; }
  void take(std::size_t count) { file_.begin_ += count; }
  /// Whether a read of the file failed; bytes read before the failure are still delivered.
  [[nodiscard]] bool failed() const { return file_.readFailed_; }

  /// Pads `record` from `filled` on with spaces and leaves `status` as the read's result.
  FileStatus finish(Record& record, std::size_t filled, FileStatus status);
  /// No record: "10" with 80 spaces, or "9" + 24 after a failed read; later reads give "46".
  FileStatus endOfData(Record& record, std::size_t filled);
  /// The record is full of stored bytes: takes a following LF or CR LF with it, then "00".
  FileStatus finishFull(Record& record);

 private:
  bool refill(std::size_t count);

  TextRecordFile& file_;
};

}  // namespace loctaly::textio
