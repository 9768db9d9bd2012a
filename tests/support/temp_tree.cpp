/*
 * Builds file trees for tests, including entries that plain streams cannot make: links, FIFOs,
 * sockets and very deep directory chains. The chain functions work relative to open directory
 * descriptors, so no path grows with the depth. A chain built by makeDeepChain is meant to go
 * through flattenDeepChain before it is removed by path.
 */
#include "support/temp_tree.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace loctaly::testing {

namespace fs = std::filesystem;

namespace {

void check(bool ok, const std::string& what) {
  if (!ok) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
  }
}

// Binding creates the file system entry, which stays after the descriptor is closed.
void makeSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  check(fd >= 0, "socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  // Strictly less, which leaves room for the terminating NUL copied below.
  check(name.size() < sizeof(address.sun_path), "socket path too long");
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  check(bound, "bind " + name);
}

void writeAt(int directory, const std::string& name, const std::string& content) {
  const int fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  check(fd >= 0, "create " + name);
  // The result is kept so that the descriptor is closed before check can throw.
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ::close(fd);
  check(written, "write " + name);
}

}  // namespace

void makeTree(const fs::path& root, std::initializer_list<std::string_view> entries) {
  for (const std::string_view entry : entries) {
    // Tested before the suffixes, so a link whose target ends in '/' is still a link; the suffix
    // tests need a non-empty entry.
    if (const std::size_t arrow = entry.find(" -> "); arrow != std::string_view::npos) {
      const fs::path link = root / entry.substr(0, arrow);
      fs::create_directories(link.parent_path());
      // The target is stored as written, so a relative one resolves from the link's own directory,
      // not from root.
      fs::create_symlink(fs::path(entry.substr(arrow + 4)), link);
    } else if (entry.back() == '/') {
      fs::create_directories(root / entry);
    } else if (entry.back() == '|') {
      const fs::path fifo = root / entry.substr(0, entry.size() - 1);
      fs::create_directories(fifo.parent_path());
      check(::mkfifo(fifo.c_str(), 0644) == 0, "mkfifo");
    } else if (entry.back() == '=') {
      const fs::path socket = root / entry.substr(0, entry.size() - 1);
      fs::create_directories(socket.parent_path());
      makeSocket(socket);
    } else {
      const fs::path file = root / entry;
      fs::create_directories(file.parent_path());
      std::ofstream out(file, std::ios::binary);
      out << entry;
      check(static_cast<bool>(out), "write " + file.string());
    }
  }
}

void makeDeepChain(const fs::path& top, const std::string& name, std::size_t levels,
                   const std::string& before, const std::string& after) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(fd >= 0, "open " + top.string());
  for (std::size_t level = 0; level < levels; ++level) {
    check(::mkdirat(fd, name.c_str(), 0755) == 0, "mkdirat");
    const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    check(child >= 0, "openat");
    // The parent is already closed; the child's descriptor now stands for the current level.
    fd = child;
    if (!before.empty()) {
      writeAt(fd, before, before);
    }
    if (!after.empty()) {
      writeAt(fd, after, after);
    }
  }
  ::close(fd);
}

// Moving a level carries the rest of the chain along. With three levels named d, the first stays
// as d, the second becomes d.level1 and the third d.level2; the next rename finds no d inside and
// ends the loop.
void flattenDeepChain(const fs::path& top, const std::string& name) {
  const int topFd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(topFd >= 0, "open " + top.string());
  int fd = ::openat(topFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t level = 1; fd >= 0; ++level) {
    const std::string moved = name + ".level" + std::to_string(level);
    if (::renameat(fd, name.c_str(), topFd, moved.c_str()) != 0) {
      break;  // the bottom of the chain
    }
    ::close(fd);
    fd = ::openat(topFd, moved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd >= 0) {
    ::close(fd);
  }
  ::close(topFd);
}

WorkingDirectory::WorkingDirectory(const fs::path& path) : previous_(fs::current_path()) {
  fs::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  fs::current_path(previous_, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace loctaly::testing
