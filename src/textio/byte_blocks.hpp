#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#  include <emmintrin.h>
#  include <immintrin.h>
#endif

namespace loctaly::textio {

// The one place that knows instruction sets: every intrinsic and every test of the target's
// instruction set is in this file; code elsewhere calls the forms below and stays portable.

/// The bytes one block test looks at. Every test below reads all 16 bytes from `at`, so the
/// caller guarantees that they are readable memory, whatever part of them it means to use.
inline constexpr std::size_t kBlockSize = 16;

/// The largest byte value a record read treats on its own (LF, CR, TAB, NUL and 0x1A are all at
/// or below it), so that one unsigned comparison finds every candidate.
inline constexpr unsigned char kHighestSpecialByte = 0x1A;

/// The bytes a reader of COBOL code tells apart, each a mask with bit i for `at[i]`: `word`, the
/// bytes of words (ASCII letters and digits, '-', '_', '#', '@', '$', and every byte from 0x80);
/// `blank`, the bytes that only separate (space, ',', ';', TAB, CR, NUL); `period`, '.'.
struct CodeBytes {
  std::uint32_t word = 0;
  std::uint32_t blank = 0;
  std::uint32_t period = 0;
};

/// The same tests one byte at a time, for targets without SSE2 and as the reference the vector
/// forms are tested against. Bit i of a result stands for `at[i]`.
namespace portable {

template <typename Test>
std::uint32_t blockBits(const char* at, Test test) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    if (test(static_cast<unsigned char>(at[i]))) {
      bits |= std::uint32_t{1} << i;
    }
  }
  return bits;
}

/// Bytes at or below 0x1A.
inline std::uint32_t lowBytes(const char* at) {
  return blockBits(at, [](unsigned char c) { return c <= kHighestSpecialByte; });
}

/// Spaces (0x20).
inline std::uint32_t spaces(const char* at) {
  return blockBits(at, [](unsigned char c) { return c == ' '; });
}

/// Bytes at or below `highest`.
inline std::uint32_t bytesUpTo(const char* at, unsigned char highest) {
  return blockBits(at, [highest](unsigned char c) { return c <= highest; });
}

/// The two word separators, space and period.
inline std::uint32_t separators(const char* at) {
  return blockBits(at, [](unsigned char c) { return c == ' ' || c == '.'; });
}

/// The bytes a record read treats on its own: LF, CR, TAB, NUL and 0x1A.
inline std::uint32_t specialBytes(const char* at) {
  return blockBits(at, [](unsigned char c) {
    return c == '\n' || c == '\r' || c == '\t' || c == '\0' || c == 0x1A;
  });
}

/// Tabs.
inline std::uint32_t tabs(const char* at) {
  return blockBits(at, [](unsigned char c) { return c == '\t'; });
}

/// The first letters of two pairs, in any ASCII case: bit i is set when `at[i]` and `at[i + 1]`,
/// each with bit 5 set, are `a1` and `b1`, or `a2` and `b2`, each a lower-case letter (setting
/// bit 5 leaves only the letter and its upper case equal to it). Reads 17 bytes.
inline std::uint32_t letterPairs(const char* at, char a1, char b1, char a2, char b2) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const auto first = static_cast<char>(at[i] | 0x20);
    const auto second = static_cast<char>(at[i + 1] | 0x20);
    if ((first == a1 && second == b1) || (first == a2 && second == b2)) {
      bits |= std::uint32_t{1} << i;
    }
  }
  return bits;
}

inline CodeBytes codeBytes(const char* at) {
  CodeBytes marks;
  marks.word = blockBits(at, [](unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20U) >= 'a' && (c | 0x20U) <= 'z') ||
           c == '-' || c == '_' || c == '#' || c == '@' || c == '$';
  });
  marks.blank = blockBits(at, [](unsigned char c) {
    return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\0';
  });
  marks.period = blockBits(at, [](unsigned char c) { return c == '.'; });
  return marks;
}

}  // namespace portable

#if defined(__SSE2__)

namespace sse2 {

inline __m128i load(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

inline std::uint32_t bitsOf(__m128i hits) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
}

inline std::uint32_t lowBytes(const char* at) {
  const __m128i chunk = load(at);
  // min(x, 0x1A) == x exactly when x <= 0x1A, compared unsigned.
  const __m128i lowest = _mm_min_epu8(chunk, _mm_set1_epi8(static_cast<char>(kHighestSpecialByte)));
  return bitsOf(_mm_cmpeq_epi8(lowest, chunk));
}

inline std::uint32_t spaces(const char* at) {
  return bitsOf(_mm_cmpeq_epi8(load(at), _mm_set1_epi8(' ')));
}

inline std::uint32_t bytesUpTo(const char* at, unsigned char highest) {
  const __m128i chunk = load(at);
  const __m128i lowest = _mm_min_epu8(chunk, _mm_set1_epi8(static_cast<char>(highest)));
  return bitsOf(_mm_cmpeq_epi8(lowest, chunk));
}

inline std::uint32_t separators(const char* at) {
  const __m128i chunk = load(at);
  return bitsOf(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                             _mm_cmpeq_epi8(chunk, _mm_set1_epi8('.'))));
}

inline std::uint32_t specialBytes(const char* at) {
  const __m128i chunk = load(at);
  const __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')),
                                _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))),
                   _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')),
                                             _mm_cmpeq_epi8(chunk, _mm_setzero_si128())),
                                _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\x1A'))));
  return bitsOf(hits);
}

inline std::uint32_t tabs(const char* at) {
  return bitsOf(_mm_cmpeq_epi8(load(at), _mm_set1_epi8('\t')));
}

inline std::uint32_t letterPairs(const char* at, char a1, char b1, char a2, char b2) {
  const __m128i bit5 = _mm_set1_epi8(0x20);
  const __m128i first = _mm_or_si128(load(at), bit5);
  const __m128i second = _mm_or_si128(load(at + 1), bit5);
  const __m128i one = _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(a1)),
                                    _mm_cmpeq_epi8(second, _mm_set1_epi8(b1)));
  const __m128i two = _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(a2)),
                                    _mm_cmpeq_epi8(second, _mm_set1_epi8(b2)));
  return bitsOf(_mm_or_si128(one, two));
}

inline CodeBytes codeBytes(const char* at) {
  const __m128i chunk = load(at);
  const auto within = [](__m128i bytes, char lowest, char span) {
    // Unsigned: (x - lowest) <= span exactly when min(x - lowest, span) == x - lowest.
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(lowest));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
  };
  const auto is = [&chunk](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
  const __m128i letters = within(_mm_or_si128(chunk, _mm_set1_epi8(0x20)), 'a', 25);
  const __m128i word =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(letters, within(chunk, '0', 9)),
                                _mm_cmplt_epi8(chunk, _mm_setzero_si128())),
                   _mm_or_si128(_mm_or_si128(is('-'), is('_')),
                                _mm_or_si128(is('#'), _mm_or_si128(is('@'), is('$')))));
  const __m128i blank =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(is(' '), is(',')), _mm_or_si128(is(';'), is('\t'))),
                   _mm_or_si128(is('\r'), _mm_cmpeq_epi8(chunk, _mm_setzero_si128())));
  return CodeBytes{bitsOf(word), bitsOf(blank), bitsOf(is('.'))};
}

}  // namespace sse2

using sse2::bytesUpTo;
using sse2::codeBytes;
using sse2::letterPairs;
using sse2::lowBytes;
using sse2::separators;
using sse2::spaces;
using sse2::specialBytes;
using sse2::tabs;

#else

using portable::bytesUpTo;
using portable::codeBytes;
using portable::letterPairs;
using portable::lowBytes;
using portable::separators;
using portable::spaces;
using portable::specialBytes;
using portable::tabs;

#endif

/// `lowBytes` over four blocks: bit i stands for `at[i]`, i from 0 to 63.
inline std::uint64_t lowBytes64(const char* at) {
  return std::uint64_t{lowBytes(at)} | (std::uint64_t{lowBytes(at + kBlockSize)} << 16U) |
         (std::uint64_t{lowBytes(at + 2 * kBlockSize)} << 32U) |
         (std::uint64_t{lowBytes(at + 3 * kBlockSize)} << 48U);
}

/// `letterPairs` over four blocks: bit i stands for `at[i]`, i from 0 to 63. Reads 65 bytes.
inline std::uint64_t letterPairs64(const char* at, char a1, char b1, char a2, char b2) {
  std::uint64_t bits = 0;
  for (std::size_t block = 0; block < 4; ++block) {
    bits |= std::uint64_t{letterPairs(at + block * kBlockSize, a1, b1, a2, b2)}
            << (block * kBlockSize);
  }
  return bits;
}

/// `codeBytes` over four blocks: bit i stands for `at[i]`, i from 0 to 63. Reads 64 bytes.
inline void codeBytes64(const char* at, std::uint64_t& word, std::uint64_t& blank,
                        std::uint64_t& period) {
  word = blank = period = 0;
  for (std::size_t block = 0; block < 4; ++block) {
    const CodeBytes marks = codeBytes(at + block * kBlockSize);
    word |= std::uint64_t{marks.word} << (block * kBlockSize);
    blank |= std::uint64_t{marks.blank} << (block * kBlockSize);
    period |= std::uint64_t{marks.period} << (block * kBlockSize);
  }
}

/// `lowBytes64` and `letterPairs64` as the line search takes them, in the form every processor
/// of the build runs.
struct BaselineMarks {
  static std::uint64_t low64(const char* at) { return lowBytes64(at); }
  static std::uint64_t pairs64(const char* at, char a1, char b1, char a2, char b2) {
    return letterPairs64(at, a1, b1, a2, b2);
  }
  static void code64(const char* at, std::uint64_t& word, std::uint64_t& blank,
                     std::uint64_t& period) {
    codeBytes64(at, word, blank, period);
  }
};

#if defined(__SSE2__)
/// The same marks from two 32-byte AVX2 tests. Only code compiled for AVX2 may call it,
/// and only once `__builtin_cpu_supports("avx2")` said yes.
struct Avx2Marks {
  [[gnu::target("avx2")]] static inline std::uint32_t low32(const char* at) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i lowest =
        _mm256_min_epu8(chunk, _mm256_set1_epi8(static_cast<char>(kHighestSpecialByte)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lowest, chunk)));
  }
  [[gnu::target("avx2")]] static inline std::uint64_t low64(const char* at) {
    return std::uint64_t{low32(at)} | (std::uint64_t{low32(at + 2 * kBlockSize)} << 32U);
  }
  [[gnu::target("avx2")]] static inline std::uint32_t pairs32(const char* at, char a1, char b1,
                                                              char a2, char b2) {
    const __m256i bit5 = _mm256_set1_epi8(0x20);
    const __m256i first =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), bit5);
    const __m256i second =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), bit5);
    const __m256i one = _mm256_and_si256(_mm256_cmpeq_epi8(first, _mm256_set1_epi8(a1)),
                                         _mm256_cmpeq_epi8(second, _mm256_set1_epi8(b1)));
    const __m256i two = _mm256_and_si256(_mm256_cmpeq_epi8(first, _mm256_set1_epi8(a2)),
                                         _mm256_cmpeq_epi8(second, _mm256_set1_epi8(b2)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(one, two)));
  }
  [[gnu::target("avx2")]] static inline std::uint64_t pairs64(const char* at, char a1, char b1,
                                                              char a2, char b2) {
    return std::uint64_t{pairs32(at, a1, b1, a2, b2)} |
           (std::uint64_t{pairs32(at + 2 * kBlockSize, a1, b1, a2, b2)} << 32U);
  }
  // The nibble tables of `code32` and `code16`: a byte's class is what the table of its low
  // four bits and the table of its high four bits have in common. Word groups, one bit each, by
  // high nibble: 2 "#$-", 3 digits, 4 and 8 to F all, 5 "P" to "Z" and "_", 6 "a" to "o", 7 "p"
  // to "z". Blank groups: the controls NUL, TAB and CR; space and ","; ";".
  [[gnu::target("avx2")]] static inline __m128i wordLow() {
    return _mm_setr_epi8(0x2E, 0x3E, 0x3E, 0x3F, 0x3F, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x3C, 0x14,
                         0x14, 0x15, 0x14, 0x1C);
  }
  [[gnu::target("avx2")]] static inline __m128i wordHigh() {
    return _mm_setr_epi8(0, 0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x04, 0x04, 0x04, 0x04, 0x04,
                         0x04, 0x04, 0x04);
  }
  [[gnu::target("avx2")]] static inline __m128i blankLow() {
    return _mm_setr_epi8(0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0x04, 0x02, 0x01, 0, 0);
  }
  [[gnu::target("avx2")]] static inline __m128i blankHigh() {
    return _mm_setr_epi8(0x01, 0, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  /// `codeBytes` over 32 bytes.
  [[gnu::target("avx2")]] static inline CodeBytes code32(const char* at) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i low = _mm256_and_si256(chunk, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(chunk, 4), nibble);
    const __m256i words =
        _mm256_and_si256(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(wordLow()), low),
                         _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(wordHigh()), high));
    const __m256i blanks =
        _mm256_and_si256(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(blankLow()), low),
                         _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(blankHigh()), high));
    CodeBytes marks;
    marks.word = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(words, zero)));
    marks.blank =
        ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(blanks, zero)));
    marks.period = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('.'))));
    return marks;
  }
  /// `codeBytes` over 16 bytes, by the same tables.
  [[gnu::target("avx2")]] static inline CodeBytes code16(const char* at) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i low = _mm_and_si128(chunk, nibble);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(chunk, 4), nibble);
    const __m128i words =
        _mm_and_si128(_mm_shuffle_epi8(wordLow(), low), _mm_shuffle_epi8(wordHigh(), high));
    const __m128i blanks =
        _mm_and_si128(_mm_shuffle_epi8(blankLow(), low), _mm_shuffle_epi8(blankHigh(), high));
    CodeBytes marks;
    marks.word =
        ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(words, zero))) & 0xFFFFU;
    marks.blank =
        ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(blanks, zero))) & 0xFFFFU;
    marks.period =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('.'))));
    return marks;
  }
  [[gnu::target("avx2")]] static inline void code64(const char* at, std::uint64_t& word,
                                                    std::uint64_t& blank, std::uint64_t& period) {
    const CodeBytes first = code32(at);
    const CodeBytes second = code32(at + 2 * kBlockSize);
    word = std::uint64_t{first.word} | (std::uint64_t{second.word} << 32U);
    blank = std::uint64_t{first.blank} | (std::uint64_t{second.blank} << 32U);
    period = std::uint64_t{first.period} | (std::uint64_t{second.period} << 32U);
  }
};

/// Whether this processor runs the AVX2 forms: AVX2 with the bit instructions of the same
/// processors (BMI, BMI2), whose shifts and bit counts take no flags.
inline bool processorRunsAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
         __builtin_cpu_supports("bmi2") != 0;
}

/// Put before a function that runs the AVX2 forms: it is compiled for AVX2, BMI and BMI2, with
/// everything it calls inlined into it, so that only code reached once `processorRunsAvx2` said
/// yes uses those instructions.
#  define LOCTALY_COMPILED_FOR_AVX2 [[gnu::flatten, gnu::target("avx2,bmi,bmi2")]]

#else

/// No AVX2 form in this build: the name stands for the baseline, which is never chosen for it.
using Avx2Marks = BaselineMarks;

inline bool processorRunsAvx2() {
  return false;
}

#  define LOCTALY_COMPILED_FOR_AVX2 [[gnu::flatten]]

#endif

}  // namespace loctaly::textio
