/*
 * Keeps bytes in a temporary file so that they can be read back by offset. `open` creates the file
 * and takes its name away, `append` gathers bytes in `pending_` and returns where they will lie,
 * and `read` writes out what is pending when the range reaches into it. The first error stays in
 * `error_` and stops all later writing and reading.
 */
#include "scan/output/scratch_file.hpp"

#include "scan/text/sink.hpp"

#include <cerrno>
#include <string_view>

namespace loctaly::scan {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr std::size_t kNameMax = 255;
constexpr std::string_view kRowsPart = ".rows.";

std::string scratchName(std::string_view outputPath, std::uint64_t bits) {
  std::string_view directory = "/tmp/";
  std::string_view name = "loctaly-scan";
  if (!outputPath.empty()) {
    const std::size_t slash = outputPath.rfind('/');
    directory =
        slash == std::string_view::npos ? std::string_view() : outputPath.substr(0, slash + 1);
    name = slash == std::string_view::npos ? outputPath : outputPath.substr(slash + 1);
  }
  // The leading dot, `.rows.` and the suffix take 13 bytes, leaving 242 for the name.
  name = name.substr(0, kNameMax - kSuffixLength - kRowsPart.size() - 1);
  std::string result;
  result.append(directory).append(1, '.').append(name).append(kRowsPart);
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    result.push_back(kNameCharacters[bits % kNameCharacters.size()]);
    bits /= kNameCharacters.size();
  }
  return result;
}

}  // namespace

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) {
    (void)system_->closeFile(fd_);
  }
}

platform::Result ScratchFile::open(const std::string& outputPath) {
  // Declared out here so that, once taken, it is held through both the creation and the removal of
  // the name.
  std::unique_lock<std::mutex> lock;
  if (removal_ != nullptr) {
    lock = removal_->lock();
  }
  platform::Result created{0, EEXIST};
  for (int attempt = 0; attempt < kNameAttempts && created.error == EEXIST; ++attempt) {
    path_ = scratchName(outputPath, system_->randomBits());
    created = system_->createScratchFile(path_);
  }
  if (!created.ok()) {
    return created;
  }
  fd_ = static_cast<int>(created.value);
  // Nameless from here on: the descriptor keeps the data until the process ends, however it ends.
  const platform::Result removed = system_->removeFile(path_);
  if (!removed.ok()) {
    (void)system_->closeFile(fd_);
    fd_ = -1;
    return removed;
  }
  return platform::Result{};
}

std::uint64_t ScratchFile::append(std::string_view bytes) {
  // With 65536 bytes in the file and 100 pending, the new bytes start at 65636. After an error the
  // offset points at nothing readable, so callers have to check `failed`.
  const std::uint64_t offset = written_ + pending_.size();
  if (error_ != 0) {
    return offset;
  }
  pending_.append(bytes);
  if (pending_.size() >= kSinkPieceBytes) {
    writePending();
  }
  return offset;
}

bool ScratchFile::read(std::uint64_t offset, std::size_t size, std::string& out) {
  out.clear();
  // In that same state, a read of 50 bytes at 65500 ends at 65550, past the file's 65536, and
  // forces the write; one that ends earlier leaves the buffer alone.
  if (!pending_.empty() && offset + size > written_) {
    writePending();
  }
  if (error_ != 0) {
    return false;
  }
  out.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const platform::Result got =
        system_->readFileAt(fd_, offset + done, out.data() + done, size - done);
    // A read may return less than asked, hence the loop; zero bytes means the file ended too
    // early, which counts as an I/O error.
    if (!got.ok() || got.value == 0) {
      error_ = got.ok() ? EIO : got.error;
      out.clear();
      return false;
    }
    done += static_cast<std::size_t>(got.value);
  }
  return true;
}

void ScratchFile::writePending() {
  std::size_t done = 0;
  while (error_ == 0 && done < pending_.size()) {
    const platform::Result put =
        system_->writeFile(fd_, pending_.data() + done, pending_.size() - done);
    if (!put.ok()) {
      error_ = put.error;
    } else if (put.value == 0) {
      // A write that takes nothing without an error would keep this loop going for ever, so it is
      // made an error.
      error_ = ENOSPC;
    } else {
      done += static_cast<std::size_t>(put.value);
    }
  }
  written_ += done;
  pending_.clear();
}

}  // namespace loctaly::scan
