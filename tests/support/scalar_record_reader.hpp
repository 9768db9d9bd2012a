#pragma once

#include "textio/file_status.hpp"
#include "textio/fixed_text.hpp"
#include "textio/text_record_file.hpp"

namespace loctaly::testing {

/// The same record as `textio::readRecord`, taken one byte at a time by the record rules as
/// written, through nothing but the file's read buffer. Slow; the reference the fast reader is
/// tested against.
[[nodiscard]] textio::FileStatus readRecordScalar(textio::TextRecordFile& file,
                                                  textio::Record& record);

/// The same as `textio::readLineRecord`: readRecordScalar's record, and once it is full, the
/// rest of the line dropped byte by byte.
[[nodiscard]] textio::FileStatus readLineRecordScalar(textio::TextRecordFile& file,
                                                      textio::Record& record);

}  // namespace loctaly::testing
