#pragma once

#include "textio/read_buffer.hpp"

#include <cstddef>
#include <string_view>

namespace loctaly::analysis {

/// How much of a file's opening the automatic layout looks at: its first lines, as far as they
/// begin within its first bytes.
inline constexpr std::size_t kOpeningLines = 200;
inline constexpr std::size_t kOpeningBytes = textio::kLookAheadBytes;

/// Whether a file whose first bytes are `opening` (kOpeningBytes of them, or the whole file) is
/// free-format by its own lines; 16 bytes behind `opening` must be readable. The lines looked
/// at are the first kOpeningLines, split as records are (a NUL takes the byte after it, 0x1A
/// ends the data), up to and with the first that sets a layout by a directive, read in either
/// layout. A line is free evidence when it reaches column 7 with no control byte up to 0x1A
/// (TAB, CR, NUL) before column 8, holds a byte other than a space in columns 1 to 6, and holds
/// in column 7 a byte that no fixed-format indicator is: a space, *, /, -, D, d, $, or the first
/// > of ">>". The file is free when such lines are at least one, and at least one in 20 of the
/// lines that reach column 7 so. A line whose column 7 fixed format allows never counts for
/// free, whatever columns 1 to 6 hold, so that a file of such lines is never taken for free.
[[nodiscard]] bool opensFree(std::string_view opening);

}  // namespace loctaly::analysis
