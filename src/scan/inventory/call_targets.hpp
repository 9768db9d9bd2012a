#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace loctaly::scan {

/// What a call's target is to the tree being measured.
enum class TargetStatus {
  Resolved,  // a unit of the tree has that name, or that ENTRY
  System,    // a runtime or utility program the tree is not expected to hold
  Missing,   // neither: the tree lacks it
};

/// The name of `status` as rows write it: resolved, system, missing.
[[nodiscard]] std::string_view targetStatusName(TargetStatus status);

/// The built-in patterns of system program names, as globs (`*` any run, `?` one character),
/// matched ignoring ASCII case: Language Environment (CEE*), the COBOL runtime (IGZ*, and the
/// older ILBO*), the compiler runtimes' library routines (CBL_*, C$*, SYSTEM), the CICS, Db2, IMS
/// and MQ interfaces and utilities (DFH*, DSNTIAR, DSNTIAC, DSNHLI, DSNALI, DSNRLI, DSNELI,
/// DSNCLI, CBLTDLI, AIBTDLI, CEETDLI, DFSLI000, MQ*'s calls), z/OS UNIX callable services
/// (BPX1*, BPX4*), the sockets interface (EZASOKET, EZACIC*) and the utilities programs call
/// (IDCAMS, IEBGENER, IKJEFT01, IRXEXEC, IRXJCL).
[[nodiscard]] std::span<const std::string_view> builtInSystemPrograms();

/// Whether `name` matches `glob` (`*` any run of bytes, `?` one byte, every other byte itself),
/// ASCII letters in either case matching alike.
[[nodiscard]] bool matchesProgramGlob(std::string_view glob, std::string_view name);

/// Classifies call targets against the units and entries of a tree, case-insensitively.
class CallTargets {
 public:
  /// `extraSystem`: globs that name system programs besides the built-in ones.
  explicit CallTargets(std::vector<std::string> extraSystem = {});

  /// A unit or ENTRY name of the tree.
  void addProgram(std::string_view name);
  /// Resolved when a unit or entry of the tree has the name, else System when a built-in or
  /// extra glob matches it, else Missing (an empty name too).
  [[nodiscard]] TargetStatus classify(std::string_view target) const;

 private:
  std::unordered_set<std::string> programs_;  // in upper case
  std::vector<std::string> extraSystem_;
};

}  // namespace loctaly::scan
