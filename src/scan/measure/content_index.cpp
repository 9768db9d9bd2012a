/*
 * Keeps paths packed in blocks and finds them again through a hash table of key tags. add writes a
 * record of the path's shared length, its new part and the content's size, then puts the tag and
 * file number in a slot. candidates turns a key into file numbers, and file decodes one of them by
 * replaying records from the nearest restart. Nothing is ever removed, which both the probing and
 * the chain of shared prefixes rely on.
 */
#include "scan/measure/content_index.hpp"

#include <algorithm>

namespace loctaly::scan {

namespace {

constexpr std::size_t kFirstSlotBits = 10;
constexpr unsigned kMostSlotBits = 32;  // a tag of 32 bits places a file among 2^32 slots

// 32 bits of the key, any of which may tell two keys apart; equal keys give equal tags.
std::uint32_t tagOf(const ContentKey& key) {
  // The form is not mixed in, so keys that differ only in form share a tag.
  const std::uint64_t mixed = key.digest.low ^ (key.digest.high * 0x9E3779B97F4A7C15ULL) ^
                              (key.size * 0xC2B2AE3D27D4EB4FULL);
  return static_cast<std::uint32_t>(mixed >> 32) ^ static_cast<std::uint32_t>(mixed);
}

// Seven bits a byte, lowest first, the top bit set on all but the last: 300 becomes 0xAC 0x02.
void appendNumber(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Must agree with appendNumber, since add reserves room by it: 127 takes one byte, 128 two.
std::size_t numberLength(std::uint64_t value) {
  std::size_t length = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++length;
  }
  return length;
}

// Reads a number written by appendNumber at `at`, moving `at` past it.
std::uint64_t readNumber(const std::string& block, std::size_t& at) {
  std::uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(block[at++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      return value;
    }
  }
}

}  // namespace

std::size_t ContentIndex::homeOf(std::uint32_t tag) const {
  // The tag's bits spread over the slot number, whatever the table's size.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(tag) * 0x9E3779B1U) & 0xFFFFFFFFU) >>
         (kMostSlotBits - slotBits_);
}

bool ContentIndex::add(const ContentKey& key, std::string_view path) {
  if (files_ >= kMaxFiles) {
    return false;
  }
  // Grows past 80% full, so a probe always meets an empty slot: 1024 slots hold 819 files, and the
  // 820th doubles them. An empty table gets its first slots here too.
  if ((std::uint64_t{files_} + 1) * 5 > static_cast<std::uint64_t>(slots_.size()) * 4) {
    grow();
  }
  const bool restart = restarts_.empty() || (sinceRestartFiles_ >= kRestartFiles &&
                                             sinceRestartBytes_ >= restartLength_);
  std::size_t shared = 0;
  if (!restart) {
    const std::size_t most = std::min(path.size(), last_.size());
    // After "src/a.cob", the path "src/b.cob" shares 4 bytes and stores only "b.cob".
    while (shared < most && path[shared] == last_[shared]) {
      ++shared;
    }
  }
  const std::size_t length = numberLength(shared) + numberLength(path.size() - shared) +
                             (path.size() - shared) + numberLength(key.size);
  // A record never straddles two blocks, which lets file change blocks only between records.
  if (blocks_.empty() || blocks_.back().size() + length > blocks_.back().capacity()) {
    blocks_.emplace_back().reserve(std::max(kBlockBytes, length));
  }
  std::string& block = blocks_.back();
  if (restart) {
    restarts_.push_back(Restart{files_, static_cast<std::uint32_t>(blocks_.size() - 1),
                                static_cast<std::uint32_t>(block.size())});
    restartLength_ = length;
    sinceRestartBytes_ = 0;
    sinceRestartFiles_ = 0;
  } else {
    sinceRestartBytes_ += length;
    ++sinceRestartFiles_;
  }
  appendNumber(block, shared);
  appendNumber(block, path.size() - shared);
  block.append(path.substr(shared));
  appendNumber(block, key.size);
  last_.assign(path);
  // The number plus 1 keeps the slot from being 0, which means empty, even for file 0 with tag 0.
  insertSlot((std::uint64_t{tagOf(key)} << 32) | (std::uint64_t{files_} + 1));
  ++files_;
  return true;
}

void ContentIndex::insertSlot(std::uint64_t slot) {
  // The table's size is a power of two, so the mask wraps a probe from the last slot to the first.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = homeOf(static_cast<std::uint32_t>(slot >> 32));
  while (slots_[at] != 0) {
    at = (at + 1) & mask;
  }
  slots_[at] = slot;
}

void ContentIndex::grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  slotBits_ = old.empty() ? kFirstSlotBits : std::min(slotBits_ + 1, kMostSlotBits);
  slots_.assign(std::size_t{1} << slotBits_, 0);
  // The tag in each slot is enough to place it again; the keys themselves are not kept.
  for (const std::uint64_t slot : old) {
    if (slot != 0) {
      insertSlot(slot);
    }
  }
}

void ContentIndex::candidates(const ContentKey& key, std::vector<std::uint32_t>& files) const {
  files.clear();
  if (slots_.empty()) {
    return;
  }
  const std::uint32_t tag = tagOf(key);
  const std::size_t mask = slots_.size() - 1;
  // Files of one tag stand in an unbroken run of filled slots from its home, so the first empty
  // slot ends the search.
  for (std::size_t at = homeOf(tag); slots_[at] != 0; at = (at + 1) & mask) {
    if (static_cast<std::uint32_t>(slots_[at] >> 32) == tag) {
      files.push_back(static_cast<std::uint32_t>(slots_[at]) - 1);
    }
  }
  // A table that grew may hold one key's files out of their order.
  std::sort(files.begin(), files.end());
}

// `file` must be below size(). File 0 is always a restart, so one is found at or before it: with
// restarts at 0 and 17, file 20 is decoded from 17 through 20.
ContentIndex::File ContentIndex::file(std::uint32_t file) {
  const auto after = std::upper_bound(
      restarts_.begin(), restarts_.end(), file,
      [](std::uint32_t wanted, const Restart& restart) { return wanted < restart.firstFile; });
  const Restart& restart = *(after - 1);
  std::size_t block = restart.block;
  std::size_t at = restart.offset;
  std::uint64_t size = 0;
  decoded_.clear();
  for (std::uint32_t next = restart.firstFile; next <= file; ++next) {
    if (at == blocks_[block].size()) {
      ++block;
      at = 0;
    }
    const std::string& bytes = blocks_[block];
    const auto shared = static_cast<std::size_t>(readNumber(bytes, at));
    const auto added = static_cast<std::size_t>(readNumber(bytes, at));
    // Cuts the previous path back to the shared part; a restart shares 0 bytes and so begins
    // afresh.
    decoded_.resize(shared);
    decoded_.append(bytes, at, added);
    at += added;
    size = readNumber(bytes, at);
  }
  return File{decoded_, size};
}

}  // namespace loctaly::scan
