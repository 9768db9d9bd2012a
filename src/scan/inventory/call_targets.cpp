/*
 * Sorts the names that programs call into resolved, system and missing. Measured programs are
 * registered with addProgram, and classify then checks a target against them, the built-in globs
 * and the caller's extra globs, in that order. Matching ignores ASCII case throughout. An answer
 * reflects the programs added so far, so all of them should be added before the first target is
 * classified.
 */
#include "scan/inventory/call_targets.hpp"

#include "scan/text/ascii.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace loctaly::scan {

namespace {

// An entry without a star must match the whole name, which is why MQCONN and MQCONNX are both
// listed.
constexpr auto kSystemPrograms = std::to_array<std::string_view>({
    // Language Environment, the COBOL runtime, the compiler runtimes' library routines
    "CEE*",
    "IGZ*",
    "ILBO*",
    "CBL_*",
    "C$*",
    "SYSTEM",
    // CICS, Db2, IMS, MQ
    "DFH*",
    "DSNTIAR",
    "DSNTIAC",
    "DSNHLI",
    "DSNALI",
    "DSNRLI",
    "DSNELI",
    "DSNCLI",
    "CBLTDLI",
    "AIBTDLI",
    "CEETDLI",
    "DFSLI000",
    "MQBACK",
    "MQBEGIN",
    "MQCLOSE",
    "MQCMIT",
    "MQCONN",
    "MQCONNX",
    "MQDISC",
    "MQGET",
    "MQINQ",
    "MQOPEN",
    "MQPUT",
    "MQPUT1",
    "MQSET",
    // z/OS UNIX callable services, sockets, utilities
    "BPX1*",
    "BPX4*",
    "EZASOKET",
    "EZACIC*",
    "IDCAMS",
    "IEBGENER",
    "IKJEFT01",
    "IRXEXEC",
    "IRXJCL",
});

}  // namespace

std::string_view targetStatusName(TargetStatus status) {
  switch (status) {
    case TargetStatus::Resolved:
      break;
    case TargetStatus::System:
      return "system";
    case TargetStatus::Missing:
      return "missing";
  }
  return "resolved";
}

std::span<const std::string_view> builtInSystemPrograms() {
  return kSystemPrograms;
}

// Only the latest star is ever retried. For "A*C" and "ABCC", the star first takes nothing, then
// grows past B and the first C until the last C ends both strings.
bool matchesProgramGlob(std::string_view glob, std::string_view name) {
  // The last '*' seen and the name's place when it was: a mismatch retries from one further.
  std::size_t g = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (g < glob.size() && glob[g] == '*') {
      star = g++;
      resume = n;
    } else if (g < glob.size() && (glob[g] == '?' || asciiUpper(glob[g]) == asciiUpper(name[n]))) {
      ++g;
      ++n;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  // Stars left over match nothing, so "CEE*" also accepts "CEE".
  while (g < glob.size() && glob[g] == '*') {
    ++g;
  }
  return g == glob.size();
}

CallTargets::CallTargets(std::vector<std::string> extraSystem)
    : extraSystem_(std::move(extraSystem)) {}

void CallTargets::addProgram(std::string_view name) {
  programs_.insert(toAsciiUpper(name));
}

TargetStatus CallTargets::classify(std::string_view target) const {
  // Tested first, because an extra glob of "*" would match an empty name and make it a system
  // program.
  if (target.empty()) {
    return TargetStatus::Missing;
  }
  // A measured program wins over the globs: if one is named SYSTEM, calls to it are resolved.
  if (programs_.contains(toAsciiUpper(target))) {
    return TargetStatus::Resolved;
  }
  for (const std::string_view glob : kSystemPrograms) {
    if (matchesProgramGlob(glob, target)) {
      return TargetStatus::System;
    }
  }
  for (const std::string& glob : extraSystem_) {
    if (matchesProgramGlob(glob, target)) {
      return TargetStatus::System;
    }
  }
  return TargetStatus::Missing;
}

}  // namespace loctaly::scan
