#include "scan/measure/content_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace loctaly::scan {
namespace {

ContentKey keyNumbered(std::uint64_t n) {
  return ContentKey{n % 7, platform::Digest{n * 0x9E3779B97F4A7C15ULL, ~n}};
}

// Paths in the shapes a walk gives, in walk order: many files of a directory, one after
// another; a chain that gets deeper by a level each time, then shallower; a path larger than a
// block of records; and names of any bytes.
std::vector<std::string> walkLikePaths() {
  std::vector<std::string> paths;
  for (int d = 0; d < 30; ++d) {
    for (int f = 0; f < 400; ++f) {
      paths.push_back("src/d" + std::to_string(1000 + d) + "/P" + std::to_string(100000 + f) +
                      ".CBL");
    }
  }
  std::string deep = "deep";
  for (int level = 0; level < 3000; ++level) {
    deep += "/d";
    paths.push_back(deep + "/a.cbl");
  }
  for (int level = 0; level < 3000; ++level) {
    deep.resize(deep.size() - 2);
    paths.push_back(deep + "/z.cbl");
  }
  paths.push_back(std::string(200000, 'L') + "/x.cbl");
  paths.push_back("after/the/long/one.cbl");
  paths.push_back(std::string("bytes/\x00\xff\n\x80", 10));
  paths.push_back("z");
  return paths;
}

// Every file added comes back as it was given, whichever is asked for first.
TEST(ContentIndex, KeepsEveryPathAndSize) {
  const std::vector<std::string> paths = walkLikePaths();
  ContentIndex index;
  for (std::size_t n = 0; n < paths.size(); ++n) {
    ASSERT_TRUE(index.add(keyNumbered(n), paths[n]));
  }
  EXPECT_EQ(index.size(), paths.size());
  std::vector<std::uint32_t> order(paths.size());
  for (std::size_t n = 0; n < order.size(); ++n) {
    order[n] = static_cast<std::uint32_t>(n);
  }
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (const std::uint32_t n : order) {
    const ContentIndex::File file = index.file(n);
    ASSERT_EQ(file.path, paths[n]) << "file " << n;
    ASSERT_EQ(file.size, keyNumbered(n).size) << "file " << n;
  }
}

// A key's files come back in the order they were added, through every growth of the table;
// another key's files come only where they share its few kept bits, and never all of them.
TEST(ContentIndex, CandidatesHoldEveryFileOfTheKeyInOrder) {
  const ContentKey repeated{4096, platform::Digest{0xABCDEF, 0x123456}};
  ContentIndex index;
  std::vector<std::uint32_t> expected;
  for (std::uint32_t n = 0; n < 50000; ++n) {
    const bool again = n % 997 == 0;
    ASSERT_TRUE(index.add(again ? repeated : keyNumbered(n), "f" + std::to_string(n)));
    if (again) {
      expected.push_back(n);
    }
  }
  std::vector<std::uint32_t> found{99};
  index.candidates(repeated, found);
  EXPECT_EQ(found, expected);
  std::size_t others = 0;
  for (std::uint32_t n = 1; n < 50000; n += 13) {
    if (n % 997 == 0) {
      continue;
    }
    index.candidates(keyNumbered(n), found);
    ASSERT_FALSE(found.empty());
    EXPECT_NE(std::find(found.begin(), found.end(), n), found.end());
    others += found.size() - 1;
  }
  EXPECT_LT(others, 10U);  // 3,800 lookups: a stray candidate is rare
  index.candidates(ContentKey{1, platform::Digest{5, 5}}, found);
  EXPECT_TRUE(found.empty());
}

TEST(ContentIndex, AnEmptyIndexHasNoCandidates) {
  ContentIndex index;
  std::vector<std::uint32_t> found{1, 2};
  index.candidates(ContentKey{}, found);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(index.size(), 0U);
}

}  // namespace
}  // namespace loctaly::scan
