#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace loctaly::analysis {

inline constexpr std::size_t kVerbCount = 51;

/// The statement verbs in their fixed order, which is also the order of the detail lines and of
/// every table of verb counts. GOBACK must stay before GO and INITIATE before INITIALIZE.
inline constexpr std::array<std::string_view, kVerbCount> kVerbNames = {
    "ADD",      "ALTER",    "CALL",     "CANCEL",     "CHAIN",   "CLOSE",  "COMMIT",   "COMPUTE",
    "CONTINUE", "COPY",     "DELETE",   "DISABLE",    "DISPLAY", "DIVIDE", "ENABLE",   "ENTER",
    "ENTRY",    "EVALUATE", "EXAMINE",  "EXEC",       "EXECUTE", "EXIT",   "GENERATE", "GOBACK",
    "GO",       "IF",       "INITIATE", "INITIALIZE", "INSPECT", "MERGE",  "MOVE",     "MULTIPLY",
    "OPEN",     "PERFORM",  "READ",     "RECEIVE",    "RELEASE", "RETURN", "REWRITE",  "SEARCH",
    "SEND",     "SET",      "SORT",     "START",      "STOP",    "STRING", "SUBTRACT", "TERMINATE",
    "UNSTRING", "USE",      "WRITE",
};

}  // namespace loctaly::analysis
