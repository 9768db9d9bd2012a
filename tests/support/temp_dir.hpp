#pragma once

#include <filesystem>
#include <string>

namespace loctaly::testing {

/// A fresh directory under the system's temporary directory, removed with everything in it when
/// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  /// Writes `content` byte for byte to `name` inside the directory.
  void write(const std::string& name, const std::string& content) const;
  /// The bytes of `name` inside the directory.
  [[nodiscard]] std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

/// The whole content of a file.
[[nodiscard]] std::string readFileBytes(const std::filesystem::path& path);

}  // namespace loctaly::testing
