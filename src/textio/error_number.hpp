#pragma once

namespace loctaly::textio {

/// Which operation failed, where the same errno means different things.
enum class FailedOperation { OpenInput, OpenOutput, Lock, Read, Write, Close };

/// The error number that a "9" status carries for a raw errno from `operation`: 4, 5, 7, 9, 14,
/// 21, 23, 24, 30, 33 or 65; 24 for every code without a meaning of its own.
[[nodiscard]] unsigned char errorNumberFor(int errnoValue, FailedOperation operation);

/// Whether a failed lock call's errno means that the file system keeps no locks, so that the
/// open goes on without one.
[[nodiscard]] bool locksUnsupported(int errnoValue);

}  // namespace loctaly::textio
