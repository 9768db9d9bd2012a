#pragma once

#include "platform/system.hpp"
#include "textio/file_status.hpp"

#include <string>

namespace loctaly::textio {

/// A new file standing under a name, or why it could not be put there.
struct ReplacementFile {
  int fd = -1;  // open for reading and writing and locked exclusively; -1 on failure
  FileStatus status;
};

/// Creates an empty file under an unused hidden name in the directory of `name`, locks it
/// exclusively and renames it over `name`. Whatever entry `name` was (a symbolic link, dangling
/// or not, or one of several names of a file) is replaced as an entry: the file it led to keeps
/// its bytes. A failure gives "9" + the error number of the step that failed ("9" + 65 for a
/// lock conflict) and leaves no temporary file and `name` as it was.
[[nodiscard]] ReplacementFile replaceWithNewFile(platform::System& system, const std::string& name);

}  // namespace loctaly::textio
