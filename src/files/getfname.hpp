#pragma once

#include "platform/system.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace loctaly::files {

/// The search in progress: one per run, owned by the file loop.
class SearchContext {
 public:
  explicit SearchContext(platform::System& system) : system_(&system) {}
  ~SearchContext();
  SearchContext(const SearchContext&) = delete;
  SearchContext& operator=(const SearchContext&) = delete;

  /// The directory the current search lists, as a path prefix: "" or ending in '/'.
  [[nodiscard]] const std::string& directoryPrefix() const { return prefix_; }

 private:
  friend void c_GETFNAME(SearchContext&, const std::string&, char, std::string&,  // NOLINT
                         char&);
  void finish();

  platform::System* system_;
  std::int64_t handle_ = -1;
  std::string directory_;
  std::string prefix_;
  std::string pattern_;
};

/// Whether `name` matches the wildcard `pattern`: ASCII case-insensitive, '*' any run of
/// characters, '?' exactly one; a trailing ".*" or "." also matches a name without any '.'.
[[nodiscard]] bool matchesPattern(std::string_view pattern, std::string_view name);

/// The directory search. `searchMode` '0' starts a search for `searchPattern`; any other value
/// continues it. `searchStatus` receives '0' with the bare name in `foundName`, '1' when no
/// further file matches, '9' when no file matches at all (or the directory does not exist), and
/// 'E', a status the search does not define, when the directory cannot be listed.
void c_GETFNAME(SearchContext& context, const std::string& searchPattern,  // NOLINT
                char searchMode, std::string& foundName, char& searchStatus);

}  // namespace loctaly::files
