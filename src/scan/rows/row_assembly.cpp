/*
 * Turns the outcomes of a walk into rows, totals and a list of errors. take() feeds each measured
 * file to the totals, the copybooks, the inventory and its directory's sum, as the plan asks. File
 * and directory rows pass through emit(), which writes them at once or holds them for sorting,
 * while copybooks, programs and calls wait for end(), when they can be resolved. The order is
 * begin(), take() for each outcome, then end(); takeInventory(), where used, comes before begin().
 */
#include "scan/rows/row_assembly.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace loctaly::scan {

namespace {

// strerror's text; the assembly runs in one thread, so the shared buffer of strerror is safe.
std::string reasonOf(int error) {
  // strerror(0) would describe a success, so a failure without an error number gets a text of its
  // own.
  return error == 0 ? std::string("Input/output error") : std::string(std::strerror(error));
}

}  // namespace

RowAssembly::RowAssembly(RowPlan plan, SortKey sort, RowOutput output,
                         std::function<void(const ScanError&)> showError,
                         DuplicateFiles* duplicates, bool unique)
    : plan_(plan),
      sort_(sort),
      output_(output),
      showError_(std::move(showError)),
      duplicates_(duplicates),
      unique_(unique) {
  totals_.kind = RowKind::Total;
}

// Once programs_ exists, take() gathers programs into it. A second call starts an empty index and
// drops what the first had gathered.
void RowAssembly::takeInventory(std::vector<std::string> extraSystem, bool keepUnreferenced) {
  programs_.emplace(std::move(extraSystem), keepUnreferenced);
}

void RowAssembly::begin() {
  if (plan_.endsWithInventory()) {
    // writeInventory() dereferences programs_, so it has to exist even when takeInventory() was
    // not called.
    if (!programs_) {
      takeInventory({}, false);
    }
    output_.inventory->begin();
  } else if (plan_.endsWithCopybooks()) {
    output_.copybooks->begin();
  } else {
    output_.files->begin();
  }
}

void RowAssembly::take(StepOutcome& outcome) {
  switch (outcome.kind) {
    case StepOutcome::Kind::Failed: {
      ScanError error{std::move(outcome.path), reasonOf(outcome.error)};
      // Shown first, because the push below moves the strings out of `error`.
      showError_(error);
      errors_.push_back(std::move(error));
      return;
    }
    case StepOutcome::Kind::Skipped:
    case StepOutcome::Kind::OutputFile:
      return;
    case StepOutcome::Kind::DirectoryEnd: {
      if (!plan_.directories || !outcome.directory) {
        return;
      }
      const auto open = openDirectories_.find(outcome.directory->id);
      // No entry means that no file was counted in this directory, which then gets no row.
      if (open != openDirectories_.end()) {
        Row row = std::move(open->second);
        openDirectories_.erase(open);
        emit(row);
      }
      return;
    }
    case StepOutcome::Kind::Measured:
      break;
  }
  if (outcome.library != 0) {
    // A copy path's file is there to be copied: it counts in no file row and no total.
    if (plan_.copybooks) {
      copybooks_.add(outcome.row, outcome.unlistedCopies, outcome.asProcedure, outcome.library);
    }
    return;
  }
  // Settled before the sums below, so that totals, copybooks and directory all see the same
  // `duplicates` figure.
  if (duplicates_ != nullptr && !outcome.stream) {
    outcome.row.duplicateOf = duplicates_->firstWithSameBytes(outcome.row.path, outcome.content,
                                                              outcome.sequence, outcome.compared);
    outcome.row.figures.duplicates = outcome.row.duplicateOf.empty() ? 0 : 1;
  }
  // With unique_, a repeated file adds 1 to the total of duplicates and none of its other figures.
  // Its directory's sum and its own row still take them in full.
  if (unique_ && outcome.row.figures.duplicates != 0) {
    totals_.figures.duplicates += outcome.row.figures.duplicates;
  } else {
    totals_.figures.add(outcome.row.figures);
  }
  if (plan_.copybooks) {
    copybooks_.add(outcome.row, outcome.unlistedCopies, outcome.asProcedure);
  }
  if (programs_) {
    programs_->add(outcome.row.path, outcome.inventory);
  }
  if (plan_.directories && outcome.directory) {
    // The first file of a directory creates its row, and later ones find it by id and only add
    // figures. Parent directories are not added to here.
    auto [entry, added] = openDirectories_.try_emplace(outcome.directory->id);
    Row& directory = entry->second;
    if (added) {
      directory.kind = RowKind::Directory;
      directory.path = outcome.directory->path;
      directory.root = outcome.row.root;
    }
    directory.figures.add(outcome.row.figures);
  }
  if (plan_.files) {
    emit(outcome.row);
  }
}

void RowAssembly::emit(Row& row) {
  if (sort_ == SortKey::Path || !plan_.sorted) {
    output_.files->row(row);
    return;
  }
  // A row that cannot be held is lost with the rest: end() says so and writes nothing more.
  static_cast<void>(held_.hold(row, sortFigureOf(row.figures, sort_)));
}

void RowAssembly::end() {
  // A walk cut short leaves directories open; their files still count.
  for (auto& [id, row] : openDirectories_) {
    emit(row);
  }
  openDirectories_.clear();
  // When the very first hold() fails, held_ stays empty although a row was lost, so emptiness
  // alone does not settle it; release() then returns false.
  if (!held_.empty() || heldRowsLost()) {
    const bool whole = held_.release([this](const Row& row) {
      output_.files->row(row);
      return true;
    });
    if (!whole) {
      return;
    }
  }
  if (plan_.copybooks) {
    writeCopybooks();
  }
  // A plan that ends with copybooks was already closed by writeCopybooks(), with the copybooks'
  // own totals.
  if (plan_.endsWithInventory()) {
    writeInventory();
  } else if (!plan_.endsWithCopybooks()) {
    output_.files->end(totals_, errors_);
  }
}

void RowAssembly::writeInventory() {
  ProgramIndex& programs = *programs_;
  // Waits until all programs are in, since a call may name one taken after its caller.
  programs.resolve();
  // Calls go out in the index's own order; sort_ is not applied to them.
  if (plan_.calls) {
    for (std::size_t index = 0; index < programs.callCount(); ++index) {
      output_.inventory->call(programs.call(index));
    }
  } else {
    std::vector<std::size_t> order(programs.programCount());
    for (std::size_t index = 0; index < order.size(); ++index) {
      order[index] = index;
    }
    if (sort_ != SortKey::Path) {
      // Each row's figures once, rather than at every comparison.
      std::vector<std::uint64_t> keys(order.size());
      for (std::size_t index = 0; index < order.size(); ++index) {
        keys[index] = sortFigureOf(programs.figures(index), sort_);
      }
      // Largest first, ties in index order: keys 5, 9, 5 give the order 1, 0, 2.
      std::stable_sort(order.begin(), order.end(),
                       [&keys](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    }
    for (const std::size_t index : order) {
      output_.inventory->program(programs.program(index));
    }
  }
  output_.inventory->end(programs.totals(), errors_);
}

void RowAssembly::writeCopybooks() {
  copybooks_.resolve();
  std::vector<std::size_t> order(copybooks_.rowCount());
  for (std::size_t index = 0; index < order.size(); ++index) {
    order[index] = index;
  }
  if (sort_ != SortKey::Path) {
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      return sortFigureOf(copybooks_.figures(a), sort_) > sortFigureOf(copybooks_.figures(b), sort_);
    });
  }
  CopybookRow totals;
  totals.status = CopybookStatus::Total;
  for (const std::size_t index : order) {
    output_.copybookRows->copybook(copybooks_.row(index));
    totals.figures.add(copybooks_.figures(index));
  }
  if (plan_.endsWithCopybooks()) {
    output_.copybooks->end(totals, errors_);
  }
}

}  // namespace loctaly::scan
