#pragma once

#include "analysis/measure_file.hpp"
#include "support/line_words.hpp"
#include "textio/text_record_file.hpp"

namespace loctaly::testing {

/// Whether `line` is a comment line by the rule as written, column by column: '*' in column 7,
/// or nothing but spaces in columns 7 to 72; under CommentRule::Compiler also '/' in column 7,
/// or "*>" as the first text of columns 8 to 72.
[[nodiscard]] bool isCommentLineByTheRules(
    const SourceLine& line, analysis::CommentRule comments = analysis::CommentRule::Star);

/// The columns 7 to 72 of `line` are all spaces.
[[nodiscard]] bool isBlankLineByTheRules(const SourceLine& line);

/// Measures `source`, open for input, by `rules` as they are written: records (or, under
/// LineRule::Physical, lines) from the byte-by-byte reader, the comment test column by column,
/// then the words and the recogniser. The fixed layout throughout: the rules' format,
/// directives and detection are not read. Slow; the reference `measureFile` is tested against.
[[nodiscard]] analysis::Measurement measureByTheRules(textio::TextRecordFile& source,
                                                      const analysis::MeasureRules& rules = {});

}  // namespace loctaly::testing
