#include "textio/replacement_file.hpp"

#include "textio/error_number.hpp"

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace loctaly::textio {

namespace {

// A hundred drawn names all taken cannot be chance: somebody is preparing them, and the open
// fails rather than go on drawing.
constexpr int kNameDraws = 100;
constexpr std::string_view kTemporaryPrefix = ".loctaly-";
constexpr std::string_view kHexDigits = "0123456789abcdef";

/// A hidden name in the directory of `name`: the rename stays within one file system, and no
/// search lists a name that begins with '.'.
std::string temporaryNameBeside(const std::string& name, std::uint64_t number) {
  const std::size_t slash = name.rfind('/');
  std::string result = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  result += kTemporaryPrefix;
  for (int shift = 60; shift >= 0; shift -= 4) {
    result += kHexDigits[(number >> shift) & 0xFU];
  }
  return result;
}

ReplacementFile failed(unsigned char errorNumber) {
  return ReplacementFile{-1, FileStatus::systemError(errorNumber)};
}

}  // namespace

ReplacementFile replaceWithNewFile(platform::System& system, const std::string& name) {
  std::string temporary;
  platform::Result created{0, EEXIST};
  for (int draw = 0; draw < kNameDraws && created.error == EEXIST; ++draw) {
    temporary = temporaryNameBeside(name, system.unpredictableNumber());
    created = system.createNewFile(temporary);
  }
  if (!created.ok()) {
    return failed(errorNumberFor(created.error, FailedOperation::OpenOutput));
  }
  const int fd = static_cast<int>(created.value);
  const auto discard = [&](unsigned char errorNumber) {
    static_cast<void>(system.unlinkFile(temporary));
    static_cast<void>(system.closeFile(fd));
    return failed(errorNumber);
  };

  // Locked before it takes the name, so that the report is never seen unlocked under it.
  if (const platform::Result lock = system.lockFile(fd, true);
      !lock.ok() && !locksUnsupported(lock.error)) {
    return discard(errorNumberFor(lock.error, FailedOperation::Lock));
  }
  if (const platform::Result renamed = system.renameFile(temporary, name); !renamed.ok()) {
    return discard(errorNumberFor(renamed.error, FailedOperation::OpenOutput));
  }
  return ReplacementFile{fd, FileStatus::success()};
}

}  // namespace loctaly::textio
