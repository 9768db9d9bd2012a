#pragma once

namespace loctaly::textio {

/// The error numbers that a "9" status carries after its '9', as bytes.
namespace error_number {
inline constexpr unsigned char kNameTooLong = 4;
inline constexpr unsigned char kNoSuchDrive = 5;
inline constexpr unsigned char kNoSpace = 7;
inline constexpr unsigned char kNoDirectory = 9;
inline constexpr unsigned char kTooManyFiles = 14;
inline constexpr unsigned char kAccessDenied = 21;
inline constexpr unsigned char kCloseFailed = 23;
/// Also the number of every failure without a meaning of its own.
inline constexpr unsigned char kDeviceFailure = 24;
inline constexpr unsigned char kWriteProtected = 30;
inline constexpr unsigned char kNotReady = 33;
inline constexpr unsigned char kInUse = 65;
}  // namespace error_number

/// Which operation failed, where the same errno means different things.
enum class FailedOperation { OpenInput, OpenOutput, Lock, Read, Write, Close };

/// The error number that a "9" status carries for a raw errno from `operation`: one of those
/// above but kNoSuchDrive; kDeviceFailure for every code without a meaning of its own.
[[nodiscard]] unsigned char errorNumberFor(int errnoValue, FailedOperation operation);

/// Whether a failed lock call's errno means that the file system keeps no locks, so that the
/// open goes on without one.
[[nodiscard]] bool locksUnsupported(int errnoValue);

}  // namespace loctaly::textio
