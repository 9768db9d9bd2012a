#include "analysis/recognise_line.hpp"

#include <string_view>

namespace loctaly::analysis {

namespace {

using namespace std::string_view_literals;

// A stored word holds no spaces of its own, so its text is everything before the padding, and
// a word cut to 32 characters is longer than every keyword.
bool equals(const Word& word, std::string_view keyword) {
  return word.trimmedRight() == keyword;
}

}  // namespace

void recogniseLine(const LineWords& words, FileCounters& counters, VerbTable& verbs) {
  if (equals(words.word(2), "PROCEDURE"sv) && equals(words.word(3), "DIVISION"sv)) {
    counters.inProcedureDivision = true;
    return;
  }
  if (equals(words.word(2), "PROGRAM-ID"sv)) {
    counters.programId = ProgramId(words.word(4).view().substr(0, ProgramId::size()));
    return;
  }
  if (!counters.inProcedureDivision) {
    return;
  }
  if (equals(words.word(3), "SECTION"sv)) {
    return;
  }
  if (VerbEntry* entry = verbs.findVerb(words.word(2).trimmedRight()); entry != nullptr) {
    entry->count.increment();
    counters.commandLines.increment();
  }
}

}  // namespace loctaly::analysis
