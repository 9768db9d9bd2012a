#pragma once

#include "platform/tree_system.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loctaly::testing {

/// The calls of a TreeSystem that faults and delays can be planned for.
enum class TreeCall { OpenDirectory, ListDirectory, StatAt, StatOpen, OpenFile };

/// Wraps a real TreeSystem and passes every call through, except those planned to fail or to
/// wait. A call is chosen by the name it is given (an entry's name, a PATH, ".."); ListDirectory
/// and StatOpen go by the name their descriptor was opened with. Safe to call from any thread.
class FaultyTreeSystem final : public platform::TreeSystem {
 public:
  using Delay = std::function<std::chrono::microseconds(std::string_view name)>;

  explicit FaultyTreeSystem(platform::TreeSystem& real) : real_(real) {}

  /// Every later `call` given `name` fails with `error` and does nothing.
  void fail(TreeCall call, std::string name, int error);
  /// Every later `call` first waits as long as `delay` says for its name.
  void delay(TreeCall call, Delay delay);
  /// Listings give every entry's type as unknown, as some file systems do.
  void hideEntryTypes();

  /// Descriptors opened through this object and not yet closed through it; the most at once.
  [[nodiscard]] int openDescriptors() const;
  [[nodiscard]] int peakOpenDescriptors() const;
  /// The names given to `call` so far, in order (those of planned failures included).
  [[nodiscard]] std::vector<std::string> namesGiven(TreeCall call) const;
  /// The name the descriptor `fd` was last opened under through this object; empty for none.
  [[nodiscard]] std::string descriptorName(int fd) const { return nameOf(fd); }

  platform::Result openDirectoryAt(int directory, const char* name, bool followLink) override;
  platform::Result listDirectory(int directory, platform::DirectoryListing& listing) override;
  platform::Result statAt(int directory, const char* name, bool followLink,
                          platform::NodeInfo& info) override;
  platform::Result statOpen(int fd, platform::NodeInfo& info) override;
  platform::Result openFileAt(int directory, const char* name) override;
  /// Planned and named as OpenFile.
  platform::Result openStreamAt(int directory, const char* name) override;
  /// Planned as OpenFile with the name "-".
  platform::Result copyStandardInput() override;
  platform::Result closeDescriptor(int fd) override;

 private:
  // Records the call and waits as planned; the planned error, or 0.
  int enterCall(TreeCall call, const std::string& name);
  std::string nameOf(int fd) const;
  void opened(const platform::Result& result, const char* name);

  platform::TreeSystem& real_;
  mutable std::mutex mutex_;
  std::map<std::pair<TreeCall, std::string>, int> failures_;
  std::map<TreeCall, Delay> delays_;
  std::map<TreeCall, std::vector<std::string>> given_;
  std::map<int, std::string> openNames_;
  bool hideTypes_ = false;
  int peak_ = 0;
};

}  // namespace loctaly::testing
