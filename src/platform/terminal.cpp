/*
 * Asks isatty about a descriptor and takes an error as "no".
 */
#include "platform/terminal.hpp"

#include <unistd.h>

namespace loctaly::platform {

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

}  // namespace loctaly::platform
