/*
 * Packs the names of a listing into one string. An entry keeps an offset, not a pointer, because
 * the string may move as it grows.
 */
#include "platform/tree_system.hpp"

namespace loctaly::platform {

void DirectoryListing::add(std::string_view name, NodeType type, std::uint64_t inode) {
  ListedEntry entry;
  // Taken before the append: "ab" and then "c" get offsets 0 and 3.
  entry.offset = names_.size();
  entry.length = static_cast<std::uint32_t>(name.size());
  entry.type = type;
  entry.inode = inode;
  names_.append(name);
  names_.push_back('\0');
  entries_.push_back(entry);
}

void DirectoryListing::clear() {
  names_.clear();
  entries_.clear();
}

}  // namespace loctaly::platform
