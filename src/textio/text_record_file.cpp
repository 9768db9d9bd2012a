#include "textio/text_record_file.hpp"

#include "textio/error_number.hpp"
#include "textio/replacement_file.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

namespace loctaly::textio {

namespace {

using error_number::kAccessDenied;
using error_number::kDeviceFailure;
using error_number::kNoSpace;

/// The longest line a record can become: a NUL before each of its 80 bytes, then CR LF.
constexpr std::size_t kMaxLineBytes = 2 * kRecordLength + 2;

FileStatus failWith(TextRecordFile& file, unsigned char errorNumber) {
  file.status = FileStatus::systemError(errorNumber);
  return file.status;
}

}  // namespace

TextRecordFile::TextRecordFile(platform::System& system, std::size_t bufferSize)
    : system_(&system), input_(bufferSize) {}

void TextRecordFile::release() {
  fd_ = -1;
  mode = FileMode::Closed;
  input_.stopReading();
  writePosition_ = 0;
}

FileStatus TextRecordFile::startInput(int fd) {
  release();
  fd_ = fd;
  input_.startReading(*system_, fd);
  mode = FileMode::Input;
  atEnd = false;
  status = FileStatus::success();
  return status;
}

FileStatus openInput(TextRecordFile& file) {
  if (file.mode != FileMode::Closed) {
    file.status = FileStatus::alreadyOpen();
    return file.status;
  }
  platform::System& system = *file.system_;
  const platform::Result opened = system.openForReading(file.name);
  if (!opened.ok()) {
    if (opened.error == ENOENT) {
      file.status = FileStatus::notFound();
      return file.status;
    }
    return failWith(file, errorNumberFor(opened.error, FailedOperation::OpenInput));
  }
  const int fd = static_cast<int>(opened.value);
  const auto abandon = [&](unsigned char errorNumber) {
    static_cast<void>(system.closeFile(fd));
    return failWith(file, errorNumber);
  };

  platform::FileInfo info;
  if (const platform::Result stat = system.fileInfo(fd, info); !stat.ok()) {
    return abandon(errorNumberFor(stat.error, FailedOperation::OpenInput));
  }
  if (info.type != platform::FileType::Regular) {
    return abandon(kAccessDenied);
  }
  if (const platform::Result lock = system.lockFile(fd, false);
      !lock.ok() && !locksUnsupported(lock.error)) {
    return abandon(errorNumberFor(lock.error, FailedOperation::Lock));
  }

  return file.startInput(fd);
}

FileStatus openInputDescriptor(TextRecordFile& file, int fd) {
  if (file.mode != FileMode::Closed) {
    static_cast<void>(file.system_->closeFile(fd));
    file.status = FileStatus::alreadyOpen();
    return file.status;
  }
  return file.startInput(fd);
}

FileStatus openOutput(TextRecordFile& file) {
  if (file.mode != FileMode::Closed) {
    file.status = FileStatus::alreadyOpen();
    return file.status;
  }
  platform::System& system = *file.system_;
  const auto adopt = [&file](int fd) {
    file.release();
    file.fd_ = fd;
    file.mode = FileMode::Output;
    file.atEnd = false;
    file.status = FileStatus::success();
    return file.status;
  };
  const auto replace = [&] {
    const ReplacementFile replacement = replaceWithNewFile(system, file.name);
    if (!replacement.status.isSuccess()) {
      file.status = replacement.status;
      return file.status;
    }
    return adopt(replacement.fd);
  };

  // Only a file that was there before can be read-only: one this open creates under a umask
  // that removes every write bit is still ours to write.
  platform::FileInfo before;
  // Only a "no such file" answer proves the file new; any other failure of the look keeps the
  // read-only rule in force, so an existing read-only report is never emptied.
  const platform::Result looked = system.pathInfo(file.name, before);
  const bool existed = looked.ok() || looked.error != ENOENT;
  const platform::Result opened = system.openForWriting(file.name);
  if (!opened.ok()) {
    // The open refuses to follow a symbolic link, even one put there since the look above:
    // the link is replaced, so that a planted link cannot direct the report onto another file.
    if (opened.error == ELOOP) {
      return replace();
    }
    return failWith(file, errorNumberFor(opened.error, FailedOperation::OpenOutput));
  }
  const int fd = static_cast<int>(opened.value);
  const auto abandon = [&](unsigned char errorNumber) {
    static_cast<void>(system.closeFile(fd));
    return failWith(file, errorNumber);
  };

  // Emptied only once the lock is held and the file is known to be writable, so that a file in
  // use or a read-only file is left exactly as it was.
  if (const platform::Result lock = system.lockFile(fd, true);
      !lock.ok() && !locksUnsupported(lock.error)) {
    return abandon(errorNumberFor(lock.error, FailedOperation::Lock));
  }
  platform::FileInfo info;
  if (const platform::Result stat = system.fileInfo(fd, info); !stat.ok()) {
    return abandon(errorNumberFor(stat.error, FailedOperation::OpenOutput));
  }
  // Permission bits, not the open, decide: a superuser's open of a read-only file succeeds.
  if (info.type != platform::FileType::Regular || (existed && !info.anyWriteBit)) {
    return abandon(kAccessDenied);
  }
  // A file with another name holds somebody's bytes under that name (a source of this very run,
  // perhaps): it keeps them, and the report takes this name alone.
  if (info.links > 1) {
    static_cast<void>(system.closeFile(fd));
    return replace();
  }
  if (const platform::Result cut = system.truncateFile(fd, 0); !cut.ok()) {
    return abandon(errorNumberFor(cut.error, FailedOperation::OpenOutput));
  }
  return adopt(fd);
}

FileStatus writeRecord(TextRecordFile& file, const Record& record) {
  if (file.mode != FileMode::Output) {
    file.status = FileStatus::notOpenForOutput();
    return file.status;
  }
  std::array<char, kMaxLineBytes> line{};
  std::size_t length = 0;
  for (const char c : record.trimmedRight()) {
    if (static_cast<unsigned char>(c) < 0x20) {
      line[length++] = '\0';
    }
    line[length++] = c;
  }
  line[length++] = '\r';
  line[length++] = '\n';

  // One line, one write: a full disk shows at the record that met it, nothing is held back.
  std::size_t written = 0;
  while (written < length) {
    const std::size_t wanted = length - written;
    const platform::Result result =
        file.system_->writeFile(file.fd_, line.data() + written, wanted);
    if (!result.ok()) {
      return failWith(file, errorNumberFor(result.error, FailedOperation::Write));
    }
    if (result.value == 0) {
      return failWith(file, kNoSpace);
    }
    if (result.value < 0 || static_cast<std::uint64_t>(result.value) > wanted) {
      return failWith(file, kDeviceFailure);
    }
    written += static_cast<std::size_t>(result.value);
    file.writePosition_ += result.value;
  }
  file.status = FileStatus::success();
  return file.status;
}

FileStatus closeFile(TextRecordFile& file) {
  if (file.mode == FileMode::Closed) {
    file.status = FileStatus::notOpen();
    return file.status;
  }
  platform::System& system = *file.system_;
  FileStatus result = FileStatus::success();
  if (file.mode == FileMode::Output) {
    if (const platform::Result cut = system.truncateFile(file.fd_, file.writePosition_);
        !cut.ok()) {
      result = FileStatus::systemError(errorNumberFor(cut.error, FailedOperation::Write));
    }
  }
  const platform::Result closed = system.closeFile(file.fd_);
  if (!closed.ok() && result.isSuccess()) {
    result = FileStatus::systemError(errorNumberFor(closed.error, FailedOperation::Close));
  }
  // The descriptor is gone whatever close said, so the file counts as closed.
  file.release();
  file.status = result;
  return result;
}

}  // namespace loctaly::textio
