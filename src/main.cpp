/*
 * Gives runMain the real operating system and the arguments after the program name.
 */
#include "platform/posix_system.hpp"
#include "run/run_main.hpp"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  loctaly::platform::PosixSystem system;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  loctaly::run::runMain(system, arguments);
}
