#pragma once

#include "scan/compare/comparison.hpp"
#include "scan/measure/row.hpp"
#include "scan/text/sink.hpp"

#include <string_view>

namespace loctaly::scan {

// Every form writes one line (or one row object) per call to the sink, in the comparison's row
// order, then the totals. A change is after - before with its sign ("+12", "-3", "0"); in JSON
// a number, negative where the figure fell.

/// The table for a terminal: a header line, a line per row, a totals line (status `total`), then
/// `files: 40 -> 45 (+5): 7 added, 2 removed, 12 changed, 24 unchanged`. Each line: the status,
/// left-aligned in 9 columns, then for each of kComparedColumns the figure before and after and
/// the change, each after a space, under the CSV's headers (`lines_before`), in the width of its
/// header and at least 9 columns (10 for a change); then the path, C-escaped; then, after two
/// spaces, `(bytes only)` for a changed file whose other figures and verbs are as they were;
/// then, after two spaces, the verbs that changed as `MOVE 10>12 GO 3>0`, in ASCII for any
/// terminal. A number wider than its column pushes the rest of its line right.
void writeComparisonTable(const Comparison& comparison, Sink& sink);

/// CSV as RFC 4180 reads it, LF line ends: `path,status,files_before,files_after,files_change`,
/// then `<figure>_before,<figure>_after,<figure>_change` for each of kComparedColumns, then
/// `verbs`, the verbs that changed as `MOVE:10:12;GO:3:0`. A file row has files 0 or 1 on each
/// side; the totals row has an empty path and status `total`. Paths as their bytes, or
/// spreadsheet-safe as `text` says (see CsvText); the changes are numbers, "-3" too, and never
/// get the quote.
void writeComparisonCsv(const Comparison& comparison, CsvText text, Sink& sink);

/// A Markdown pipe table with the CSV's columns, the verbs as the table writes them (`MOVE 10>12
/// GO 3>0`, the `>` as `&gt;`), the totals row last; text C-escaped with `|` as `\|`.
void writeComparisonMarkdown(const Comparison& comparison, Sink& sink);

/// One JSON document, valid UTF-8 (a path that is not has `path_base64` beside it):
///
///     {
///       "version": kJsonVersion,
///       "generator": "loctaly-scan X.Y.Z",
///       "by": "comparison",
///       "old": {"source": "old.json", "generator": "loctaly-scan 1.2.0", "version": 1,
///               "roots": ["app"], "errors": 0},
///       "new": {...},
///       "files": [
///         {"path": "x.cbl", "status": "changed",
///          "lines": {"before": 120, "after": 132, "change": 12}, ... "bytes": {...},
///          "verbs": {"MOVE": {"before": 10, "after": 12, "change": 2}}}
///       ],
///       "totals": {"files": {...}, "added": 7, "removed": 2, "changed": 12, "unchanged": 24,
///                  "lines": {...}, ..., "bytes": {...}, "verbs": {...}},
///       "errors": [{"path": "new/x.cbl", "reason": "Permission denied"}]
///     }
///
/// (each row object on one line). A side's `errors` counts the inputs its measurement could not
/// read; `errors` at the end lists those of the sides this run measured.
void writeComparisonJson(const Comparison& comparison, std::string_view generator, Sink& sink);


}  // namespace loctaly::scan
