#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The extensions a copy statement's name is tried with when none is asked for, in the order
/// tried: the usual names of copybooks first, then those of the programs and sources that
/// --ext selects by default.
inline constexpr std::array<std::string_view, 8> kDefaultCopyExtensions = {
    "cpy", "copy", "cbl", "cob", "cobol", "ccp", "pco", "sqb"};

/// The copybooks that products supply and application trees seldom hold, as patterns in the
/// manner of fnmatch (ASCII case ignored): CICS's DFH* (DFHAID, DFHBMSCA, DFHEIBLK, ...), MQ's
/// CMQ* (CMQV, CMQODV, CMQMDV, ...), the SQL communication and descriptor areas of DB2 and
/// Oracle's precompilers, and Language Environment's condition token.
inline constexpr std::array<std::string_view, 6> kSystemCopybooks = {
    "DFH*", "CMQ*", "SQLCA", "SQLDA", "ORACA", "CEEIGZCT"};

/// How copy statements are resolved to files.
struct CopyRules {
  /// The extensions, in ASCII lower case and without a '.', that a name is tried with after
  /// the name as written, in this order.
  std::vector<std::string> extensions{kDefaultCopyExtensions.begin(),
                                      kDefaultCopyExtensions.end()};
  /// Patterns naming further system copybooks, besides kSystemCopybooks.
  std::vector<std::string> systemCopybooks;
};

/// Whether `name` (a statement's name without its directories) is a system copybook by
/// kSystemCopybooks or one of `patterns`, ignoring ASCII case.
[[nodiscard]] bool isSystemCopybook(std::string_view name,
                                    const std::vector<std::string>& patterns);

}  // namespace loctaly::scan
