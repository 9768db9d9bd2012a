#include "textio/read_buffer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace loctaly::textio {

// Behind the read size: one byte to keep a peeked CR, then room for the whole-block loads of
// the line search and the analysis; before it, room to place the data at its file offset, and
// to align the whole. Zero-filled once, so that those loads never meet memory that was never
// written.
ReadBuffer::ReadBuffer(std::size_t readSize)
    : storage_(std::make_unique<char[]>(  // NOLINT(modernize-avoid-c-arrays)
          2 * (kCopyAlignment - 1) + std::max(readSize, kLookAheadBytes) + 1 +
          kSimpleLineReadable)),
      buffer_(storage_.get() +
              (kCopyAlignment - reinterpret_cast<std::uintptr_t>(storage_.get()) % kCopyAlignment) %
                  kCopyAlignment),
      readSize_(std::max<std::size_t>(readSize, 1)),
      capacity_(std::max(readSize_, kLookAheadBytes)) {
  markEnd();
}

void ReadBuffer::startReading(platform::System& system, int fd) {
  stopReading();
  system_ = &system;
  fd_ = fd;
}

void ReadBuffer::stopReading() {
  system_ = nullptr;
  fd_ = -1;
  begin_ = 0;
  end_ = 0;
  readOffset_ = 0;
  fileBytes_ = 0;
  exhausted_ = false;
  fileEnded_ = false;
  trustedSize_ = 0;
  readError_ = 0;
  decoder_ = nullptr;
  rawBegin_ = 0;
  rawEnd_ = 0;
  markEnd();
}

void ReadBuffer::decodeReads(ReadDecoder& decoder) {
  if (raw_ == nullptr) {
    rawStorage_ = std::make_unique<char[]>(  // NOLINT(modernize-avoid-c-arrays)
        2 * (kCopyAlignment - 1) + capacity_ + 1);
    raw_ = rawStorage_.get() +
           (kCopyAlignment - reinterpret_cast<std::uintptr_t>(rawStorage_.get()) % kCopyAlignment) %
               kCopyAlignment;
  }
  // The unread bytes held are the file's own: they wait with the bytes read later, and the
  // bytes put in the buffer go on from the last one taken.
  const std::size_t kept = end_ - begin_;
  std::memcpy(raw_, buffer_ + begin_, kept);
  rawBegin_ = 0;
  rawEnd_ = kept;
  readOffset_ -= kept;
  end_ = begin_;
  exhausted_ = false;
  decoder_ = &decoder;
  decoder.restart();
  markEnd();
}

void ReadBuffer::markEnd() {
  buffer_[end_] = kEndMark;
}

bool ReadBuffer::refill(std::size_t count) {
  if (system_ == nullptr) {
    return false;
  }
  // Unread bytes move to the front, so that a peeked CR and the byte after it sit side by side
  // even in a one-byte buffer (the buffer holds one byte more than its read size for that); the
  // front is where they keep their file offset within 64 bytes of memory.
  const std::size_t kept = end_ - begin_;
  const auto front = static_cast<std::size_t>((readOffset_ - kept) % kCopyAlignment);
  if (begin_ != front) {
    std::memmove(buffer_ + front, buffer_ + begin_, kept);
    begin_ = front;
    end_ = front + kept;
  }
  // Up to one read size held, or `count` when more is asked for: the reads of one record (one
  // or two bytes ahead) stay those of a buffer of the read size.
  const std::size_t reach = std::min(std::max(readSize_, count), capacity_) + 1;
  while (end_ - front < count && !exhausted_ && readError_ == 0) {
    readOnce(std::min(readSize_, reach - (end_ - front)));
  }
  markEnd();
  return end_ - front >= count;
}

bool ReadBuffer::skipToEnd() {
  if (system_ == nullptr) {
    return readError_ == 0;
  }
  rawBegin_ = rawEnd_;
  while (!fileEnded_ && readError_ == 0) {
    begin_ = static_cast<std::size_t>(fileBytes_ % kCopyAlignment);
    end_ = begin_;
    static_cast<void>(readFile(buffer_ + begin_, readSize_));
  }
  begin_ = end_;
  exhausted_ = fileEnded_;
  markEnd();
  return readError_ == 0;
}

void ReadBuffer::readOnce(std::size_t room) {
  if (decoder_ != nullptr) {
    decodeOnce(room);
    return;
  }
  const std::size_t count = readFile(buffer_ + end_, room);
  end_ += count;
  readOffset_ += count;
  exhausted_ = fileEnded_;
}

void ReadBuffer::decodeOnce(std::size_t room) {
  for (;;) {
    if (rawBegin_ == rawEnd_ && !fileEnded_ && readError_ == 0) {
      rawBegin_ = static_cast<std::size_t>(fileBytes_ % kCopyAlignment);
      rawEnd_ = rawBegin_ + readFile(raw_ + rawBegin_, readSize_);
    }
    const ReadDecoder::Step step =
        decoder_->decode(raw_ + rawBegin_, rawEnd_ - rawBegin_, buffer_ + end_, room);
    rawBegin_ += step.used;
    end_ += step.made;
    readOffset_ += step.made;
    if (step.made > 0) {
      return;
    }
    if (rawBegin_ == rawEnd_ && (fileEnded_ || readError_ != 0)) {
      exhausted_ = fileEnded_;
      return;
    }
  }
}

std::size_t ReadBuffer::readFile(char* into, std::size_t room) {
  const platform::Result result = system_->readFile(fd_, into, room);
  if (!result.ok()) {
    readError_ = result.error;
    return 0;
  }
  if (result.value < 0 || static_cast<std::uint64_t>(result.value) > room) {
    readError_ = EIO;
    return 0;
  }
  if (result.value == 0) {
    fileEnded_ = true;
    return 0;
  }
  const auto count = static_cast<std::size_t>(result.value);
  if (observer_ != nullptr) {
    observer_->observe(into, count);
  }
  fileBytes_ += count;
  // A regular file's read comes back short only at its end: one that stops at the size its
  // status gave is there, and the read that would return 0 is spared.
  if (trustedSize_ != 0 && fileBytes_ == trustedSize_ && count < room) {
    fileEnded_ = true;
  }
  return count;
}

}  // namespace loctaly::textio
