#include "scan/measure/copybook_index.hpp"

#include "scan/text/ascii.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace loctaly::scan {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kNoDirectory = kNone;
// The top bit of a statement's target, or of an edge: the statement stands after a PROCEDURE
// DIVISION header.
constexpr std::uint32_t kProcedureBit = std::uint32_t{1} << 31;
constexpr std::uint32_t kNodeBits = kProcedureBit - 1;
// The top bits of a file's `relations`: a program, figures kept whole; a tree would need
// billions of copy statements, and far more memory than it has, to reach them.
constexpr std::uint32_t kProgramFlag = std::uint32_t{1} << 31;
constexpr std::uint32_t kLargeFlag = std::uint32_t{1} << 30;
constexpr std::uint32_t kRelationBits = kLargeFlag - 1;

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

std::uint32_t CopybookIndex::keepName(std::string_view name) {
  constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  if (names_.empty() || names_.back().capacity() - names_.back().size() < name.size() + 1) {
    const std::uint32_t start =
        names_.empty() ? 0
                       : blockStarts_.back() + static_cast<std::uint32_t>(names_.back().capacity());
    names_.emplace_back();
    names_.back().reserve(std::max(name.size() + 1, kBlockBytes));
    blockStarts_.push_back(start);
  }
  std::string& block = names_.back();
  const auto offset = blockStarts_.back() + static_cast<std::uint32_t>(block.size());
  block += name;
  block += '\0';
  return offset;
}

std::string_view CopybookIndex::nameOf(std::uint32_t file) const {
  const std::uint32_t offset = files_[file].name;
  const auto block = static_cast<std::size_t>(
      std::upper_bound(blockStarts_.begin(), blockStarts_.end(), offset) - blockStarts_.begin() -
      1);
  // A name holds no NUL: the walk found it in a directory, or it was given as a PATH.
  return names_[block].c_str() + (offset - blockStarts_[block]);
}

std::string CopybookIndex::pathOf(std::uint32_t file) const {
  return printedDirectories_[files_[file].directory].path + std::string(nameOf(file));
}

bool CopybookIndex::isProgram(std::uint32_t file) const {
  return (files_[file].relations & kProgramFlag) != 0;
}

std::size_t CopybookIndex::relationsBegin(std::size_t file) const {
  return files_[file].relations & kRelationBits;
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
  const auto fileNumber = static_cast<std::uint32_t>(files_.size());
  FileRecord file;
  const std::size_t slash = row.path.rfind('/');
  const std::string_view path = row.path;
  const std::string_view printed =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  file.name = keepName(path.substr(printed.size()));
  const auto copyPath = static_cast<std::uint16_t>(std::min<std::uint32_t>(library, 0xFFFF));
  std::string key(reinterpret_cast<const char*>(&copyPath), sizeof copyPath);
  key += printed;
  const auto [known, added] = printedIds_.try_emplace(
      std::move(key), static_cast<std::uint32_t>(printedDirectories_.size()));
  file.directory = known->second;
  if (added) {
    std::string_view directories = printed;
    std::uint32_t top = 0;
    if (copyPath != 0) {
      // A copy path's files are placed under a root of its own, named as the path's last
      // part, so that a name relative to the copy path is followed from there.
      while (copyPathRoots_.size() < copyPath) {
        copyPathRoots_.push_back(kNoDirectory);
      }
      std::uint32_t& root = copyPathRoots_[copyPath - 1];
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
    const std::uint32_t node = directoryOf(directories, top);
    printedDirectories_.push_back(PrintedDirectory{node, copyPath, std::string(printed)});
  }
  const Figures& f = row.figures;
  bool large = f.lines != f.code + f.comment;
  file.code = fitting(f.code, large);
  file.comment = fitting(f.comment, large);
  file.blank = fitting(f.blank, large);
  file.statements = fitting(f.statements, large);
  file.bytes = fitting(f.bytes, large);
  if (asProcedure.measured) {
    procedureFigures_.push_back(ProcedureEntry{
        fileNumber,
        {fitting(asProcedure.statements, large), fitting(asProcedure.code, large),
         fitting(asProcedure.comment, large)},
        static_cast<std::uint32_t>(procedureVerbs_.size())});
    procedureVerbs_.insert(procedureVerbs_.end(), asProcedure.verbs.begin(),
                           asProcedure.verbs.end());
  }
  if (large) {
    largeFigures_[fileNumber] =
        LargeFigures{f.lines,      f.code,  f.comment, f.blank, f.statements, f.bytes,
                     asProcedure.statements, asProcedure.code, asProcedure.comment};
  }
  const auto begin = static_cast<std::uint32_t>(relations_.size());
  file.relations = begin | (row.kind == RowKind::Program ? kProgramFlag : 0) |
                   (large ? kLargeFlag : 0);
  const auto addTarget = [&](const CopyReference& copy) {
    const auto [entry, added] =
        targetIds_.try_emplace(std::pair{toAsciiUpper(copy.name), toAsciiUpper(copy.library)},
                               static_cast<std::uint32_t>(targets_.size()));
    if (added) {
      targets_.push_back(&entry->first);
    }
    const std::uint32_t value = entry->second | (copy.procedure ? kProcedureBit : 0);
    const auto from = relations_.begin() + static_cast<std::ptrdiff_t>(begin);
    if (std::find(from, relations_.end(), value) == relations_.end()) {
      relations_.push_back(value);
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
                                                     std::uint32_t file) const {
  const std::uint32_t to = directoryNodeOf(file);
  if (libraryOf(file) != 0) {
    return {3, libraryOf(file), directories_[to].depth};
  }
  if (to == from) {
    return {0, 0, 0};
  }
  // Up from each side to the depth of the other, then together to the directory both are in.
  std::uint32_t a = from;
  std::uint32_t b = to;
  std::uint32_t steps = 0;
  while (directories_[a].depth > directories_[b].depth) {
    a = directories_[a].parent;
    ++steps;
  }
  if (a == b) {
    return {1, steps, 0};  // a directory above the statement's file
  }
  while (directories_[b].depth > directories_[a].depth) {
    b = directories_[b].parent;
    ++steps;
  }
  while (a != b && a != kNoDirectory && b != kNoDirectory) {
    a = directories_[a].parent;
    b = directories_[b].parent;
    steps += 2;
  }
  return {2, a == b ? steps : kNone, 0};
}

void CopybookIndex::addRanked(Resolution& resolution, std::string_view base,
                              std::uint32_t directory, std::uint32_t rank, std::uint32_t from,
                              std::string_view library) const {
  // The forms of the name: as written, then with each extension.
  for (std::size_t form = 0; form <= rules_.extensions.size(); ++form) {
    std::string name(base);
    if (form > 0) {
      name += '.';
      name += rules_.extensions[form - 1];
    }
    const auto first = std::partition_point(
        byName_.begin(), byName_.end(),
        [&](std::uint32_t file) { return lessIgnoringAsciiCase(nameOf(file), name); });
    for (auto entry = first;
         entry != byName_.end() && equalsIgnoringAsciiCase(nameOf(*entry), name); ++entry) {
      const std::uint32_t file = *entry;
      const std::uint32_t kind = isProgram(file) ? 1 : 0;
      const auto formRank = static_cast<std::uint32_t>(form);
      if (directory != kNoDirectory) {
        if (directoryNodeOf(file) == directory) {
          resolution.ranked.push_back({{kind, rank, 0, 0, formRank}, *entry});
        }
        continue;
      }
      if (!library.empty()) {
        bool named = false;
        for (std::uint32_t part = directoryNodeOf(file); part != kNoDirectory && !named;
             part = directories_[part].parent) {
          named = directories_[part].name == library;
        }
        if (!named) {
          continue;
        }
      }
      const auto near = nearness(from, file);
      resolution.ranked.push_back({{kind, near[0], near[1], near[2], formRank}, *entry});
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
      known = directoryNames_.contains(library);
    }
    if (!known) {
      library = {};
      resolution.libraryDropped = true;
    }
  }
  if (nameDirectories.empty() && (library.empty() || !libraryIsPath)) {
    addRanked(resolution, base, kNoDirectory, 0, from, library);
  } else {
    std::string relative(library);
    if (!nameDirectories.empty()) {
      relative += relative.empty() ? "" : "/";
      relative += nameDirectories;
    }
    for (std::uint32_t rank = 0; rank < bases.size(); ++rank) {
      const std::uint32_t directory = follow(bases[rank], relative);
      if (directory != kNoDirectory) {
        addRanked(resolution, base, directory, rank, from, {});
      }
    }
  }
  std::sort(resolution.ranked.begin(), resolution.ranked.end());
  // A statement takes from the best candidates, or from the next best where the best is one
  // file alone, which may be its own: the rest can never be chosen nor tie.
  auto& ranked = resolution.ranked;
  std::size_t kept = 0;
  for (int group = 0; group < 2 && kept < ranked.size() && (group == 0 || kept == 1); ++group) {
    const auto key = ranked[kept].first;
    while (kept < ranked.size() && ranked[kept].first == key) {
      ++kept;
    }
  }
  ranked.erase(ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end());
  return resolution;
}

void CopybookIndex::resolve() {
  const auto fileCount = static_cast<std::uint32_t>(files_.size());
  byName_.resize(fileCount);
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    byName_[file] = file;
  }
  directoryNames_.clear();
  for (const Directory& directory : directories_) {
    directoryNames_.insert(directory.name);
  }
  // Ties in file order without the buffer of a stable sort.
  std::sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const std::string_view x = nameOf(a);
    const std::string_view y = nameOf(b);
    return lessIgnoringAsciiCase(x, y) || (!lessIgnoringAsciiCase(y, x) && a < b);
  });

  // The copy graph: a node for each file, then one for each name no file resolves, numbered
  // in the order first named; an edge from a file to each copybook it copies, each once, in
  // place of the file's statements.
  std::vector<std::uint32_t> missingNode(targets_.size(), kNone);
  missingTargets_.clear();
  ties_.clear();
  droppedLibraries_.clear();
  // The files of a directory come one after another and mostly copy the same copybooks: the
  // resolutions made for one serve the next.
  std::unordered_map<std::uint32_t, Resolution> known;
  std::uint32_t knownFrom = kNoDirectory;
  std::size_t written = 0;
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    const std::uint32_t from = directoryNodeOf(file);
    const std::size_t statementsBegin = relationsBegin(file);
    const std::size_t statementsEnd = relationsEnd(file);
    const std::size_t edgesBegin = written;
    if (from != knownFrom) {
      known.clear();
      knownFrom = from;
    }
    for (std::size_t index = statementsBegin; index < statementsEnd; ++index) {
      const std::uint32_t target = relations_[index] & kNodeBits;
      const std::uint32_t procedure = relations_[index] & kProcedureBit;
      auto [entry, added] = known.try_emplace(target);
      if (added) {
        entry->second = resolveFrom(from, target);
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
      for (std::size_t edge = edgesBegin; edge < written; ++edge) {
        if ((relations_[edge] & kNodeBits) == node) {
          relations_[edge] |= procedure;
          merged = true;
        }
      }
      if (!merged) {
        // Never past the statement being read: a file has no more edges than statements.
        relations_[written++] = node | procedure;
      }
    }
    files_[file].relations =
        (files_[file].relations & ~kRelationBits) | static_cast<std::uint32_t>(edgesBegin);
  }
  relations_.resize(written);
  known.clear();
  byName_.clear();
  byName_.shrink_to_fit();
  directoryNames_ = {};
  const auto sortUnique = [](auto& pairs) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  };
  sortUnique(ties_);
  sortUnique(droppedLibraries_);
  const std::size_t nodeCount = std::size_t{fileCount} + missingTargets_.size();

  // The copybooks reached from a statement after a PROCEDURE DIVISION header.
  std::vector<std::uint32_t> pending;
  procedure_.assign(nodeCount, false);
  for (const std::uint32_t edge : relations_) {
    if ((edge & kProcedureBit) != 0 && !procedure_[edge & kNodeBits]) {
      procedure_[edge & kNodeBits] = true;
      pending.push_back(edge & kNodeBits);
    }
  }
  while (!pending.empty()) {
    const std::uint32_t node = pending.back();
    pending.pop_back();
    if (node >= fileCount) {
      continue;
    }
    for (std::size_t edge = relationsBegin(node); edge < relationsEnd(node); ++edge) {
      const std::uint32_t next = relations_[edge] & kNodeBits;
      if (!procedure_[next]) {
        procedure_[next] = true;
        pending.push_back(next);
      }
    }
  }
  pending.shrink_to_fit();
  turnEdgesRound(nodeCount);
  seen_.assign(nodeCount, false);

  rows_.clear();
  for (std::uint32_t file = 0; file < fileCount; ++file) {
    if ((isProgram(file) || libraryOf(file) != 0) && copierBegin_[file + 1] == copierBegin_[file]) {
      continue;
    }
    rows_.emplace_back(file, 0);
  }
  for (std::size_t missing = 0; missing < missingTargets_.size(); ++missing) {
    rows_.emplace_back(fileCount + static_cast<std::uint32_t>(missing), 0);
  }
  rows_.shrink_to_fit();
  // The programs that reach each row's copybook, walked back through the copiers once the
  // graph is turned round, so that no count is held for a node that has no row.
  for (auto& row : rows_) {
    std::uint32_t& programs = row.second;
    eachReaching(row.first, [this, &programs](std::uint32_t file) {
      programs += isProgram(file) ? 1U : 0U;
    });
  }
}

void CopybookIndex::turnEdgesRound(std::size_t nodeCount) {
  const auto fileCount = static_cast<std::uint32_t>(files_.size());
  copierBegin_.assign(nodeCount + 1, 0);
  for (std::uint32_t& edge : relations_) {
    edge &= kNodeBits;
    ++copierBegin_[edge + 1];
  }
  for (std::size_t node = 0; node < nodeCount; ++node) {
    copierBegin_[node + 1] += copierBegin_[node];
  }
  // Each edge goes to the next free place of its node's copiers, and the edge found there
  // moves on in turn, until a cycle of moves comes back to where it began: every place is
  // written once, and what it held was taken up first.
  // Each node's next free place is kept where its beginning is, which ends as the next node's
  // beginning: shifted back once every edge is placed.
  std::vector<std::uint32_t>& next = copierBegin_;
  std::vector<bool> placed(relations_.size(), false);
  // The file whose edge first stood at `position`.
  const auto fileAt = [this, fileCount](std::size_t position) {
    std::uint32_t low = 0;
    std::uint32_t high = fileCount;
    while (high - low > 1) {
      const std::uint32_t middle = low + (high - low) / 2;
      if (relationsBegin(middle) <= position) {
        low = middle;
      } else {
        high = middle;
      }
    }
    return low;
  };
  for (std::size_t start = 0; start < relations_.size(); ++start) {
    if (placed[start]) {
      continue;
    }
    std::size_t from = start;
    std::uint32_t node = relations_[start];
    std::uint32_t copier = fileAt(start);
    for (;;) {
      const std::size_t to = next[node]++;
      placed[to] = true;
      if (to == start) {
        relations_[to] = copier;
        break;
      }
      const std::uint32_t displacedNode = relations_[to];
      const std::uint32_t displacedCopier = fileAt(to);
      relations_[to] = copier;
      from = to;
      node = displacedNode;
      copier = displacedCopier;
    }
    static_cast<void>(from);
  }
  for (std::size_t node = nodeCount; node > 0; --node) {
    copierBegin_[node] = copierBegin_[node - 1];
  }
  copierBegin_[0] = 0;
  // The files' edges are gone: nothing reads relationsBegin past this point.
}

template <typename Each>
void CopybookIndex::eachReaching(std::uint32_t node, Each each) const {
  // Every file that reaches the node, through the copiers of its copiers, each once; the node
  // itself where a cycle leads back to it.
  // A bit a node, cleared after each walk through the nodes it saw.
  std::vector<std::uint32_t> pending{node};
  std::vector<std::uint32_t> seen;
  while (!pending.empty()) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    for (std::size_t copier = copierBegin_[at]; copier < copierBegin_[at + 1]; ++copier) {
      const std::uint32_t file = relations_[copier];
      if (!seen_[file]) {
        seen_[file] = true;
        seen.push_back(file);
        each(file);
        pending.push_back(file);
      }
    }
  }
  for (const std::uint32_t file : seen) {
    seen_[file] = false;
  }
}

CopybookFigures CopybookIndex::figures(std::size_t index) const {
  const auto [node, programs] = rows_[index];
  CopybookFigures figures;
  figures.copybooks = 1;
  figures.copiedBy = copierBegin_[node + 1] - copierBegin_[node];
  figures.programs = programs;
  if (node >= files_.size()) {
    const std::string& name = targets_[missingTargets_[node - files_.size()]]->first;
    const bool system = isSystemCopybook(
        std::string_view(name).substr(name.rfind('/') == std::string::npos ? 0
                                                                             : name.rfind('/') + 1),
        rules_.systemCopybooks);
    figures.missing = system ? 0 : 1;
    figures.system = system ? 1 : 0;
    return figures;
  }
  const FileRecord& file = files_[node];
  LargeFigures values{std::uint64_t{file.code} + file.comment, file.code, file.comment,
                      file.blank, file.statements, file.bytes, 0, 0, 0};
  const auto measured = std::lower_bound(
      procedureFigures_.begin(), procedureFigures_.end(), node,
      [](const ProcedureEntry& entry, std::uint32_t number) { return entry.file < number; });
  const bool asProcedure = measured != procedureFigures_.end() && measured->file == node;
  if (asProcedure) {
    values[6] = measured->figures[0];
    values[7] = measured->figures[1];
    values[8] = measured->figures[2];
  }
  if ((file.relations & kLargeFlag) != 0) {
    values = largeFigures_.at(node);
  }
  figures.lines = values[0];
  figures.code = values[1];
  figures.comment = values[2];
  figures.blank = values[3];
  figures.statements = values[4];
  figures.bytes = values[5];
  if (procedure_[node] && asProcedure) {
    figures.procedure = 1;
    figures.statements = values[6];
    figures.procedureStatements = values[6];
    figures.procedureCode = values[7];
    figures.procedureComment = values[8];
    const std::size_t verbsEnd = measured + 1 == procedureFigures_.end()
                                     ? procedureVerbs_.size()
                                     : (measured + 1)->verbsBegin;
    for (std::size_t verb = measured->verbsBegin; verb < verbsEnd; ++verb) {
      figures.verbs[procedureVerbs_[verb].first] = procedureVerbs_[verb].second;
    }
  }
  const bool reached = programs > 0;
  figures.found = reached ? 1 : 0;
  figures.unused = reached ? 0 : 1;
  const auto tie = std::lower_bound(ties_.begin(), ties_.end(),
                                    std::pair<std::uint32_t, std::uint32_t>{node, 0});
  figures.ambiguous = tie != ties_.end() && tie->first == node ? 1 : 0;
  return figures;
}

CopybookRow CopybookIndex::row(std::size_t index) const {
  const std::uint32_t node = rows_[index].first;
  CopybookRow row;
  row.figures = figures(index);
  std::vector<std::uint32_t> reaching;
  eachReaching(node, [&reaching, node](std::uint32_t file) {
    if (file != node) {
      reaching.push_back(file);
    }
  });
  std::sort(reaching.begin(), reaching.end());
  for (const std::uint32_t file : reaching) {
    row.copiers.push_back(pathOf(file));
  }
  if (node >= files_.size()) {
    const auto& [name, library] = *targets_[missingTargets_[node - files_.size()]];
    row.status = row.figures.system != 0 ? CopybookStatus::System : CopybookStatus::Missing;
    row.name = name;
    row.library = library;
    return row;
  }
  row.status = row.figures.found != 0 ? CopybookStatus::Found : CopybookStatus::Unused;
  row.name = toAsciiUpper(stemOf(nameOf(node)));
  row.path = pathOf(node);
  const auto first = std::lower_bound(ties_.begin(), ties_.end(),
                                      std::pair<std::uint32_t, std::uint32_t>{node, 0});
  for (auto tie = first; tie != ties_.end() && tie->first == node; ++tie) {
    row.others.push_back(pathOf(tie->second));
  }
  const auto dropped = std::lower_bound(droppedLibraries_.begin(), droppedLibraries_.end(),
                                        std::pair<std::uint32_t, std::uint32_t>{node, 0});
  for (auto it = dropped; it != droppedLibraries_.end() && it->first == node; ++it) {
    row.note += row.note.empty() ? "library " : ", library ";
    row.note += targets_[it->second]->second;
    row.note += " not found, name used";
  }
  return row;
}

}  // namespace loctaly::scan
