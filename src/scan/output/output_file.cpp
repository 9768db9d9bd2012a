/*
 * Carries a run's output to a named file, either through a temporary that is renamed over the
 * target or straight into something that is not a regular file. `open` decides between the two,
 * `write` passes bytes to the buffer, and `finish` flushes, closes and renames in that order.
 * `fd_`, `temporaryPath_` and `finished_` hold the state: a descriptor to close, a name to remove,
 * and whether the object is used up. Changes to the temporary's name are made under the lock
 * shared with the signal cleanup, when there is one.
 */
#include "scan/output/output_file.hpp"

#include <cerrno>
#include <string_view>

namespace loctaly::scan {

namespace {

// Tries before giving up on finding a free temporary name (each try has 62^6 names to hit).
constexpr int kNameAttempts = 100;
constexpr std::size_t kSuffixLength = 6;
// The longest file name most file systems accept.
constexpr std::size_t kNameMax = 255;
constexpr std::uint32_t kNewFileMode = 0666;
constexpr std::uint32_t kAnyWrite = 0222;
constexpr std::string_view kHardLinked =
    "has other hard links, which replacing it would leave with the old content";
constexpr std::string_view kReadOnly = "is read-only (--force replaces it)";
constexpr std::string_view kSymbolicLink = "is a symbolic link; name its target";
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

FileIdentity identityOf(const platform::FileDetails& details) {
  return FileIdentity{details.device, details.inode};
}

// "dir/.name.XXXXXX" for "dir/name": the name is cut where the whole would pass the longest name
// a directory takes.
std::string temporaryName(std::string_view target, std::uint64_t bits) {
  const std::size_t slash = target.rfind('/');
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : target.substr(0, slash + 1);
  std::string_view name = slash == std::string_view::npos ? target : target.substr(slash + 1);
  // The two dots and the suffix take 8 of the 255 bytes, so at most 247 of the name are kept.
  name = name.substr(0, kNameMax - kSuffixLength - 2);
  std::string result;
  result.reserve(directory.size() + name.size() + kSuffixLength + 2);
  result.append(directory).append(1, '.').append(name).append(1, '.');
  // Takes base-62 digits from the low end: bits of 63 give 1, 1, 0, 0, 0, 0 and so the suffix
  // `BBAAAA`.
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    result.push_back(kNameCharacters[bits % kNameCharacters.size()]);
    bits /= kNameCharacters.size();
  }
  return result;
}

}  // namespace

platform::Result OutputFile::open(const std::string& path, bool force) {
  // An object serves one output: it cannot be opened while a descriptor is held, nor after
  // `finish` or `abandon`.
  if (fd_ >= 0 || finished_) {
    return platform::Result{0, EBUSY};
  }
  failedPath_ = path;
  platform::FileDetails existing;
  const platform::Result found = system_->pathDetails(path, existing);
  // A name that does not exist is the ordinary case of a new file, so ENOENT goes on.
  if (!found.ok() && found.error != ENOENT) {
    return found;
  }
  if (found.ok() && existing.type != platform::FileType::Regular) {
    return openInPlace(path);
  }
  // A link to a regular file, or to nothing, is refused: following it would step around the
  // kernel's protections of links in shared directories, and replacing it would surprise whoever
  // made it. A link to /dev/stdout or a FIFO is written through above, as nothing is replaced.
  bool link = false;
  const platform::Result looked = system_->isSymbolicLink(path, link);
  if (!looked.ok() && looked.error != ENOENT) {
    return looked;
  }
  if (link) {
    refusal_ = kSymbolicLink;
    return platform::Result{0, ELOOP};
  }
  if (found.ok() && existing.links > 1) {
    refusal_ = kHardLinked;
    return platform::Result{0, EMLINK};
  }
  // Both tests are needed: root can write a file of mode 0444, yet its missing write bits still
  // ask for `force`.
  if (found.ok() && !force &&
      ((existing.permissions & kAnyWrite) == 0 || !existing.writable)) {
    refusal_ = kReadOnly;
    return platform::Result{0, EACCES};
  }
  std::string target = path;
  if (found.ok()) {
    identities_.push_back(identityOf(existing));
  }
  // Never wider than the file it replaces, not even for a moment.
  const platform::Result created =
      createTemporary(target, found.ok() ? existing.permissions : kNewFileMode);
  if (!created.ok()) {
    // The directory is what refused the new name: `out/a.txt` reports `out/`, and a bare `a.txt`
    // reports `.`.
    const std::size_t slash = target.rfind('/');
    failedPath_ = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    return fail(created);
  }
  if (found.ok()) {
    // Before the mode: a change of owner clears setuid and setgid, which are not kept anyway.
    ownerError_ = system_->setOwner(fd_, existing.owner, existing.group).error;
    // The umask may have taken bits away at creation, so they are set again here. Unlike a failed
    // change of owner, which is only recorded, a failure of this step ends the open.
    const platform::Result kept = system_->setPermissions(fd_, existing.permissions);
    if (!kept.ok()) {
      return fail(kept);
    }
  }
  platform::FileDetails temporary;
  const platform::Result known = system_->fileDetails(fd_, temporary);
  if (!known.ok()) {
    return fail(known);
  }
  identities_.push_back(identityOf(temporary));
  targetPath_ = std::move(target);
  output_.setDescriptor(fd_);
  return platform::Result{};
}

platform::Result OutputFile::openInPlace(const std::string& path) {
  const platform::Result opened = system_->openExistingFile(path);
  if (!opened.ok()) {
    return opened;
  }
  fd_ = static_cast<int>(opened.value);
  inPlace_ = true;
  platform::FileDetails details;
  // Failing to learn the identity does not stop the output; the file is then just absent from
  // `identities_`.
  if (system_->fileDetails(fd_, details).ok()) {
    identities_.push_back(identityOf(details));
  }
  output_.setDescriptor(fd_);
  return platform::Result{};
}

platform::Result OutputFile::createTemporary(const std::string& target,
                                             std::uint32_t permissions) {
  // Held from before the creation until the name is registered, so that a signal's cleanup cannot
  // run while the temporary exists under a name it does not know.
  const std::unique_lock lock = lockRemoval();
  // Starting from EEXIST lets the loop run its first attempt; any other error ends it at once, and
  // EEXIST comes back when the attempts run out.
  platform::Result created{0, EEXIST};
  std::string name;
  for (int attempt = 0; attempt < kNameAttempts && created.error == EEXIST; ++attempt) {
    name = temporaryName(target, system_->randomBits());
    created = system_->createNewFile(name, permissions);
  }
  if (!created.ok()) {
    return created;
  }
  fd_ = static_cast<int>(created.value);
  temporaryPath_ = name;
  if (removal_ != nullptr) {
    removal_->setLocked(name);
  }
  return created;
}

// Undoes a half-done `open` and passes the error through, so that callers can return it in one
// step. The object stays finished afterwards.
platform::Result OutputFile::fail(platform::Result result) {
  abandon();
  identities_.clear();
  return result;
}

bool OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) {
    return false;
  }
  return output_.write(bytes);
}

OutputOutcome OutputFile::finish() {
  if (finished_) {
    return OutputOutcome::failedWith(EBADF);
  }
  if (fd_ < 0) {
    finished_ = true;
    return OutputOutcome::failedWith(output_.error() != 0 ? output_.error() : EBADF);
  }
  // The result is not looked at here because `output_.error()` is read below, after the close has
  // had its chance to fail too.
  output_.flush();
  const platform::Result closed = system_->closeFile(fd_);
  // Cleared even when the close failed, so that `abandon` does not close the same number again.
  fd_ = -1;
  if (!closed.ok()) {
    output_.fail(closed.error);
  }
  // Any earlier error skips the rename, which leaves the target untouched and the temporary for
  // `removeTemporary`.
  if (output_.error() == 0 && !inPlace_) {
    const std::unique_lock lock = lockRemoval();
    const platform::Result renamed = system_->renameFile(temporaryPath_, targetPath_);
    if (renamed.ok()) {
      temporaryPath_.clear();
      if (removal_ != nullptr) {
        removal_->setLocked({});
        removal_->placedLocked();
      }
    } else {
      output_.fail(renamed.error);
    }
  }
  finished_ = true;
  // Does nothing after a successful rename, which emptied the path. The lock above has gone out of
  // scope by now, as it must: this call takes it again, and a std::mutex cannot be locked twice by
  // one thread.
  removeTemporary();
  const int error = output_.error();
  if (error == 0) {
    return OutputOutcome::written();
  }
  if (error == EPIPE && inPlace_) {
    return OutputOutcome{OutputOutcome::Kind::BrokenPipe, error};
  }
  return OutputOutcome::failedWith(error);
}

// Can be repeated, and has no effect after `finish`: the descriptor is then -1 and the temporary's
// path empty. The destructor relies on this.
void OutputFile::abandon() {
  if (fd_ >= 0) {
    static_cast<void>(system_->closeFile(fd_));
    fd_ = -1;
  }
  finished_ = true;
  removeTemporary();
}

void OutputFile::removeTemporary() {
  if (temporaryPath_.empty()) {
    return;
  }
  const std::unique_lock lock = lockRemoval();
  static_cast<void>(system_->removeFile(temporaryPath_));
  temporaryPath_.clear();
  if (removal_ != nullptr) {
    removal_->setLocked({});
  }
}

std::unique_lock<std::mutex> OutputFile::lockRemoval() {
  // With no shared removal the lock owns no mutex, so callers can hold it the same way in both
  // cases.
  return removal_ != nullptr ? removal_->lock() : std::unique_lock<std::mutex>();
}

}  // namespace loctaly::scan
