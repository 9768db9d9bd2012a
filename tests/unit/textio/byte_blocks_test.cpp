/*
 * Checks the byte classifiers, which return a mask with bit i set when byte i of a block belongs
 * to a class. The first test holds the portable forms to conditions spelled out for all 256 byte
 * values. The second then takes those portable forms as the reference for the vector ones, over
 * random blocks and 64-byte chunks. A wrong portable form can therefore mislead the second test,
 * so look at a failure in the first one before the others.
 */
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
    // The byte under test moves through the block with its value: '.' is 46, goes to position 14
    // and expects bit 0x4000.
    const std::uint32_t bit = std::uint32_t{1} << (value % kBlockSize);
    const char c = static_cast<char>(value);
    SCOPED_TRACE("byte " + std::to_string(value));
    EXPECT_EQ(portable::lowBytes(block.data()), value <= 0x1A ? bit : 0U);
    EXPECT_EQ(portable::spaces(block.data()), c == ' ' ? bit : 0U);
    EXPECT_EQ(portable::separators(block.data()), c == ' ' || c == '.' ? bit : 0U);
    EXPECT_EQ(portable::specialBytes(block.data()),
              c == '\n' || c == '\r' || c == '\t' || c == '\0' || c == '\x1A' ? bit : 0U);
    EXPECT_EQ(portable::tabs(block.data()), c == '\t' ? bit : 0U);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Tests `value`, not `c`: where char is signed, bytes from 0x80 up are negative in `c`.
    const bool word = value >= 0x80 || letter || (c >= '0' && c <= '9') ||
                      std::string_view("-_#@$").find(c) != std::string_view::npos;
    const CodeBytes marks = portable::codeBytes(block.data());
    // The filler 'A' is a word byte itself, so the other 15 bits are set too and only the tested
    // one is compared.
    EXPECT_EQ(marks.word & bit, word ? bit : 0U);
    // The length 6 keeps the final NUL in the set; without it the literal would end before it.
    EXPECT_EQ(marks.blank & bit,
              std::string_view(" ,;\t\r\0", 6).find(c) != std::string_view::npos ? bit : 0U);
    EXPECT_EQ(marks.period & bit, c == '.' ? bit : 0U);
    for (const unsigned highest : {0x00U, 0x1AU, 0x3FU}) {  // all below the filler, 'A'
      EXPECT_EQ(portable::bytesUpTo(block.data(), static_cast<unsigned char>(highest)),
                value <= highest ? bit : 0U);
    }
  }
}

TEST(ByteBlocks, VectorTestsMatchTheByteByByteOnes) {
  std::mt19937 random(1234);
  // Holds both neighbours of the limits 0x1A and 0x7F/0x80; the sv suffix keeps the NUL at the
  // end.
  static constexpr std::string_view kBytes = "abc .\xFF\x80\x7F\x0B\x0C\x19\x1A\x1B\n\r\t\0"sv;
  std::array<char, kBlockSize> block{};
  for (int sample = 0; sample < 5000; ++sample) {
    for (char& c : block) {
      // Even samples crowd the block with bytes near the limits, odd ones draw from all 256
      // values.
      c = sample % 2 == 0 ? kBytes[random() % kBytes.size()] : static_cast<char>(random() % 256);
    }
    SCOPED_TRACE(visible(std::string_view(block.data(), block.size())));
    ASSERT_EQ(lowBytes(block.data()), portable::lowBytes(block.data()));
    ASSERT_EQ(spaces(block.data()), portable::spaces(block.data()));
    ASSERT_EQ(separators(block.data()), portable::separators(block.data()));
    ASSERT_EQ(specialBytes(block.data()), portable::specialBytes(block.data()));
    ASSERT_EQ(tabs(block.data()), portable::tabs(block.data()));
    const CodeBytes vector = codeBytes(block.data());
    const CodeBytes bytes = portable::codeBytes(block.data());
    ASSERT_EQ(vector.word, bytes.word);
    ASSERT_EQ(vector.blank, bytes.blank);
    ASSERT_EQ(vector.period, bytes.period);
    // Limits above 0x7F come up too, where a signed comparison would order the bytes wrongly.
    const auto highest = static_cast<unsigned char>(random() % 256);
    ASSERT_EQ(bytesUpTo(block.data(), highest), portable::bytesUpTo(block.data(), highest));
  }
  std::array<char, 4 * kBlockSize> chunk{};
  for (int sample = 0; sample < 1000; ++sample) {
    for (char& c : chunk) {
      c = sample % 2 == 0 ? kBytes[random() % kBytes.size()] : static_cast<char>(random() % 256);
    }
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      if (static_cast<unsigned char>(chunk[i]) <= 0x1A) {
        // The one is 64 bits wide because i runs to 63.
        expected |= std::uint64_t{1} << i;
      }
    }
    ASSERT_EQ(lowBytes64(chunk.data()), expected);
    // The AVX2 forms are called directly, so only where the processor has the instructions.
    if (processorRunsAvx2()) {
      ASSERT_EQ(Avx2Marks::low64(chunk.data()), expected);
    }
    // The code classes, whole and by the AVX2 forms of 16, 32 and 64 bytes.
    std::array<std::uint64_t, 3> whole{};
    for (std::size_t block = 0; block < 4; ++block) {
      const CodeBytes marks = portable::codeBytes(chunk.data() + block * kBlockSize);
      // Widened before the shift, since the fourth block's marks move up by 48 bits.
      whole[0] |= std::uint64_t{marks.word} << (block * kBlockSize);
      whole[1] |= std::uint64_t{marks.blank} << (block * kBlockSize);
      whole[2] |= std::uint64_t{marks.period} << (block * kBlockSize);
    }
    std::array<std::uint64_t, 3> marks{};
    codeBytes64(chunk.data(), marks[0], marks[1], marks[2]);
    ASSERT_EQ(marks, whole);
    if (processorRunsAvx2()) {
      Avx2Marks::code64(chunk.data(), marks[0], marks[1], marks[2]);
      ASSERT_EQ(marks, whole);
      // Starts at byte 32, so its marks equal the upper half of the whole masks.
      const CodeBytes half = Avx2Marks::code32(chunk.data() + 2 * kBlockSize);
      ASSERT_EQ(half.word, whole[0] >> 32U);
      ASSERT_EQ(half.period, whole[2] >> 32U);
      // The second block alone, bytes 16 to 31: shift its marks down by 16 and cut off those of
      // the later blocks.
      const CodeBytes block = Avx2Marks::code16(chunk.data() + kBlockSize);
      ASSERT_EQ(block.blank, (whole[1] >> 16U) & 0xFFFFU);
      ASSERT_EQ(block.word, (whole[0] >> 16U) & 0xFFFFU);
    }
  }
}

}  // namespace
}  // namespace loctaly::textio
