/*
 * Pins the number errorNumberFor gives for an errno value together with the operation that failed.
 * The operation matters as much as the code: ENOSPC gives 7 on a write or on opening output, 23 on
 * a close and 24 on a read. Codes without a number of their own, such as ELOOP, an unknown 99999
 * or 0, come out as 24.
 */
#include "textio/error_number.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::textio {
namespace {

using Op = FailedOperation;

struct Row {
  std::string_view name;
  int error;
  // Separates rows that share a code: EAGAIN is 65 under Lock but 24 under Read.
  Op operation;
  int expected;
};

TEST(ErrorNumberFor, MapsErrnoByOperation) {
  // The rows for one code under several operations belong together: EROFS is 30 on opening output
  // and 24 on a write, and a failed close is 23 in all three of its rows. EWOULDBLOCK and EAGAIN
  // are one value on Linux, so a mapping must not try to tell them apart.
  const std::vector<Row> rows = {
      {"missing directory part on output", ENOENT, Op::OpenOutput, 9},
      {"a file on the way is not a directory", ENOTDIR, Op::OpenOutput, 9},
      {"a file on the way of a source", ENOTDIR, Op::OpenInput, 9},
      {"name too long", ENAMETOOLONG, Op::OpenOutput, 4},
      {"name too long for a source", ENAMETOOLONG, Op::OpenInput, 4},
      {"permission denied", EACCES, Op::OpenOutput, 21},
      {"operation not permitted", EPERM, Op::OpenInput, 21},
      {"a directory", EISDIR, Op::OpenOutput, 21},
      {"process out of descriptors", EMFILE, Op::OpenInput, 14},
      {"system out of descriptors", ENFILE, Op::OpenOutput, 14},
      {"read-only file system", EROFS, Op::OpenOutput, 30},
      {"no space for a new entry", ENOSPC, Op::OpenOutput, 7},
      {"no space on write", ENOSPC, Op::Write, 7},
      {"quota on write", EDQUOT, Op::Write, 7},
      {"size limit on write", EFBIG, Op::Write, 7},
      {"lock held by another open", EWOULDBLOCK, Op::Lock, 65},
      {"lock held, EAGAIN spelling", EAGAIN, Op::Lock, 65},
      {"lease held at open", EWOULDBLOCK, Op::OpenInput, 65},
      {"executable in use", ETXTBSY, Op::OpenOutput, 65},
      {"lock fails otherwise", EBADF, Op::Lock, 24},
      {"no such device address", ENXIO, Op::OpenInput, 33},
      {"no such device", ENODEV, Op::OpenOutput, 33},
      {"close fails", EIO, Op::Close, 23},
      {"close interrupted", EINTR, Op::Close, 23},
      {"close meets a full disk", ENOSPC, Op::Close, 23},
      {"read I/O error", EIO, Op::Read, 24},
      {"read says no space", ENOSPC, Op::Read, 24},
      {"read would block", EAGAIN, Op::Read, 24},
      {"write I/O error", EIO, Op::Write, 24},
      {"write to a read-only file system", EROFS, Op::Write, 24},
      {"open I/O error", EIO, Op::OpenInput, 24},
      {"loop of links", ELOOP, Op::OpenOutput, 24},
      {"unknown code", 99999, Op::OpenOutput, 24},
      {"no error code at all", 0, Op::Write, 24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(static_cast<int>(errorNumberFor(row.error, row.operation)), row.expected);
  }
}

}  // namespace
}  // namespace loctaly::textio
