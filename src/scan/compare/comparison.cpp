/*
 * Compares two measured sets of files and produces the totals, the per-file changes and their
 * order. Each set is first sorted by key and summed, which also refuses duplicate keys and totals
 * that overflow. compareSets then walks both sorted lists in step, pairing equal keys and treating
 * a key found on one side alone as added or removed. That walk needs both lists sorted by the same
 * keyBefore order. A refusal comes back as a ScanError in place of the comparison.
 */
#include "scan/compare/comparison.hpp"

#include "scan/text/number_text.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

namespace loctaly::scan {

namespace {

using VerbCounts = std::vector<std::pair<std::uint8_t, std::uint64_t>>;

// Totals of one side, indexed by position in kComparedColumns and by verb number; they start at
// zero so that files can be added straight in.
struct SideSums {
  std::array<std::uint64_t, kComparedColumns.size()> figures{};
  std::array<std::uint64_t, kVerbCount> verbs{};
};

// Adds `value` to `sum`; false when the sum would pass 2^64 - 1.
bool addChecked(std::uint64_t& sum, std::uint64_t value) {
  // Compares with the room left, because `sum + value` would wrap round before it could be tested.
  // With room for 1 more, a value of 2 is refused and `sum` stays as it was.
  if (value > std::numeric_limits<std::uint64_t>::max() - sum) {
    return false;
  }
  sum += value;
  return true;
}

// Sorts the side's files by key and sums them; refuses a key listed twice or a sum too large.
std::optional<ScanError> sortAndSum(MeasuredSet& set, SideSums& sums) {
  // Sorting comes first because the duplicate check looks only at neighbours, and the walk in
  // compareSets relies on the order left here.
  std::stable_sort(
      set.files.begin(), set.files.end(),
      [](const FileFigures& a, const FileFigures& b) { return keyBefore(a.key, b.key); });
  for (std::size_t index = 1; index < set.files.size(); ++index) {
    if (set.files[index].key == set.files[index - 1].key) {
      return ScanError{set.source, "the file " + set.files[index].key + " is listed twice"};
    }
  }
  for (const FileFigures& file : set.files) {
    for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
      if (!addChecked(sums.figures[column], file.figures[column])) {
        return ScanError{set.source, "the total of " + std::string(kComparedColumns[column].key) +
                                         " is too large to add up"};
      }
    }
    for (const auto& [verb, count] : file.verbs) {
      // The range test must stay ahead of addChecked, as it keeps an unknown verb number from
      // indexing past the end of `sums.verbs`.
      if (verb >= kVerbCount || !addChecked(sums.verbs[verb], count)) {
        return ScanError{set.source,
                         "the total of " +
                             std::string(verb < kVerbCount ? kVerbNames[verb] : "a verb") +
                             " is too large to add up"};
      }
    }
  }
  return std::nullopt;
}

// The verbs whose counts differ, both lists being in verb order.
std::vector<VerbChange> verbChanges(const VerbCounts& before, const VerbCounts& after) {
  std::vector<VerbChange> changes;
  auto old = before.begin();
  auto now = after.begin();
  // Merges the two lists, taking the lower verb number first. From {1: 4, 3: 2} to {3: 5}, verb 1
  // gives 4 to 0, then verb 3 gives 2 to 5. The end tests come before each dereference, so either
  // list may run out first or be empty.
  while (old != before.end() || now != after.end()) {
    VerbChange change;
    if (now == after.end() || (old != before.end() && old->first < now->first)) {
      change = VerbChange{old->first, {old->second, 0}};
      ++old;
    } else if (old == before.end() || now->first < old->first) {
      change = VerbChange{now->first, {0, now->second}};
      ++now;
    } else {
      change = VerbChange{old->first, {old->second, now->second}};
      ++old;
      ++now;
    }
    // A count of 0 listed on one side is no change from one not listed on the other.
    if (change.count.before != change.count.after) {
      changes.push_back(change);
    }
  }
  return changes;
}

// A null pointer means that side lacks the file; at least one must be given. The default-made
// `kNone` stands in for the missing side, so the figures and verbs can be compared without further
// null tests.
ComparedFile compareFile(const FileFigures* before, const FileFigures* after) {
  static const FileFigures kNone;
  const FileFigures& old = before != nullptr ? *before : kNone;
  const FileFigures& now = after != nullptr ? *after : kNone;
  ComparedFile row;
  row.path = after != nullptr ? now.key : old.key;
  bool differs = false;
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    row.figures[column] = FigureChange{old.figures[column], now.figures[column]};
    differs = differs || old.figures[column] != now.figures[column];
  }
  row.verbs = verbChanges(old.verbs, now.verbs);
  // The pointers decide before the figures do, so a file whose figures are all zero still counts
  // as added or removed when only one side has it.
  if (before == nullptr) {
    row.status = ChangeStatus::Added;
  } else if (after == nullptr) {
    row.status = ChangeStatus::Removed;
  } else {
    row.status = differs || !row.verbs.empty() ? ChangeStatus::Changed : ChangeStatus::Unchanged;
  }
  return row;
}

void count(ComparisonTotals& totals, ChangeStatus status) {
  switch (status) {
    case ChangeStatus::Added:
      ++totals.added;
      return;
    case ChangeStatus::Removed:
      ++totals.removed;
      return;
    case ChangeStatus::Changed:
      ++totals.changed;
      return;
    case ChangeStatus::Unchanged:
      ++totals.unchanged;
      return;
  }
}

// The column of kComparedColumns a sort by a figure orders by.
std::optional<std::size_t> sortColumn(SortKey sort) {
  // comparedIndex gives the column count when the name is no compared column; that becomes
  // nullopt, and the caller then leaves the rows in key order.
  const std::size_t column = comparedIndex(sortFigureName(sort));
  if (column == kComparedColumns.size()) {
    return std::nullopt;
  }
  return column;
}

}  // namespace

std::string_view changeStatusName(ChangeStatus status) {
  switch (status) {
    case ChangeStatus::Added:
      return "added";
    case ChangeStatus::Removed:
      return "removed";
    case ChangeStatus::Changed:
      return "changed";
    case ChangeStatus::Unchanged:
      return "unchanged";
  }
  return "unchanged";
}

void appendSignedChange(std::string& out, const FigureChange& change) {
  // An unchanged figure gets no sign, while 5 to 3 gets a minus ahead of the size of the change.
  if (change.before != change.after) {
    out += change.isDecrease() ? '-' : '+';
  }
  appendNumber(out, change.size());
}

// Orders keys so that a directory's contents stay together: "src/x" comes before "src-old",
// although '-' is a lower byte than '/'. Equal keys give false both ways round, which is how the
// walk in compareSets recognises a pair.
bool keyBefore(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t index = 0; index < common; ++index) {
    if (a[index] == b[index]) {
      continue;
    }
    // The end of a component comes before any byte that continues the other one.
    if (a[index] == '/') {
      return true;
    }
    if (b[index] == '/') {
      return false;
    }
    // Compared as unsigned so that bytes from 0x80 up sort after ASCII even where char is signed.
    return static_cast<unsigned char>(a[index]) < static_cast<unsigned char>(b[index]);
  }
  return a.size() < b.size();
}

// Runs the same checks as a comparison and drops the sums, but leaves the caller's set sorted by
// key.
std::optional<ScanError> checkSet(MeasuredSet& set) {
  SideSums sums;
  return sortAndSum(set, sums);
}

// Takes both sets by value, since it sorts them and moves parts of them into the result.
ComparisonOutcome compareSets(MeasuredSet oldSet, MeasuredSet newSet, SortKey sort, bool allRows) {
  SideSums oldSums;
  SideSums newSums;
  if (auto refusal = sortAndSum(oldSet, oldSums)) {
    return *std::move(refusal);
  }
  if (auto refusal = sortAndSum(newSet, newSums)) {
    return *std::move(refusal);
  }

  Comparison comparison;
  // Runs only after both checks, whose refusals name `set.source`, because it moves that text out.
  // The `files` lists are left in place for the walk below.
  const auto sideOf = [](MeasuredSet& set) {
    return ComparedSide{std::move(set.source),
                        std::move(set.generator),
                        set.version,
                        std::move(set.roots),
                        set.errors,
                        set.measuredNow};
  };
  comparison.oldSide = sideOf(oldSet);
  comparison.newSide = sideOf(newSet);
  comparison.order = sort;
  comparison.allRows = allRows;

  ComparisonTotals& totals = comparison.totals;
  totals.files = FigureChange{oldSet.files.size(), newSet.files.size()};
  for (std::size_t column = 0; column < kComparedColumns.size(); ++column) {
    totals.figures[column] = FigureChange{oldSums.figures[column], newSums.figures[column]};
  }
  for (std::size_t verb = 0; verb < kVerbCount; ++verb) {
    if (oldSums.verbs[verb] != newSums.verbs[verb]) {
      totals.verbs.push_back(
          VerbChange{static_cast<std::uint8_t>(verb), {oldSums.verbs[verb], newSums.verbs[verb]}});
    }
  }

  auto old = oldSet.files.cbegin();
  auto now = newSet.files.cbegin();
  // Old keys {a, c} against new {b, c} give a as removed, b as added, then c as a pair. When
  // neither key is before the other they are equal, so both iterators advance.
  while (old != oldSet.files.cend() || now != newSet.files.cend()) {
    const FileFigures* before = nullptr;
    const FileFigures* after = nullptr;
    if (now == newSet.files.cend() ||
        (old != oldSet.files.cend() && keyBefore(old->key, now->key))) {
      before = &*old++;
    } else if (old == oldSet.files.cend() || keyBefore(now->key, old->key)) {
      after = &*now++;
    } else {
      before = &*old++;
      after = &*now++;
    }
    ComparedFile row = compareFile(before, after);
    // Counted before the filter, so the totals include unchanged files even when their rows are
    // left out.
    count(totals, row.status);
    if (row.status != ChangeStatus::Unchanged || allRows) {
      comparison.files.push_back(std::move(row));
    }
  }

  if (const std::optional<std::size_t> column = sortColumn(sort)) {
    // Puts the largest change first; being stable, the sort keeps rows with changes of equal size
    // in key order.
    std::stable_sort(comparison.files.begin(), comparison.files.end(),
                     [column](const ComparedFile& a, const ComparedFile& b) {
                       return a.figures[*column].size() > b.figures[*column].size();
                     });
  }
  return comparison;
}

}  // namespace loctaly::scan
