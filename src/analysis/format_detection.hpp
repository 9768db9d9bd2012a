#pragma once

#include "analysis/measure_file.hpp"
#include "textio/read_buffer.hpp"

#include <cstddef>
#include <string_view>

namespace loctaly::analysis {

/// How much of a file's opening the automatic layout looks at: its first lines, as far as they
/// begin within its first bytes.
inline constexpr std::size_t kOpeningLines = 200;
inline constexpr std::size_t kOpeningBytes = textio::kLookAheadBytes;

/// Whether a file whose first bytes are `opening` (kOpeningBytes of them, or the whole file) is
/// free-format by its own lines, as `rule` tells; 16 bytes behind `opening` must be readable.
///
/// The lines looked at are the first kOpeningLines, split as records are (a NUL takes the byte
/// after it, 0x1A ends the data), up to and with the first that sets a layout by a directive,
/// read in either layout. A line *reaches column 7* when it has seven bytes and no control byte
/// up to 0x1A (TAB, CR, NUL) among them. Of the lines that reach column 7, a line is *free
/// evidence* when it holds a byte other than a space in columns 1 to 6, and in column 7 a byte
/// that no fixed-format indicator is: a space, *, /, -, D, d, $, or the first > of ">>".
///
/// DetectionRule::Indicators: the file is free when free evidence lines are at least one, and
/// at least one in 20 of the lines that reach column 7. A line whose column 7 fixed format
/// allows never counts for free, whatever columns 1 to 6 hold, so that a file of such lines is
/// never taken for free.
///
/// DetectionRule::Areas weighs the sequence area and the length of the code as well. Of the
/// lines that reach column 7, a line is
/// - *numbered* when columns 1 to 6 are six digits; a numbered line is never free evidence;
/// - *running past column 72* when columns 1 to 7 are spaces and its text goes on past column
///   72: columns 72 and 73 both hold text, or a column past 80 does (text is any byte but a
///   space, a TAB and a CR; columns are counted in bytes, a TAB as one);
/// - *holding an identification area* when columns 1 to 7 are spaces, column 72 is a space,
///   column 73 holds text and no column past 80 does;
/// - a *fixed comment* when column 7 holds '/', or '*' with no '>' after it.
/// The file is free when fewer than half of the lines that reach column 7 are numbered, and
/// either free evidence lines are at least one and at least one in 20 of those lines, or more
/// lines run past column 72 than hold an identification area and none is a fixed comment. So a
/// file with sequence numbers is fixed whatever letters its column 7 holds, and a free file
/// indented as fixed code is free once its code crosses column 72, unless fixed comments show
/// it to be fixed code with text beyond its identification area, or the lines holding that
/// area show a line crossing column 72 to be fixed code that touches it.
[[nodiscard]] bool opensFree(std::string_view opening,
                             DetectionRule rule = DetectionRule::Indicators);

}  // namespace loctaly::analysis
