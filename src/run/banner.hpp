#pragma once

#include "runtime/console.hpp"

namespace loctaly::run {

/// Shows the three banner lines, each without its trailing spaces.
void showBanner(runtime::Console& console);

/// Shows the seven lines of the help text.
void showHelp(runtime::Console& console);

}  // namespace loctaly::run
