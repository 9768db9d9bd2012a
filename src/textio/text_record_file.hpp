#pragma once

#include "platform/system.hpp"
#include "textio/file_status.hpp"
#include "textio/fixed_text.hpp"
#include "textio/read_buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace loctaly::textio {

enum class FileMode { Closed, Input, Output };

inline constexpr std::size_t kDefaultBufferSize = 64 * 1024;

/// One text file used as a sequence of 80-character records. One object serves many files in
/// turn; its read buffer is allocated once, when the object is made, and never grows.
class TextRecordFile {
 public:
  /// `bufferSize` (at least 1) is the read-ahead of an input file; it changes no result.
  explicit TextRecordFile(platform::System& system, std::size_t bufferSize = kDefaultBufferSize);

  /// The path to open, used as it is: no cut at a space or NUL, no separator translation.
  std::string name;
  FileMode mode = FileMode::Closed;
  FileStatus status;
  bool atEnd = false;

  [[nodiscard]] platform::System& system() const { return *system_; }

  /// The bytes read ahead of an input file, for the record readers of record_reader.hpp;
  /// nothing is read into it while the file is not open for input.
  [[nodiscard]] ReadBuffer& readBuffer() { return input_; }

 private:
  // The operations below are the file's own: they open, write and close what it holds.
  friend FileStatus openInput(TextRecordFile& file);
  friend FileStatus openInputDescriptor(TextRecordFile& file, int fd);
  friend FileStatus openOutput(TextRecordFile& file);
  friend FileStatus writeRecord(TextRecordFile& file, const Record& record);
  friend FileStatus closeFile(TextRecordFile& file);

  /// Back to the state of a file that was never opened; the buffer's memory stays.
  void release();
  /// Open for input on `fd`, read from here on; "00".
  FileStatus startInput(int fd);

  platform::System* system_;
  int fd_ = -1;
  ReadBuffer input_;
  std::int64_t writePosition_ = 0;  // bytes stored in an output file, where close cuts it
};

/// Opens the existing file `file.name` for reading, holding a shared lock. "35" when it does not
/// exist, "9" + 65 when another open holds it exclusively, "9" + 21 when it is not a regular
/// file, "41" when already open.
[[nodiscard]] FileStatus openInput(TextRecordFile& file);

/// Reads `fd`, a descriptor the caller opened for reading, from its current offset, taking it
/// over: closeFile closes it. No lock is taken and the file is not looked at, so the caller
/// decides what may be read (a regular file, say); `file.name` is left as it is. "41" when the
/// file is already open, and `fd` is then closed at once, so that it is never left to the caller.
[[nodiscard]] FileStatus openInputDescriptor(TextRecordFile& file, int fd);

/// Creates `file.name`, or empties it once its exclusive lock is held, and opens it for writing.
/// A lock conflict ("9" + 65), an existing file nobody may write or a name that is not a
/// regular file ("9" + 21) leave it untouched; "41" when already open. A name that is a symbolic
/// link, or a writable file with other names, is never written through: a new file replaces
/// the entry (replaceWithNewFile), and the file it led to keeps its bytes.
[[nodiscard]] FileStatus openOutput(TextRecordFile& file);

/// Fills `record` with the next record: "00" or "04" when one was delivered, "10" at end of file
/// (record set to spaces), "9" + 24 on a read failure (its errno in `readBuffer().readError()`),
/// "46" after either of those, "47" when not open for input. After "46" or "47" the record is as
/// it was.
[[nodiscard]] FileStatus readRecord(TextRecordFile& file, Record& record);

/// Appends `record` as one line: its text up to the last non-space, a NUL before every byte
/// below 0x20, then CR LF. "48" when not open for output; "9" + 7 or 24 when the write fails.
[[nodiscard]] FileStatus writeRecord(TextRecordFile& file, const Record& record);

/// Releases the file; an output file is first cut at its write position. "42" when not open,
/// "9" + 23 when the release fails, "9" + 7 or 24 when the cut fails.
FileStatus closeFile(TextRecordFile& file);

}  // namespace loctaly::textio
