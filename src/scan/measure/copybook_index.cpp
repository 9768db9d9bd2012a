#include "scan/measure/copybook_index.hpp"

#include "scan/text/ascii.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <type_traits>
#include <unordered_map>

namespace loctaly::scan {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kNoDirectory = kNone;
// The top bit of a statement's target, or of an edge: the statement stands after a PROCEDURE
// DIVISION header.
constexpr std::uint32_t kProcedureBit = std::uint32_t{1} << 31;
constexpr std::uint32_t kNodeBits = kProcedureBit - 1;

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

// Whether a < b, comparing bytes folded to ASCII upper case.
bool lessIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char x = asciiUpper(a[i]);
    const char y = asciiUpper(b[i]);
    if (x != y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
  }
  return a.size() < b.size();
}

// Calls `each` with every part of `path` between its '/'s, empty ones and "." left out.
template <typename Each>
void eachPart(std::string_view path, Each each) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") {
      each(part);
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
}

std::uint32_t fitting(std::uint64_t value, bool& large) {
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    large = true;
  }
  return static_cast<std::uint32_t>(value);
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

std::uint32_t CopybookIndex::childOf(std::uint32_t parent, std::string_view name) const {
  std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
  key += toAsciiUpper(name);
  const auto found = directoryIds_.find(key);
  return found == directoryIds_.end() ? kNoDirectory : found->second;
}

std::uint32_t CopybookIndex::directoryOf(std::string_view directories, std::uint32_t top) {
  std::uint32_t current = top;
  const auto enter = [this, &current](std::string_view name) {
    // A ".." goes up where the path named the directory it leaves, and is a name of its own
    // above the top, where nothing is known of what it leads to.
    if (name == ".." && directories_[current].parent != kNoDirectory &&
        directories_[current].name != "..") {
      current = directories_[current].parent;
      return;
    }
    std::string key(reinterpret_cast<const char*>(&current), sizeof current);
    key += toAsciiUpper(name);
    const auto [entry, added] =
        directoryIds_.try_emplace(std::move(key), static_cast<std::uint32_t>(directories_.size()));
    if (added) {
      directories_.push_back(
          Directory{current, directories_[current].depth + 1, toAsciiUpper(name)});
    }
    current = entry->second;
  };
  if (directories.starts_with('/')) {
    enter("/");
  }
  eachPart(directories, enter);
  return current;
}

std::uint32_t CopybookIndex::follow(std::uint32_t from, std::string_view relative) const {
  std::uint32_t current = from;
  eachPart(relative, [this, &current](std::string_view name) {
    if (current == kNoDirectory) {
      return;
    }
    if (name == ".." && directories_[current].parent != kNoDirectory &&
        directories_[current].name != "..") {
      current = directories_[current].parent;
      return;
    }
    current = childOf(current, name);
  });
  return current;
}

void CopybookIndex::add(const Row& row, const std::vector<CopyReference>& unlisted,
                        const ProcedureFigures& asProcedure, std::uint32_t library) {
  if (directories_.empty()) {
    directories_.push_back(Directory{kNoDirectory, 0, {}});
  }
  FileRecord file;
  file.path = keepPath(row.path);
  file.pathLength = static_cast<std::uint32_t>(row.path.size());
  file.program = row.kind == RowKind::Program;
  file.library = static_cast<std::uint16_t>(std::min<std::uint32_t>(library, 0xFFFF));
  std::string_view directories = row.path;
  const std::size_t slash = directories.rfind('/');
  directories = slash == std::string_view::npos ? std::string_view() : directories.substr(0, slash);
  std::uint32_t top = 0;
  if (file.library != 0) {
    // A copy path's files are placed under a root of its own, named as the path's last part,
    // so that a name relative to the copy path is followed from there.
    while (copyPathRoots_.size() < file.library) {
      copyPathRoots_.push_back(kNoDirectory);
    }
    std::uint32_t& root = copyPathRoots_[file.library - 1];
    if (root == kNoDirectory) {
      root = static_cast<std::uint32_t>(directories_.size());
      std::string_view last = row.root;
      while (last.size() > 1 && last.ends_with('/')) {
        last.remove_suffix(1);
      }
      last = last.substr(last.rfind('/') == std::string_view::npos ? 0 : last.rfind('/') + 1);
      directories_.push_back(Directory{kNoDirectory, 0, toAsciiUpper(last)});
    }
    top = root;
    if (directories.starts_with(row.root)) {
      directories.remove_prefix(row.root.size());
      while (directories.starts_with('/')) {
        directories.remove_prefix(1);
      }
    }
  }
  file.directory = directoryOf(directories, top);
  bool large = false;
  const Figures& f = row.figures;
  file.figures = SmallFigures{fitting(f.lines, large),         fitting(f.code, large),
                              fitting(f.comment, large),       fitting(f.blank, large),
                              fitting(f.statements, large),    fitting(f.bytes, large),
                              fitting(asProcedure.statements, large),
                              fitting(asProcedure.code, large), fitting(asProcedure.comment, large)};
  if (large) {
    largeFigures_.push_back(LargeFigures{{f.lines, f.code, f.comment, f.blank, f.statements,
                                          f.bytes, asProcedure.statements, asProcedure.code,
                                          asProcedure.comment}});
    file.large = static_cast<std::uint32_t>(largeFigures_.size());
  }
  file.asProcedure = asProcedure.measured;
  file.targetsBegin = static_cast<std::uint32_t>(fileTargets_.size());
  const auto addTarget = [&](const CopyReference& copy) {
    const auto [entry, added] =
        targetIds_.try_emplace(std::pair{toAsciiUpper(copy.name), toAsciiUpper(copy.library)},
                               static_cast<std::uint32_t>(targets_.size()));
    if (added) {
      targets_.push_back(&entry->first);
    }
    const std::uint32_t value = entry->second | (copy.procedure ? kProcedureBit : 0);
    const auto begin = fileTargets_.begin() + static_cast<std::ptrdiff_t>(file.targetsBegin);
    if (std::find(begin, fileTargets_.end(), value) == fileTargets_.end()) {
      fileTargets_.push_back(value);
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

std::array<std::uint32_t, 3> CopybookIndex::nearness(std::uint32_t from,
                                                     const FileRecord& file) const {
  if (file.library != 0) {
    return {3, file.library, directories_[file.directory].depth};
  }
  const std::uint32_t to = file.directory;
  if (to == from) {
    return {0, 0, 0};
  }
  // Up from each side to the depth of the other, then together to the directory both are in.
  std::uint32_t a = from;
  std::uint32_t b = to;
  std::uint32_t steps = 0;
  std::uint32_t upFrom = 0;
  while (a != kNoDirectory && b != kNoDirectory && directories_[a].depth > directories_[b].depth) {
    a = directories_[a].parent;
    ++steps;
    ++upFrom;
  }
  while (a != kNoDirectory && b != kNoDirectory && directories_[b].depth > directories_[a].depth) {
    b = directories_[b].parent;
    ++steps;
  }
  if (a == b && b != kNoDirectory && directories_[to].depth <= directories_[from].depth) {
    return {1, upFrom, 0};  // a directory above the statement's file
  }
  while (a != b && a != kNoDirectory && b != kNoDirectory) {
    a = directories_[a].parent;
    b = directories_[b].parent;
    steps += 2;
  }
  return {2, a == b ? steps : kNone, 0};
}

void CopybookIndex::addRanked(Resolution& resolution, std::string_view base,
                              std::uint32_t directory, std::uint32_t rank,
                              std::string_view library) const {
  // The forms of the name: as written, then with each extension.
  for (std::size_t form = 0; form <= rules_.extensions.size(); ++form) {
    std::string name(base);
    if (form > 0) {
      name += '.';
      name += rules_.extensions[form - 1];
    }
    const auto range = std::equal_range(
        byName_.begin(), byName_.end(), name, [this](const auto& x, const auto& y) {
          const auto view = [this](const auto& value) -> std::string_view {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::uint32_t>) {
              const std::string_view path = pathOf(files_[value]);
              return path.substr(path.rfind('/') == std::string_view::npos ? 0
                                                                           : path.rfind('/') + 1);
            } else {
              return value;
            }
          };
          return lessIgnoringAsciiCase(view(x), view(y));
        });
    for (auto entry = range.first; entry != range.second; ++entry) {
      const FileRecord& file = files_[*entry];
      if (directory != kNoDirectory) {
        if (file.directory == directory) {
          resolution.ranked.push_back(
              {{file.program ? 1U : 0U, rank, 0, 0, static_cast<std::uint32_t>(form)}, *entry});
        }
        continue;
      }
      if (!library.empty()) {
        bool named = false;
        for (std::uint32_t part = file.directory; part != kNoDirectory && !named;
             part = directories_[part].parent) {
          named = directories_[part].name == library;
        }
        if (!named) {
          continue;
        }
      }
      const auto near = nearness(rank, file);
      resolution.ranked.push_back({{file.program ? 1U : 0U, near[0], near[1], near[2],
                                    static_cast<std::uint32_t>(form)},
                                   *entry});
    }
  }
}

CopybookIndex::Resolution CopybookIndex::resolveFrom(std::uint32_t from,
                                                     std::uint32_t target) const {
  Resolution resolution;
  const std::string_view name = targets_[target]->first;
  std::string_view library = targets_[target]->second;
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::string_view nameDirectories =
      slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
  // The directories a relative name is followed from, in order.
  std::vector<std::uint32_t> bases;
  for (std::uint32_t up = from; up != kNoDirectory; up = directories_[up].parent) {
    bases.push_back(up);
  }
  for (const std::uint32_t root : copyPathRoots_) {
    if (root != kNoDirectory) {
      bases.push_back(root);
    }
  }
  const bool libraryIsPath = library.find('/') != std::string_view::npos;
  if (!library.empty()) {
    bool known = false;
    if (libraryIsPath) {
      for (const std::uint32_t start : bases) {
        known = known || follow(start, library) != kNoDirectory;
      }
    } else {
      for (const Directory& directory : directories_) {
        known = known || directory.name == library;
      }
    }
    if (!known) {
      library = {};
      resolution.libraryDropped = true;
    }
  }
  if (nameDirectories.empty() && !libraryIsPath) {
    addRanked(resolution, base, kNoDirectory, from, library);
  } else {
    std::string relative(libraryIsPath ? library : std::string_view());
    if (!nameDirectories.empty()) {
      relative += relative.empty() ? "" : "/";
      relative += nameDirectories;
    }
    for (std::uint32_t rank = 0; rank < bases.size(); ++rank) {
      const std::uint32_t directory = follow(bases[rank], relative);
      if (directory != kNoDirectory) {
        addRanked(resolution, base, directory, rank, {});
      }
    }
  }
  std::sort(resolution.ranked.begin(), resolution.ranked.end());
  return resolution;
}

CopybookFigures CopybookIndex::figuresOf(const FileRecord& file, bool procedure) const {
  std::array<std::uint64_t, 9> values{file.figures.lines,
                                      file.figures.code,
                                      file.figures.comment,
                                      file.figures.blank,
                                      file.figures.statements,
                                      file.figures.bytes,
                                      file.figures.procedureStatements,
                                      file.figures.procedureCode,
                                      file.figures.procedureComment};
  if (file.large != 0) {
    values = largeFigures_[file.large - 1].values;
  }
  CopybookFigures figures;
  figures.lines = values[0];
  figures.code = values[1];
  figures.comment = values[2];
  figures.blank = values[3];
  figures.statements = values[4];
  figures.bytes = values[5];
  if (procedure && file.asProcedure) {
    figures.procedure = 1;
    figures.statements = values[6];
    figures.procedureCode = values[7];
    figures.procedureComment = values[8];
    figures.procedureStatements = values[6];
  }
  return figures;
}

void CopybookIndex::resolve() {
  const auto fileCount = static_cast<std::uint32_t>(files_.size());
  byName_.resize(fileCount);
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    byName_[file] = file;
  }
  const auto nameOfFile = [this](std::uint32_t file) {
    const std::string_view path = pathOf(files_[file]);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  };
  std::stable_sort(byName_.begin(), byName_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return lessIgnoringAsciiCase(nameOfFile(a), nameOfFile(b));
  });

  // The copy graph: a node for each file, then one for each name no file resolves, numbered
  // in the order first named; an edge from a file to each copybook it copies, each once.
  std::vector<std::uint32_t> missingNode(targets_.size(), kNone);
  missingTargets_.clear();
  ties_.clear();
  droppedLibraries_.clear();
  edgeBegin_.assign(std::size_t{fileCount} + 1, 0);
  edges_.clear();
  edges_.reserve(fileTargets_.size());
  // The files of a directory come one after another and mostly copy the same copybooks: the
  // resolutions made for one serve the next.
  std::unordered_map<std::uint32_t, Resolution> known;
  std::uint32_t knownFrom = kNoDirectory;
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    edgeBegin_[file] = static_cast<std::uint32_t>(edges_.size());
    const FileRecord& record = files_[file];
    if (record.directory != knownFrom) {
      known.clear();
      knownFrom = record.directory;
    }
    for (std::size_t index = record.targetsBegin; index < targetsEnd(file); ++index) {
      const std::uint32_t target = fileTargets_[index] & kNodeBits;
      const std::uint32_t procedure = fileTargets_[index] & kProcedureBit;
      auto [entry, added] = known.try_emplace(target);
      if (added) {
        entry->second = resolveFrom(record.directory, target);
      }
      const Resolution& resolution = entry->second;
      // A file copies itself only when no other file has the name.
      std::size_t chosen = 0;
      while (chosen < resolution.ranked.size() && resolution.ranked[chosen].second == file) {
        ++chosen;
      }
      if (chosen == resolution.ranked.size()) {
        chosen = 0;
      }
      std::uint32_t node = kNone;
      if (resolution.ranked.empty()) {
        if (missingNode[target] == kNone) {
          missingNode[target] = fileCount + static_cast<std::uint32_t>(missingTargets_.size());
          missingTargets_.push_back(target);
        }
        node = missingNode[target];
      } else {
        const auto& [key, taken] = resolution.ranked[chosen];
        node = taken;
        for (const auto& [otherKey, other] : resolution.ranked) {
          if (otherKey == key && other != taken && other != file) {
            ties_.emplace_back(node, other);
          }
        }
        if (resolution.libraryDropped) {
          droppedLibraries_.emplace_back(node, target);
        }
      }
      bool merged = false;
      for (std::size_t edge = edgeBegin_[file]; edge < edges_.size(); ++edge) {
        if ((edges_[edge] & kNodeBits) == node) {
          edges_[edge] |= procedure;
          merged = true;
        }
      }
      if (!merged) {
        edges_.push_back(node | procedure);
      }
    }
  }
  edgeBegin_[fileCount] = static_cast<std::uint32_t>(edges_.size());
  known.clear();
  // What every statement named is in the edges now.
  fileTargets_.clear();
  fileTargets_.shrink_to_fit();
  const auto sortUnique = [](auto& pairs) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  };
  sortUnique(ties_);
  sortUnique(droppedLibraries_);
  const std::size_t nodeCount = std::size_t{fileCount} + missingTargets_.size();

  // Each node's copiers, the edges turned round.
  copierBegin_.assign(nodeCount + 1, 0);
  for (const std::uint32_t edge : edges_) {
    ++copierBegin_[(edge & kNodeBits) + 1];
  }
  for (std::size_t node = 0; node < nodeCount; ++node) {
    copierBegin_[node + 1] += copierBegin_[node];
  }
  copiers_.assign(edges_.size(), 0);
  {
    std::vector<std::uint32_t> filled(copierBegin_.begin(), copierBegin_.end() - 1);
    for (std::uint32_t file = 0; file < fileCount; ++file) {
      for (std::size_t edge = edgeBegin_[file]; edge < edgeBegin_[file + 1]; ++edge) {
        copiers_[filled[edges_[edge] & kNodeBits]++] = file;
      }
    }
  }

  // Each program's reach, walked once with a mark per node, so that a cycle ends; and the
  // copybooks reached from a statement after a PROCEDURE DIVISION header.
  std::vector<std::uint32_t> programs(nodeCount, 0);
  std::vector<std::uint32_t> reachedFrom(nodeCount, kNone);
  std::vector<std::uint32_t> pending;
  for (std::uint32_t program = 0; program < fileCount; ++program) {
    if (!files_[program].program) {
      continue;
    }
    pending.clear();
    for (std::size_t edge = edgeBegin_[program]; edge < edgeBegin_[program + 1]; ++edge) {
      const std::uint32_t node = edges_[edge] & kNodeBits;
      if (reachedFrom[node] != program) {
        reachedFrom[node] = program;
        pending.push_back(node);
      }
    }
    while (!pending.empty()) {
      const std::uint32_t node = pending.back();
      pending.pop_back();
      ++programs[node];
      if (node >= fileCount) {
        continue;
      }
      for (std::size_t edge = edgeBegin_[node]; edge < edgeBegin_[node + 1]; ++edge) {
        const std::uint32_t next = edges_[edge] & kNodeBits;
        if (reachedFrom[next] != program) {
          reachedFrom[next] = program;
          pending.push_back(next);
        }
      }
    }
  }
  std::vector<bool> procedure(nodeCount, false);
  pending.clear();
  for (const std::uint32_t edge : edges_) {
    if ((edge & kProcedureBit) != 0 && !procedure[edge & kNodeBits]) {
      procedure[edge & kNodeBits] = true;
      pending.push_back(edge & kNodeBits);
    }
  }
  while (!pending.empty()) {
    const std::uint32_t node = pending.back();
    pending.pop_back();
    if (node >= fileCount) {
      continue;
    }
    for (std::size_t edge = edgeBegin_[node]; edge < edgeBegin_[node + 1]; ++edge) {
      const std::uint32_t next = edges_[edge] & kNodeBits;
      if (!procedure[next]) {
        procedure[next] = true;
        pending.push_back(next);
      }
    }
  }

  rows_.clear();
  auto tie = ties_.begin();
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    const FileRecord& record = files_[file];
    const std::uint32_t copiedBy = copierBegin_[file + 1] - copierBegin_[file];
    if ((record.program || record.library != 0) && copiedBy == 0) {
      continue;
    }
    while (tie != ties_.end() && tie->first < file) {
      ++tie;
    }
    RowEntry entry;
    entry.node = file;
    CopybookFigures& figures = entry.figures;
    figures = figuresOf(record, procedure[file]);
    const bool reached = programs[file] > 0;
    figures.copybooks = 1;
    figures.found = reached ? 1 : 0;
    figures.unused = reached ? 0 : 1;
    figures.ambiguous = tie != ties_.end() && tie->first == file ? 1 : 0;
    figures.copiedBy = copiedBy;
    figures.programs = programs[file];
    rows_.push_back(entry);
  }
  for (std::size_t missing = 0; missing < missingTargets_.size(); ++missing) {
    RowEntry entry;
    entry.node = fileCount + static_cast<std::uint32_t>(missing);
    const std::string& name = targets_[missingTargets_[missing]]->first;
    const bool system =
        isSystemCopybook(name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1),
                         rules_.systemCopybooks);
    entry.figures.copybooks = 1;
    entry.figures.missing = system ? 0 : 1;
    entry.figures.system = system ? 1 : 0;
    entry.figures.copiedBy = copierBegin_[entry.node + 1] - copierBegin_[entry.node];
    entry.figures.programs = programs[entry.node];
    rows_.push_back(entry);
  }
  marks_.assign(nodeCount, kNone);
}

CopybookRow CopybookIndex::row(std::size_t index) const {
  const RowEntry& entry = rows_[index];
  CopybookRow row;
  row.figures = entry.figures;
  // Every file that reaches the node, through the copiers of its copiers.
  std::vector<std::uint32_t> reaching;
  std::vector<std::uint32_t> pending{entry.node};
  const auto mark = static_cast<std::uint32_t>(index);
  marks_[entry.node] = mark;
  while (!pending.empty()) {
    const std::uint32_t node = pending.back();
    pending.pop_back();
    for (std::size_t copier = copierBegin_[node]; copier < copierBegin_[node + 1]; ++copier) {
      const std::uint32_t file = copiers_[copier];
      if (marks_[file] != mark) {
        marks_[file] = mark;
        reaching.push_back(file);
        pending.push_back(file);
      }
    }
  }
  std::sort(reaching.begin(), reaching.end());
  for (const std::uint32_t file : reaching) {
    row.copiers.emplace_back(pathOf(files_[file]));
  }
  if (entry.node >= files_.size()) {
    const auto& [name, library] = *targets_[missingTargets_[entry.node - files_.size()]];
    row.status = entry.figures.system != 0 ? CopybookStatus::System : CopybookStatus::Missing;
    row.name = name;
    row.library = library;
    return row;
  }
  const FileRecord& record = files_[entry.node];
  row.status = entry.figures.found != 0 ? CopybookStatus::Found : CopybookStatus::Unused;
  row.name = toAsciiUpper(stemOf(pathOf(record)));
  row.path = pathOf(record);
  const auto first = std::lower_bound(ties_.begin(), ties_.end(),
                                      std::pair<std::uint32_t, std::uint32_t>{entry.node, 0});
  for (auto tie = first; tie != ties_.end() && tie->first == entry.node; ++tie) {
    row.others.emplace_back(pathOf(files_[tie->second]));
  }
  const auto dropped = std::lower_bound(
      droppedLibraries_.begin(), droppedLibraries_.end(),
      std::pair<std::uint32_t, std::uint32_t>{entry.node, 0});
  for (auto it = dropped; it != droppedLibraries_.end() && it->first == entry.node; ++it) {
    row.note += row.note.empty() ? "library " : ", library ";
    row.note += targets_[it->second]->second;
    row.note += " not found, name used";
  }
  return row;
}

}  // namespace loctaly::scan
