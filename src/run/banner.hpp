#pragma once

#include "textio/console.hpp"

namespace loctaly::run {

/// Shows the three banner lines, each without its trailing spaces.
void showBanner(textio::Console& console);

/// Shows the seven lines of the help text.
void showHelp(textio::Console& console);

}  // namespace loctaly::run
