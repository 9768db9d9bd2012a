#include "scan/measure/copybook_index.hpp"

#include "scan/text/ascii.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

namespace loctaly::scan {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The directories of a path as printed: everything before its last '/'.
std::string_view directoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The file's name: everything after its path's last '/'.
std::string_view nameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The file's name without its extension; a name whose only '.' leads it has none.
std::string_view stemOf(std::string_view path) {
  const std::string_view name = nameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Calls `each` with every directory of `directories` ("a/b" gives "a", then "b") until it
// returns true; whether one did.
template <typename Each>
bool anyDirectory(std::string_view directories, Each each) {
  while (!directories.empty()) {
    const std::size_t slash = directories.find('/');
    if (each(directories.substr(0, slash))) {
      return true;
    }
    directories =
        slash == std::string_view::npos ? std::string_view() : directories.substr(slash + 1);
  }
  return false;
}

std::size_t depthOf(std::string_view directories) {
  std::size_t depth = 0;
  anyDirectory(directories, [&depth](std::string_view) {
    ++depth;
    return false;
  });
  return depth;
}

// The directories to go up from `from` and then down to reach `to`.
std::size_t stepsBetween(std::string_view from, std::string_view to) {
  const std::size_t depthFrom = depthOf(from);
  const std::size_t depthTo = depthOf(to);
  std::size_t common = 0;
  while (!from.empty() && !to.empty()) {
    const std::size_t endFrom = from.find('/');
    const std::size_t endTo = to.find('/');
    if (from.substr(0, endFrom) != to.substr(0, endTo)) {
      break;
    }
    ++common;
    from = endFrom == std::string_view::npos ? std::string_view() : from.substr(endFrom + 1);
    to = endTo == std::string_view::npos ? std::string_view() : to.substr(endTo + 1);
  }
  return depthFrom + depthTo - 2 * common;
}

}  // namespace

const char* CopybookIndex::keepPath(std::string_view path) {
  constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  if (paths_.empty() || paths_.back().capacity() - paths_.back().size() < path.size()) {
    paths_.emplace_back();
    paths_.back().reserve(std::max(path.size(), kBlockBytes));
  }
  std::string& block = paths_.back();
  const std::size_t start = block.size();
  block += path;
  return block.data() + start;
}

void CopybookIndex::add(const Row& row, const std::vector<CopyReference>& unlisted) {
  FileRecord file;
  file.path = keepPath(row.path);
  file.pathLength = static_cast<std::uint32_t>(row.path.size());
  file.program = row.kind == RowKind::Program;
  file.lines = row.figures.lines;
  file.code = row.figures.code;
  file.comment = row.figures.comment;
  file.blank = row.figures.blank;
  file.statements = row.figures.statements;
  file.bytes = row.figures.bytes;
  file.targetsBegin = fileTargets_.size();
  const auto addTarget = [&](const CopyReference& copy) {
    const auto [entry, added] =
        targetIds_.try_emplace(std::pair{toAsciiUpper(copy.name), toAsciiUpper(copy.library)},
                               static_cast<std::uint32_t>(targets_.size()));
    if (added) {
      targets_.push_back(&entry->first);
    }
    const auto begin = fileTargets_.begin() + static_cast<std::ptrdiff_t>(file.targetsBegin);
    if (std::find(begin, fileTargets_.end(), entry->second) == fileTargets_.end()) {
      fileTargets_.push_back(entry->second);
    }
  };
  for (const CopyReference& copy : row.copies) {
    addTarget(copy);
  }
  for (const CopyReference& copy : unlisted) {
    addTarget(copy);
  }
  files_.push_back(file);
}

CopybookIndex::Choice CopybookIndex::choose(std::uint32_t file, std::string_view from,
                                            const std::vector<std::uint32_t>& candidates) const {
  // Lexicographic preference: not itself, a copybook, near, early in path order.
  const bool selfOnly = candidates.size() == 1 && candidates.front() == file;
  std::tuple<bool, std::size_t, std::uint32_t> best{true, 0, kNone};
  std::size_t considered = 0;
  for (const std::uint32_t candidate : candidates) {
    if (candidate == file && !selfOnly) {
      continue;
    }
    ++considered;
    const std::tuple<bool, std::size_t, std::uint32_t> key{
        files_[candidate].program, stepsBetween(from, directoryOf(pathOf(files_[candidate]))),
        candidate};
    if (std::get<2>(best) == kNone || key < best) {
      best = key;
    }
  }
  return Choice{std::get<2>(best), considered > 1};
}

void CopybookIndex::resolve() {
  const auto fileCount = static_cast<std::uint32_t>(files_.size());

  // The files that each statement's name may mean, by name; then each named copybook's
  // candidates, its library applied.
  // Only the names some statement gives are held: a tree of many files names few of them.
  std::unordered_map<std::string, std::vector<std::uint32_t>> byStem;
  for (const auto* target : targets_) {
    byStem.try_emplace(target->first);
  }
  const auto addNamed = [&byStem](std::string_view name, std::uint32_t file) {
    const auto named = byStem.find(toAsciiUpper(name));
    if (named != byStem.end()) {
      named->second.push_back(file);
    }
  };
  for (std::uint32_t file = 0; file < fileCount && !byStem.empty(); ++file) {
    // A statement may also name the file whole, as `COPY "acctrec.cpy"` does.
    const std::string_view path = pathOf(files_[file]);
    addNamed(stemOf(path), file);
    if (stemOf(path).size() != nameOf(path).size()) {
      addNamed(nameOf(path), file);
    }
  }
  candidates_.assign(targets_.size(), {});
  for (std::size_t target = 0; target < targets_.size(); ++target) {
    const std::string& name = targets_[target]->first;
    const std::string& library = targets_[target]->second;
    const auto named = byStem.find(name);
    if (named == byStem.end()) {
      continue;
    }
    for (const std::uint32_t file : named->second) {
      if (library.empty() ||
          anyDirectory(directoryOf(pathOf(files_[file])), [&library](std::string_view part) {
            return equalsIgnoringAsciiCase(part, library);
          })) {
        candidates_[target].push_back(file);
      }
    }
  }
  byStem.clear();

  // The copy graph: a node for each file, then one for each name no file resolves, numbered
  // in the order first named; an edge from a file to each copybook it copies, each once.
  std::vector<std::uint32_t> missingNode(targets_.size(), kNone);
  missingTargets_.clear();
  std::vector<std::size_t> edgeBegin(std::size_t{fileCount} + 1, 0);
  std::vector<std::uint32_t> edges;
  edges.reserve(fileTargets_.size());
  std::vector<std::uint32_t> lastCopier(fileCount + targets_.size(), kNone);
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> choices;
  // The files of a directory come one after another and mostly copy the same copybooks: the
  // choices made for one serve the next, unless the file itself may be a candidate.
  std::unordered_map<std::uint32_t, Choice> directoryChoices;
  std::string_view directory;
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    edgeBegin[file] = edges.size();
    const FileRecord& record = files_[file];
    const std::string_view from = directoryOf(pathOf(record));
    if (file == 0 || from != directory) {
      directoryChoices.clear();
      directory = from;
    }
    const std::string_view stem = stemOf(pathOf(record));
    const std::string_view wholeName = nameOf(pathOf(record));
    for (std::size_t index = record.targetsBegin; index < targetsEnd(file); ++index) {
      const std::uint32_t target = fileTargets_[index];
      const std::vector<std::uint32_t>& candidates = candidates_[target];
      std::uint32_t node = kNone;
      if (candidates.empty()) {
        if (missingNode[target] == kNone) {
          missingNode[target] = fileCount + static_cast<std::uint32_t>(missingTargets_.size());
          missingTargets_.push_back(target);
        }
        node = missingNode[target];
      } else {
        Choice choice;
        if (equalsIgnoringAsciiCase(stem, targets_[target]->first) ||
            equalsIgnoringAsciiCase(wholeName, targets_[target]->first)) {
          choice = choose(file, from, candidates);
        } else {
          const auto [known, added] = directoryChoices.try_emplace(target);
          if (added) {
            known->second = choose(file, from, candidates);
          }
          choice = known->second;
        }
        node = choice.node;
        if (choice.ambiguous) {
          const auto [made, first] = choices.try_emplace({node, target}, file);
          if (!first && made->second != file) {
            made->second = kNone;
          }
        }
      }
      if (lastCopier[node] != file) {
        lastCopier[node] = file;
        edges.push_back(node);
      }
    }
  }
  edgeBegin[fileCount] = edges.size();
  lastCopier.clear();
  ambiguous_.clear();
  for (const auto& [key, soleCopier] : choices) {
    ambiguous_.push_back(AmbiguousChoice{key.first, key.second, soleCopier});
  }
  const std::size_t nodeCount = std::size_t{fileCount} + missingTargets_.size();

  std::vector<std::uint64_t> copiedBy(nodeCount, 0);
  for (const std::uint32_t node : edges) {
    ++copiedBy[node];
  }
  // Each program's reach, walked once with a mark per node, so that a cycle ends.
  std::vector<std::uint64_t> programs(nodeCount, 0);
  std::vector<std::uint32_t> reachedFrom(nodeCount, kNone);
  std::vector<std::uint32_t> pending;
  for (std::uint32_t program = 0; program < fileCount; ++program) {
    if (!files_[program].program) {
      continue;
    }
    pending.assign(edges.begin() + static_cast<std::ptrdiff_t>(edgeBegin[program]),
                   edges.begin() + static_cast<std::ptrdiff_t>(edgeBegin[program + 1]));
    for (const std::uint32_t node : pending) {
      reachedFrom[node] = program;
    }
    while (!pending.empty()) {
      const std::uint32_t node = pending.back();
      pending.pop_back();
      ++programs[node];
      if (node >= fileCount) {
        continue;
      }
      for (std::size_t edge = edgeBegin[node]; edge < edgeBegin[node + 1]; ++edge) {
        if (reachedFrom[edges[edge]] != program) {
          reachedFrom[edges[edge]] = program;
          pending.push_back(edges[edge]);
        }
      }
    }
  }

  rows_.clear();
  auto choice = ambiguous_.begin();
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    const FileRecord& record = files_[file];
    if (record.program && copiedBy[file] == 0) {
      continue;
    }
    while (choice != ambiguous_.end() && choice->node < file) {
      ++choice;
    }
    RowEntry entry;
    entry.node = file;
    CopybookFigures& figures = entry.figures;
    const bool reached = programs[file] > 0;
    figures.copybooks = 1;
    figures.found = reached ? 1 : 0;
    figures.unused = reached ? 0 : 1;
    figures.ambiguous = choice != ambiguous_.end() && choice->node == file ? 1 : 0;
    figures.copiedBy = copiedBy[file];
    figures.programs = programs[file];
    figures.lines = record.lines;
    figures.code = record.code;
    figures.comment = record.comment;
    figures.blank = record.blank;
    figures.statements = record.statements;
    figures.bytes = record.bytes;
    rows_.push_back(entry);
  }
  for (std::size_t missing = 0; missing < missingTargets_.size(); ++missing) {
    RowEntry entry;
    entry.node = fileCount + static_cast<std::uint32_t>(missing);
    entry.figures.copybooks = 1;
    entry.figures.missing = 1;
    entry.figures.copiedBy = copiedBy[entry.node];
    entry.figures.programs = programs[entry.node];
    rows_.push_back(entry);
  }
}

CopybookRow CopybookIndex::row(std::size_t index) const {
  const RowEntry& entry = rows_[index];
  CopybookRow row;
  row.figures = entry.figures;
  if (entry.node >= files_.size()) {
    const auto& [name, library] = *targets_[missingTargets_[entry.node - files_.size()]];
    row.status = CopybookStatus::Missing;
    row.name = name;
    row.library = library;
    return row;
  }
  const FileRecord& record = files_[entry.node];
  row.status = entry.figures.found != 0 ? CopybookStatus::Found : CopybookStatus::Unused;
  row.name = toAsciiUpper(stemOf(pathOf(record)));
  row.path = pathOf(record);
  std::vector<std::uint32_t> others;
  const auto first = std::lower_bound(
      ambiguous_.begin(), ambiguous_.end(), entry.node,
      [](const AmbiguousChoice& choice, std::uint32_t node) { return choice.node < node; });
  for (auto choice = first; choice != ambiguous_.end() && choice->node == entry.node; ++choice) {
    for (const std::uint32_t candidate : candidates_[choice->target]) {
      if (candidate != entry.node && candidate != choice->soleCopier) {
        others.push_back(candidate);
      }
    }
  }
  std::sort(others.begin(), others.end());
  others.erase(std::unique(others.begin(), others.end()), others.end());
  for (const std::uint32_t other : others) {
    row.others.emplace_back(pathOf(files_[other]));
  }
  return row;
}

}  // namespace loctaly::scan
