/*
 * Maps the raw errno of a failed file operation to the byte a "9" status carries. The operation is
 * chosen first, then the errno within it, with the would-block and no-space tests shared between
 * operations. No state is kept and errno itself is never read.
 */
#include "textio/error_number.hpp"

#include <cerrno>

namespace loctaly::textio {

namespace {

using namespace error_number;

bool isWouldBlock(int error) {
  // POSIX lets these two be equal; as case labels in one switch they would then clash.
  return error == EWOULDBLOCK || error == EAGAIN;
}

bool isNoSpace(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

unsigned char openErrorNumber(int error) {
  // An open with O_NONBLOCK of a file under another program's lease fails with EWOULDBLOCK, and
  // an executable being run cannot be opened for writing: both are files in use.
  if (isWouldBlock(error) || error == ETXTBSY) {
    return kInUse;
  }
  if (isNoSpace(error)) {
    return kNoSpace;
  }
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kNoDirectory;
    case ENAMETOOLONG:
      return kNameTooLong;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
      return kNotReady;
    default:
      return kDeviceFailure;
  }
}

}  // namespace

unsigned char errorNumberFor(int errnoValue, FailedOperation operation) {
  switch (operation) {
    case FailedOperation::OpenInput:
    case FailedOperation::OpenOutput:
      return openErrorNumber(errnoValue);
    case FailedOperation::Lock:
      // EACCES gives 24 here, but 21 for an open.
      return isWouldBlock(errnoValue) ? kInUse : kDeviceFailure;
    case FailedOperation::Read:
      return kDeviceFailure;
    case FailedOperation::Write:
      return isNoSpace(errnoValue) ? kNoSpace : kDeviceFailure;
    case FailedOperation::Close:
      return kCloseFailed;
  }
  // Reached only by a value outside the enumerators.
  return kDeviceFailure;
}

// EWOULDBLOCK gives false: a lock held elsewhere still means locks work.
bool locksUnsupported(int errnoValue) {
  return errnoValue == ENOLCK || errnoValue == EOPNOTSUPP || errnoValue == ENOTSUP ||
         errnoValue == EINVAL;
}

}  // namespace loctaly::textio
