#pragma once

#include "platform/system.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace loctaly::textio {

/// How many bytes from the start of a line that the line search hands on are readable memory,
/// whatever the line's length; those past the line hold unspecified bytes.
inline constexpr std::size_t kSimpleLineReadable = 96;

/// Told of every byte a ReadBuffer reads, in file order, as each read delivers it: a digest of
/// a whole file can be computed while the file is read for another purpose, without holding it.
class ReadObserver {
 public:
  /// `bytes` are valid for the call only.
  virtual void observe(const char* bytes, std::size_t count) = 0;

 protected:
  ReadObserver() = default;
  ~ReadObserver() = default;
  ReadObserver(const ReadObserver&) = default;
  ReadObserver& operator=(const ReadObserver&) = default;
};

/// Turns the bytes a ReadBuffer reads from a file into the bytes its readers see, as each read
/// delivers them: another character set decoded, records given line ends. It may keep state
/// from one call to the next within a file.
class ReadDecoder {
 public:
  /// How much one call used and made.
  struct Step {
    std::size_t used = 0;
    std::size_t made = 0;
  };

  /// Forgets what was kept from the last file: the next byte decoded is a file's first.
  virtual void restart() = 0;
  /// Decodes from the `count` file bytes at `in` into the `room` bytes (at least 1) at `out`.
  /// Returns how many it used and made: at least one byte made, or every byte used, so that
  /// every call makes progress. With `count` 0, at the end of the file, it makes what it still
  /// holds.
  virtual Step decode(const char* in, std::size_t count, char* out, std::size_t room) = 0;

 protected:
  ReadDecoder() = default;
  ~ReadDecoder() = default;
  ReadDecoder(const ReadDecoder&) = default;
  ReadDecoder& operator=(const ReadDecoder&) = default;
};

/// The most bytes `ReadBuffer::ensure` may ask for: a buffer holds that many whatever its read
/// size, so that a reader can look at the opening bytes of a file before it takes any of them.
inline constexpr std::size_t kLookAheadBytes = 16 * 1024;

/// The bytes read ahead of one input file, and the reads that fill it. Its memory is allocated
/// once, when it is made (and the room for bytes to decode once, when it first decodes), and
/// never grows; it serves one file after another.
class ReadBuffer {
 public:
  /// `readSize` (at least 1) is the most one read asks for; it changes no result.
  explicit ReadBuffer(std::size_t readSize);

  /// Forgets every byte held and reads `fd` through `system` from here on, from its start.
  void startReading(platform::System& system, int fd);
  /// Takes `size` (from the status of the open file, 0 for none) as the file's size until the
  /// next `startReading`: a read that brings the bytes read to exactly `size` and returns less
  /// than it asked for ends the file, with no read to find its end. A read that fills all it
  /// asked for, or that passes `size`, is followed by more as for any file, so a file that grew
  /// before it was read is read to its end; one that grows after its last bytes were read is
  /// read up to `size`.
  void trustSize(std::uint64_t size) { trustedSize_ = size; }
  /// Forgets every byte held; nothing is read until the next `startReading`.
  void stopReading();
  /// Tells `observer` (nobody when null) of every byte read from here on, of this file and of
  /// the next ones, until it is changed.
  void observeReads(ReadObserver* observer) { observer_ = observer; }
  /// From here on, the readers see the bytes `decoder` makes of the file's bytes: first of the
  /// unread bytes held now, which must be the file's own (at most one call a file), then of
  /// every byte read, until `startReading` or `stopReading` starts again without a decoder. The
  /// observer still sees the file's own bytes. The first call on a buffer allocates, once, the
  /// room where the file's bytes wait to be decoded.
  void decodeReads(ReadDecoder& decoder);
  /// Reads the rest of the file to its end, dropping every byte held and every byte read (the
  /// observer still sees each); false when a read failed, now or before (see `failed`).
  [[nodiscard]] bool skipToEnd();
  /// How many bytes have been read from the file since `startReading`, decoded or not.
  [[nodiscard]] std::uint64_t bytesRead() const { return fileBytes_; }

  /// True when at least `count` (1 to kLookAheadBytes) unread bytes are held, reading more when
  /// needed. False at the end of the data or after a failed read (see `failed`).
  [[nodiscard]] bool ensure(std::size_t count) { return available() >= count || refill(count); }
  /// How many unread bytes are held.
  [[nodiscard]] std::size_t available() const { return end_ - begin_; }
  /// The first unread byte. The byte after the last one held is always 0x1A, and
  /// kSimpleLineReadable bytes behind it are readable, so that searches may run in whole
  /// blocks and stop at that mark without a bounds test of their own.
  [[nodiscard]] const char* next() const { return buffer_ + begin_; }
  /// Consumes `count` (at most `available()`) bytes.
  void take(std::size_t count) { begin_ += count; }
  /// Whether a read failed; the bytes read before the failure are still delivered, and no
  /// read is tried after it.
  [[nodiscard]] bool failed() const { return readError_ != 0; }
  /// The raw errno of the read that failed (EIO for a read whose result made no sense), or 0.
  [[nodiscard]] int readError() const { return readError_; }

 private:
  bool refill(std::size_t count);
  /// One read of at most `room` bytes to `end_`, which it moves on; the end of the data or a
  /// failure is noted.
  void readOnce(std::size_t room);
  /// The same through the decoder: at most `room` bytes made, reading the file when every byte
  /// read before is decoded.
  void decodeOnce(std::size_t room);
  /// One read of at most `room` bytes of the file to `into`; the end of the file or a failure
  /// is noted. Returns how many bytes came.
  std::size_t readFile(char* into, std::size_t room);
  /// Puts the end mark behind the data read, after every change of `end_`.
  void markEnd();

  static constexpr char kEndMark = '\x1A';

  // Every byte is kept at the offset within 64 bytes of memory that it has in the file: on
  // some processors the kernel copies a read three times as slowly when its bytes land 1 to 31
  // bytes past their offset within a page (as a page-aligned buffer after a kept byte, or a
  // large allocation, would have them).
  static constexpr std::size_t kCopyAlignment = 64;

  platform::System* system_ = nullptr;
  int fd_ = -1;
  ReadObserver* observer_ = nullptr;
  // At buffer_, which is kCopyAlignment-aligned: up to kCopyAlignment - 1 bytes before the
  // data, capacity_ + 1 bytes of data (room to keep one peeked byte), then
  // kSimpleLineReadable bytes that reads never fill. The byte at end_ is always kEndMark.
  std::unique_ptr<char[]> storage_;  // NOLINT(modernize-avoid-c-arrays)
  char* buffer_;
  std::size_t readSize_;
  std::size_t capacity_;          // readSize_, or kLookAheadBytes when that is more
  std::size_t begin_ = 0;         // next unread byte in buffer_
  std::size_t end_ = 0;           // one past the last byte read into buffer_
  std::uint64_t readOffset_ = 0;  // bytes put in buffer_ so far: where the next ones belong
  std::uint64_t fileBytes_ = 0;   // bytes read from the file so far
  bool exhausted_ = false;        // no byte is left to put in buffer_
  bool fileEnded_ = false;        // a read found the end of the file, or the trusted size
  std::uint64_t trustedSize_ = 0;  // the size a short read may end the file at; 0 for none
  int readError_ = 0;             // the errno of the read that failed; 0 while none has
  // While decoding: the file's bytes read and not yet decoded, at raw_[rawBegin_, rawEnd_),
  // each kept at its file offset within kCopyAlignment bytes, as in buffer_.
  ReadDecoder* decoder_ = nullptr;
  std::unique_ptr<char[]> rawStorage_;  // NOLINT(modernize-avoid-c-arrays)
  char* raw_ = nullptr;
  std::size_t rawBegin_ = 0;
  std::size_t rawEnd_ = 0;
};

}  // namespace loctaly::textio
