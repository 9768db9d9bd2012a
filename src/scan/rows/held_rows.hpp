#pragma once

#include "platform/output_system.hpp"
#include "scan/measure/row.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The rows a sort by a figure holds back until the last one is in. Memory keeps only a key and
/// an offset per row (16 bytes, in blocks); the rows themselves are packed (every number as a variable
/// length integer) into a file without a name in the directory for temporary files, made at the
/// first row and gone with the process. Without a system, the packed rows stay in memory, which
/// tests use to see the packing alone.
class HeldRows {
 public:
  HeldRows() = default;
  HeldRows(const HeldRows&) = delete;
  HeldRows& operator=(const HeldRows&) = delete;
  /// Closes the file, which takes the rows with it.
  ~HeldRows();

  /// From now on the rows go to a file of `system`'s; call before the first row.
  void spillTo(platform::OutputSystem& system) { system_ = &system; }

  /// Holds `row`, to come out by descending `key`. Returns false once holding failed: the
  /// file could not be made or written (see error()), and nothing more is held.
  bool hold(const Row& row, std::uint64_t key);
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

  /// Hands each row held to `take`, by descending key, ties in the order they were held, until
  /// `take` returns false; then forgets them all. Returns false when a row could not be read
  /// back (see error()).
  bool release(const std::function<bool(const Row&)>& take);

  /// The raw error of the failure, 0 without one.
  [[nodiscard]] int error() const { return error_; }
  /// The directory the file was made in (or was to be), for the message of a failure.
  [[nodiscard]] const std::string& directory() const { return directory_; }

 private:
  struct Entry {
    std::uint64_t key;
    std::uint64_t offset;
  };

  bool store(std::string_view bytes);
  bool flush();
  // The packed row at `offset`, in `record_`; false when it cannot be read whole.
  bool load(std::uint64_t offset, std::string_view& packed);
  bool fail(int error);

  platform::OutputSystem* system_ = nullptr;
  int fd_ = -1;
  std::string directory_;
  int error_ = 0;
  // In blocks, so that growing never holds the old table and a new one twice its size at once.
  std::deque<Entry> entries_;
  // Without a file: every packed row. With one: those not written yet, and what the file holds
  // before them.
  std::string pending_;
  std::uint64_t written_ = 0;
  std::string packed_;
  std::string record_;
  Row row_;
};

/// `row` packed: every field, numbers as variable length integers (appended to `out`).
void packRow(const Row& row, std::string& out);
/// Reads a row packed by packRow back into `row`; false when `packed` is not one whole row.
[[nodiscard]] bool unpackRow(std::string_view packed, Row& row);

}  // namespace loctaly::scan
