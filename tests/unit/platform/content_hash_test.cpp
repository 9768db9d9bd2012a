#include "platform/content_hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace loctaly::platform {
namespace {

// XXH3's 128-bit digest of nothing, as its authors publish it: the library is the one meant.
TEST(ContentHash, IsXxh3Of128Bits) {
  EXPECT_EQ(ContentHash::of(nullptr, 0), (Digest{0x6001c324468d497fULL, 0x99aa06d3014798d8ULL}));
  const ContentHash fresh;
  EXPECT_EQ(fresh.digest(), ContentHash::of(nullptr, 0));
}

// However the bytes are cut into pieces, and after any earlier run, the digest is that of the
// bytes at once; a change of one byte anywhere, or one byte more, changes it.
TEST(ContentHash, PiecesGiveTheDigestOfTheWhole) {
  std::mt19937 random(128);
  std::string bytes(300000, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random());
  }
  const Digest whole = ContentHash::of(bytes.data(), bytes.size());
  ContentHash hash;
  hash.add("an earlier file", 15);
  for (const std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{240},
                                 std::size_t{1024}, std::size_t{65536}, bytes.size()}) {
    SCOPED_TRACE(most);
    hash.restart();
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = std::min(bytes.size() - at, 1 + random() % most);
      hash.add(bytes.data() + at, piece);
      at += piece;
    }
    EXPECT_EQ(hash.digest(), whole);
  }
  for (const std::size_t at : {std::size_t{0}, std::size_t{150000}, bytes.size() - 1}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(ContentHash::of(changed.data(), changed.size()), whole) << at;
  }
  bytes.push_back('\0');
  EXPECT_NE(ContentHash::of(bytes.data(), bytes.size()), whole);
}

}  // namespace
}  // namespace loctaly::platform
