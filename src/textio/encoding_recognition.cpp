#include "textio/encoding_recognition.hpp"

#include "textio/byte_blocks.hpp"  // the SSE2 intrinsics where the build has them

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace loctaly::textio {

namespace {

constexpr unsigned char kEbcdicSpace = 0x40;
constexpr unsigned char kEbcdicNewLine = 0x15;
constexpr unsigned char kEbcdicLineFeed = 0x25;
// A record end must come at least once in this many bytes, on average.
constexpr std::size_t kLongestAverageRecord = 256;

constexpr std::array<bool, 256> kEbcdicText = [] {
  std::array<bool, 256> text{};
  const auto span = [&text](unsigned first, unsigned last) {
    for (unsigned byte = first; byte <= last; ++byte) {
      text[byte] = true;
    }
  };
  span(0x81, 0x89);
  span(0x91, 0x99);
  span(0xA2, 0xA9);
  span(0xC1, 0xC9);
  span(0xD1, 0xD9);
  span(0xE2, 0xE9);
  span(0xF0, 0xF9);
  // space . < ( + & * ) ; - / , % _ > ? : ' = "
  for (const unsigned byte :
       {0x40U, 0x4BU, 0x4CU, 0x4DU, 0x4EU, 0x50U, 0x5CU, 0x5DU, 0x5EU, 0x60U,
        0x61U, 0x6BU, 0x6CU, 0x6DU, 0x6EU, 0x6FU, 0x7AU, 0x7DU, 0x7EU, 0x7FU}) {
    text[byte] = true;
  }
  for (const unsigned byte : {0x15U, 0x25U, 0x0DU}) {
    text[byte] = true;
  }
  return text;
}();

constexpr std::array<bool, 256> kControl = [] {
  std::array<bool, 256> control{};
  for (unsigned byte = 0; byte < 0x20; ++byte) {
    control[byte] = byte <= 0x08 || (byte >= 0x0E && byte != 0x1A);
  }
  return control;
}();

/// The bytes 0x40, and the bytes below 0x20, of `opening`.
struct OpeningCounts {
  std::size_t ebcdicSpaces = 0;
  std::size_t belowSpace = 0;
};

OpeningCounts countOpening(std::string_view opening) {
  OpeningCounts counts;
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, each lane counting its own bytes, summed every 255 blocks, before
  // a lane could overflow: a byte at a time costs ten times as much, as much as the rest of the
  // measurement of a small file.
  constexpr std::size_t kBlock = 16;
  constexpr std::size_t kBlocksPerSum = 255;
  const __m128i ebcdicSpace = _mm_set1_epi8(0x40);
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  const __m128i zero = _mm_setzero_si128();
  const auto sum = [&zero](__m128i lanes) {
    const __m128i halves = _mm_sad_epu8(lanes, zero);
    return static_cast<std::size_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
  };
  while (at + kBlock <= opening.size()) {
    __m128i spaces = zero;
    __m128i controls = zero;
    for (std::size_t n = 0; n < kBlocksPerSum && at + kBlock <= opening.size(); ++n, at += kBlock) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(opening.data() + at));
      // A comparison's match is -1 in its lane.
      spaces = _mm_sub_epi8(spaces, _mm_cmpeq_epi8(bytes, ebcdicSpace));
      controls = _mm_sub_epi8(controls, _mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes));
    }
    counts.ebcdicSpaces += sum(spaces);
    counts.belowSpace += sum(controls);
  }
#endif
  for (const char c : opening.substr(at)) {
    const auto byte = static_cast<unsigned char>(c);
    counts.ebcdicSpaces += byte == 0x40 ? 1U : 0U;
    counts.belowSpace += byte < 0x20 ? 1U : 0U;
  }
  return counts;
}

}  // namespace

bool opensPlainlyAscii(std::string_view opening) {
  const std::string_view sample = opening.substr(0, kEncodingSampleBytes);
  const OpeningCounts counts = countOpening(sample);
  return counts.ebcdicSpaces * 10 < sample.size() && counts.belowSpace * 16 <= sample.size();
}

RecognisedEncoding recogniseEncoding(std::string_view opening) {
  const std::string_view sample = opening.substr(0, kEncodingSampleBytes);
  std::size_t ebcdicText = 0;
  std::size_t spaces = 0;
  std::size_t newLines = 0;
  std::size_t lineFeeds = 0;
  std::size_t control = 0;
  for (const char c : sample) {
    const auto byte = static_cast<unsigned char>(c);
    ebcdicText += kEbcdicText[byte] ? 1U : 0U;
    control += kControl[byte] ? 1U : 0U;
    spaces += byte == kEbcdicSpace ? 1U : 0U;
    newLines += byte == kEbcdicNewLine ? 1U : 0U;
    lineFeeds += byte == kEbcdicLineFeed ? 1U : 0U;
  }
  const std::size_t size = sample.size();
  RecognisedEncoding found;
  if (size > 0 && ebcdicText * 10 >= size * 9 && spaces * 10 >= size) {
    found.encoding = SourceEncoding::Ebcdic;
    const auto often = [size](std::size_t ends) {
      return ends > 0 && ends * kLongestAverageRecord >= size;
    };
    if (often(newLines) && newLines >= lineFeeds) {
      found.records = RecordForm::NewLine;
    } else if (often(lineFeeds)) {
      found.records = RecordForm::LineFeed;
    }
    return found;
  }
  if (control * 16 > size) {
    found.encoding = SourceEncoding::Binary;
  }
  return found;
}

RecognisedEncoding recogniseEncoding(ReadBuffer& in) {
  static_cast<void>(in.ensure(kEncodingSampleBytes));  // a shorter file shows less
  return recogniseEncoding(std::string_view(in.next(), in.available()));
}

}  // namespace loctaly::textio
