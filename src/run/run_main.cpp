// placeholder
#include "run/run_main.hpp"

namespace loctaly::run {

textio::ExitStatus runProgram(platform::System&, textio::Console&,
                              std::span<const std::string_view>) {
  return textio::ExitStatus::Success;
}

void runMain(platform::System& system, std::span<const std::string_view>) { system.exitProcess(0); }

}  // namespace loctaly::run
