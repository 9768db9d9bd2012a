#pragma once

#include <cstddef>
#include <cstdint>

struct XXH3_state_s;  // the library's streaming state, known to content_hash.cpp alone

namespace loctaly::platform {

/// 128 bits drawn from a run of bytes: equal bytes always give equal digests, different bytes
/// almost never do (so a match is confirmed byte for byte before it is believed).
struct Digest {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  friend bool operator==(const Digest&, const Digest&) = default;
};

/// XXH3's 128-bit digest of bytes given in any number of pieces, so that a file is digested as
/// it is read and never held. On x86 the library's entry points pick the widest vector unit the
/// processor has. One object per thread; it serves one run of bytes after another.
class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  /// Forgets every byte given, for the next run of bytes.
  void restart();
  /// Adds the next `count` bytes.
  void add(const char* bytes, std::size_t count);
  /// The digest of the bytes given since the last restart (or since the object was made).
  [[nodiscard]] Digest digest() const;

  /// The digest of `count` bytes given at once: what a ContentHash gives for them in any pieces.
  [[nodiscard]] static Digest of(const char* bytes, std::size_t count);

 private:
  // Null when the library could not allocate it (memory exhausted): every digest is then that
  // of nothing, so digests tell no files apart and only the byte comparison does.
  XXH3_state_s* state_;
};

}  // namespace loctaly::platform
