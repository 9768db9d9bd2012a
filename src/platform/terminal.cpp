/*
 * Queries the kernel about open descriptors, turning failed calls into false or 0.
 */
#include "platform/terminal.hpp"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loctaly::platform {

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

bool isSameFile(int a, int b) {
  struct stat first {};
  struct stat second {};
  // Inode numbers repeat across devices, so both fields must match; unchecked failures would
  // compare equal zeros.
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::size_t terminalColumns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) {
    return 0;
  }
  return size.ws_col;
}

}  // namespace loctaly::platform
