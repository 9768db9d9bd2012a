#include "textio/byte_blocks.hpp"

#include "support/bytes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace loctaly::textio {
namespace {

using namespace std::literals;
using testing::visible;

// The byte-by-byte forms say what each test means, one byte at a time.
TEST(ByteBlocks, ByteByByteFormsMarkTheirBytes) {
  std::array<char, kBlockSize> block{};
  for (std::size_t value = 0; value < 256; ++value) {
    block.fill('A');
    block[value % kBlockSize] = static_cast<char>(value);
    const std::uint32_t bit = std::uint32_t{1} << (value % kBlockSize);
    const char c = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    EXPECT_EQ(portable::lowBytes(block.data()), value <= 0x1A ? bit : 0U);
    EXPECT_EQ(portable::spaces(block.data()), c == ' ' ? bit : 0U);
    EXPECT_EQ(portable::separators(block.data()), c == ' ' || c == '.' ? bit : 0U);
    EXPECT_EQ(portable::specialBytes(block.data()),
              c == '\n' || c == '\r' || c == '\t' || c == '\0' || c == '\x1A' ? bit : 0U);
    EXPECT_EQ(portable::tabs(block.data()), c == '\t' ? bit : 0U);
    for (const unsigned highest : {0x00U, 0x1AU, 0x3FU}) {  // all below the filler, 'A'
      EXPECT_EQ(portable::bytesUpTo(block.data(), static_cast<unsigned char>(highest)),
                value <= highest ? bit : 0U);
    }
  }
}

TEST(ByteBlocks, VectorTestsMatchTheByteByByteOnes) {
  std::mt19937 random(1234);
  static constexpr std::string_view kBytes = "abc .\xFF\x80\x7F\x0B\x0C\x19\x1A\x1B\n\r\t\0"sv;
  std::array<char, kBlockSize> block{};
  for (int sample = 0; sample < 5000; ++sample) {
    for (char& c : block) {
      c = sample % 2 == 0 ? kBytes[random() % kBytes.size()] : static_cast<char>(random() % 256);
    }
    SCOPED_TRACE(visible(std::string_view(block.data(), block.size())));
    ASSERT_EQ(lowBytes(block.data()), portable::lowBytes(block.data()));
    ASSERT_EQ(spaces(block.data()), portable::spaces(block.data()));
    ASSERT_EQ(separators(block.data()), portable::separators(block.data()));
    ASSERT_EQ(specialBytes(block.data()), portable::specialBytes(block.data()));
    ASSERT_EQ(tabs(block.data()), portable::tabs(block.data()));
    const auto highest = static_cast<unsigned char>(random() % 256);
    ASSERT_EQ(bytesUpTo(block.data(), highest), portable::bytesUpTo(block.data(), highest));
  }
  std::array<char, 4 * kBlockSize> chunk{};
  for (int sample = 0; sample < 1000; ++sample) {
    for (char& c : chunk) {
      c = kBytes[random() % kBytes.size()];
    }
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      if (static_cast<unsigned char>(chunk[i]) <= 0x1A) {
        expected |= std::uint64_t{1} << i;
      }
    }
    ASSERT_EQ(lowBytes64(chunk.data()), expected);
    if (processorRunsAvx2()) {
      ASSERT_EQ(Avx2Marks::low64(chunk.data()), expected);
    }
  }
}

}  // namespace
}  // namespace loctaly::textio
