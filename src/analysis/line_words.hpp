#pragma once

#include "analysis/file_counters.hpp"
#include "textio/fixed_text.hpp"

#include <array>
#include <cstddef>

namespace loctaly::analysis {

inline constexpr std::size_t kWordLength = 32;
using Word = textio::FixedText<kWordLength>;

/// The first seven words of a valid line: word 1 (the word that begins in column 7) as its first
/// character, words 2 to 7 cut or space-filled to 32. An empty and a missing word are all spaces.
struct LineWords {
  char word1 = ' ';
  std::array<Word, 6> words;  // words[0] is word 2

  [[nodiscard]] const Word& word(std::size_t position) const { return words[position - 2]; }
};

/// Splits columns 7 to 72 of `line` at spaces and periods into its first seven words.
[[nodiscard]] LineWords splitWords(const SourceLine& line);

}  // namespace loctaly::analysis
