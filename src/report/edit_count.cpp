#include "report/edit_count.hpp"

// editCount is constexpr and lives in the header, so that tables of edited counts can be
// checked at compile time; this file keeps the header compiled on its own.
