#pragma once

#include "scan/compare/measured_set.hpp"
#include "scan/measure/row.hpp"
#include "scan/measure/row.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace loctaly::scan {

/// What became of a file between two measurements: only in NEW, only in OLD, in both with some
/// figure or verb count different, in both alike. Printed as `added`, `removed`, `changed`,
/// `unchanged`.
enum class ChangeStatus { Added, Removed, Changed, Unchanged };

[[nodiscard]] std::string_view changeStatusName(ChangeStatus status);

/// One figure before and after. The change, after - before, may need 65 bits, so it is given
/// as a direction and a size, never as one number.
struct FigureChange {
  std::uint64_t before = 0;
  std::uint64_t after = 0;

  [[nodiscard]] bool isDecrease() const { return after < before; }
  /// |after - before|.
  [[nodiscard]] std::uint64_t size() const {
    return after < before ? before - after : after - before;
  }

  friend bool operator==(const FigureChange&, const FigureChange&) = default;
};

/// Appends after - before in decimal with its sign: "+12", "-3", "0".
void appendSignedChange(std::string& out, const FigureChange& change);

/// A verb whose count differs: its index in kVerbNames, and its counts.
struct VerbChange {
  std::uint8_t verb = 0;
  FigureChange count;

  friend bool operator==(const VerbChange&, const VerbChange&) = default;
};

/// One row of a comparison: a file, by its key (what the forms show as its path).
struct ComparedFile {
  std::string path;
  ChangeStatus status = ChangeStatus::Unchanged;
  /// In kComparedColumns order; an added file's befores and a removed file's afters are 0.
  std::array<FigureChange, kComparedColumns.size()> figures{};
  /// The verbs whose count differs, in verb order.
  std::vector<VerbChange> verbs;

  friend bool operator==(const ComparedFile&, const ComparedFile&) = default;
};

/// Where one side came from, as its measurement says.
struct ComparedSide {
  std::string source;
  std::string generator;
  std::uint64_t version = 0;
  std::vector<std::string> roots;
  /// The inputs its measurement could not read.
  std::uint64_t errors = 0;
  /// Measured by this run, rather than read back from a JSON output.
  bool measuredNow = false;

  friend bool operator==(const ComparedSide&, const ComparedSide&) = default;
};

/// The sums over every file of each side, unchanged files included whatever rows are shown.
struct ComparisonTotals {
  FigureChange files;
  std::array<FigureChange, kComparedColumns.size()> figures{};
  /// The verbs whose total differs, in verb order.
  std::vector<VerbChange> verbs;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  std::uint64_t changed = 0;
  std::uint64_t unchanged = 0;

  friend bool operator==(const ComparisonTotals&, const ComparisonTotals&) = default;
};

/// Everything a form shows of a comparison, whole: the sides, the rows in output order, the
/// totals, and the inputs that could not be measured in the sides measured by this run.
struct Comparison {
  ComparedSide oldSide;
  ComparedSide newSide;
  std::vector<ComparedFile> files;
  /// How `files` are ordered (by key, or by the size of a figure's change), and whether the
  /// unchanged files are among them.
  SortKey order = SortKey::Path;
  bool allRows = false;
  ComparisonTotals totals;
  std::vector<ScanError> errors;
};

/// Whether key `a` comes before key `b`: component by component ('/'-separated), each component
/// by its bytes, so that keys come in the walk order of one tree ("a/b" before "a-b").
[[nodiscard]] bool keyBefore(std::string_view a, std::string_view b);

/// Puts the files of `set` in key order and checks that it can be compared: refuses, naming the
/// set by its source, one that lists a key twice ("the file KEY is listed twice") or whose sum
/// of a figure or verb count does not fit in 64 bits.
[[nodiscard]] std::optional<ScanError> checkSet(MeasuredSet& set);

using ComparisonOutcome = std::variant<Comparison, ScanError>;

/// Compares two measurements file by file, matched by key. Rows: every added, removed and
/// changed file, and with `allRows` the unchanged ones too, in key order, or with a `sort` by a
/// figure by the size of that figure's change, largest first, ties in key order. Refuses a side
/// as checkSet does, OLD first.
[[nodiscard]] ComparisonOutcome compareSets(MeasuredSet oldSet, MeasuredSet newSet, SortKey sort,
                                            bool allRows);

}  // namespace loctaly::scan
