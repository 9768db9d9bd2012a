#pragma once

#include <string_view>

namespace loctaly::scan {

/// The text of --help, every line ended by LF and at most 80 columns wide; its list of output
/// forms is the table of forms' (see output_forms.hpp).
[[nodiscard]] std::string_view helpText();
/// The text of --version: "loctaly-scan " and the project version, then LF.
[[nodiscard]] std::string_view versionText();

}  // namespace loctaly::scan
