#pragma once

#include "platform/output_system.hpp"
#include "scan/output/buffered_output.hpp"
#include "scan/output/interrupt_cleanup.hpp"
#include "scan/output/run_output.hpp"
#include "scan/walk/file_identity.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace loctaly::scan {

/// The `-o` file, written all or nothing. A regular file (or a new name) is written to a
/// temporary file beside it, `.NAME.XXXXXX`, which replaces it in one rename once everything is
/// written; until then, and after any failure, the file stays as it was. A symbolic link that
/// leads to a regular file, or nowhere, is refused (the user names its target). The replacement
/// keeps the permission bits of the file it replaces (less setuid, setgid and sticky) from its
/// creation on, and its owner and group where the process may give them; a new file gets 0666
/// less the umask. A file that exists and is not regular (/dev/null, a FIFO, a terminal, also
/// through a link) is written in place.
class OutputFile final : public RunOutput {
 public:
  /// `removal`, when given, learns the temporary's name so that a signal can remove it.
  explicit OutputFile(platform::OutputSystem& system, PendingRemoval* removal = nullptr)
      : system_(&system), removal_(removal), output_(system) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  /// Removes the temporary unless `finish` put it in place.
  ~OutputFile() override { abandon(); }

  /// Prepares writing to `path` (creates the temporary, or opens the file in place); fails with
  /// the raw error, leaving nothing behind. A regular file with other hard links is refused
  /// (replacing it would part the names), and so is one that nobody may write or this process
  /// may not, unless `force`, and a symbolic link to a regular file or to nothing; `refusal()`
  /// then says why.
  [[nodiscard]] platform::Result open(const std::string& path, bool force = false);
  /// Why `open` refused the file, "" when it did not refuse it.
  [[nodiscard]] std::string_view refusal() const { return refusal_; }
  /// The name the failure of `open` concerns: the file, or the directory where the temporary
  /// could not be created.
  [[nodiscard]] const std::string& failedPath() const { return failedPath_; }
  /// The error of keeping the replaced file's owner and group, 0 when they were kept (or there
  /// was no file): the new file is the process's own then.
  [[nodiscard]] int ownerError() const { return ownerError_; }
  bool write(std::string_view bytes) override;
  /// Writes out, closes and renames the temporary over the file. On a failure the temporary is
  /// removed and the file left as it was. A reader of a FIFO that went away is a broken pipe.
  OutputOutcome finish() override;
  /// Gives up: the temporary is removed, the file left as it was.
  void abandon();

  /// The files a walk must not measure: the file as it stands, when it exists, and the
  /// temporary (or the file opened in place).
  [[nodiscard]] const std::vector<FileIdentity>& identities() const { return identities_; }
  /// Whether the file is written in place rather than replaced.
  [[nodiscard]] bool inPlace() const { return inPlace_; }
  /// The temporary's name while it exists; empty otherwise.
  [[nodiscard]] const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  platform::Result openInPlace(const std::string& path);
  platform::Result createTemporary(const std::string& target, std::uint32_t permissions);
  platform::Result fail(platform::Result result);
  void removeTemporary();
  [[nodiscard]] std::unique_lock<std::mutex> lockRemoval();

  platform::OutputSystem* system_;
  PendingRemoval* removal_;
  BufferedOutput output_;
  int fd_ = -1;
  bool inPlace_ = false;
  bool finished_ = false;
  std::string targetPath_;
  std::string temporaryPath_;
  std::vector<FileIdentity> identities_;
  std::string_view refusal_;
  std::string failedPath_;
  int ownerError_ = 0;
};

}  // namespace loctaly::scan
