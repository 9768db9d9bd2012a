#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace loctaly::testing {

/// Builds `entries` under `root`, parents made as needed, each written as:
///   "a/b/"       a directory
///   "a/x.cbl"    a regular file whose content is the same text, "a/x.cbl"
///   "l -> t"     a symbolic link to t (which need not exist)
///   "p|"         a FIFO
///   "s="         a Unix socket, bound and not listening
void makeTree(const std::filesystem::path& root, std::initializer_list<std::string_view> entries);

/// Makes a chain `levels` directories deep, each named `name` inside the one before, starting
/// inside `top`; each level holds the files `before` and `after` (skipped when empty), whose
/// names should sort before and after `name`. Made with one descriptor at a time, so the depth
/// may take paths far past PATH_MAX.
void makeDeepChain(const std::filesystem::path& top, const std::string& name, std::size_t levels,
                   const std::string& before, const std::string& after);

/// Moves every level of a chain made by makeDeepChain up to sit directly in `top`, so that it
/// can be removed by path like any other tree.
void flattenDeepChain(const std::filesystem::path& top, const std::string& name);

/// Writes `content` to `path`, replacing what it held, its parent directories made as needed.
void writeFile(const std::filesystem::path& path, std::string_view content);

/// Makes `path` the working directory for as long as the object lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace loctaly::testing
