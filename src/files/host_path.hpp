#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace loctaly::files {

/// The POSIX path for a name built from the target: every '\' read as '/'. Empty when the name
/// begins with a letter and ':', a drive, which this system does not have.
[[nodiscard]] std::optional<std::string> hostPath(std::string_view name);

}  // namespace loctaly::files
