#pragma once

#include "textio/fixed_text.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace loctaly::testing {

/// One 80-character record of a source file; columns 7 to 72 are analysed.
using SourceLine = textio::Record;

inline constexpr std::size_t kWordLength = 32;
using Word = textio::FixedText<kWordLength>;

/// The first seven words of a valid line: word 1 (the word that begins in column 7) as its first
/// character, words 2 to 7 cut or space-filled to 32. An empty and a missing word are all spaces.
/// `whole` holds words 2 to 7 uncut, as views into the line that was split.
struct LineWords {
  char word1 = ' ';
  std::array<Word, 6> words;  // words[0] is word 2
  std::array<std::string_view, 6> whole{};

  [[nodiscard]] const Word& word(std::size_t position) const { return words[position - 2]; }
  [[nodiscard]] std::string_view wholeWord(std::size_t position) const {
    return whole[position - 2];
  }
};

/// Splits columns 7 to 72 of `line` at spaces and periods into its first seven words, one byte
/// at a time as the rules are written: the reference the line scan is tested against.
[[nodiscard]] LineWords splitWords(const SourceLine& line);

}  // namespace loctaly::testing
