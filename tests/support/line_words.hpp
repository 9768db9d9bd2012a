#pragma once

#include "analysis/source_columns.hpp"
#include "textio/fixed_text.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace loctaly::testing {

/// One 80-character record of a source file; columns 7 to 72 are analysed.
using SourceLine = textio::Record;

inline constexpr std::size_t kWordLength = 32;
using Word = textio::FixedText<kWordLength>;
using WholeWord = textio::FixedText<analysis::kAnalysedColumns>;

/// The first seven words of a valid line: word 1 (the word that begins in column 7) as its first
/// character, words 2 to 7 cut or space-filled to 32. An empty and a missing word are all spaces.
/// Words 2 to 7 are also kept whole, as far as column 72.
struct LineWords {
  char word1 = ' ';
  std::array<Word, 6> words;  // words[0] is word 2
  std::array<WholeWord, 6> whole;
  std::array<std::size_t, 6> wholeLengths{};
  /// Where words 2 to 7 end in the record (0-based): the separator after each, or column 72's
  /// end; a missing word ends there too.
  std::array<std::size_t, 6> ends{};

  [[nodiscard]] const Word& word(std::size_t position) const { return words[position - 2]; }
  [[nodiscard]] std::size_t end(std::size_t position) const { return ends[position - 2]; }
  [[nodiscard]] std::string_view wholeWord(std::size_t position) const {
    return whole[position - 2].view().substr(0, wholeLengths[position - 2]);
  }
};

/// Splits columns 7 to 72 of `line` at spaces and periods into its first seven words, one byte
/// at a time as the rules are written: the reference the line scan is tested against.
[[nodiscard]] LineWords splitWords(const SourceLine& line);

}  // namespace loctaly::testing
