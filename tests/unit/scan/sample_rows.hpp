#pragma once

#include "scan/row.hpp"
#include "scan/row_writer.hpp"
#include "scan/sink.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loctaly::scan {

/// The position of `verb` in kVerbNames.
inline std::size_t verbIndex(std::string_view verb) {
  return static_cast<std::size_t>(std::find(kVerbNames.begin(), kVerbNames.end(), verb) -
                                  kVerbNames.begin());
}

/// Three rows that between them need every kind of quoting: a plain program, a copybook whose
/// path holds a comma and which has no program name, and a program whose path holds a quote, a
/// pipe, a backslash, a newline and a byte that is not UTF-8, and whose name holds a non-ASCII
/// letter and a control byte.
inline std::vector<Row> sampleRows() {
  Row hello{RowKind::Program, "app/HELLO.cbl", "app", "HELLO",
            Figures{1, 1, 0, 120, 80, 30, 5, 42, 60, 10, 9600, {}},
            analysis::FoundFormat::Fixed, {}, {}};
  hello.figures.verbs[verbIndex("DISPLAY")] = 3;
  hello.figures.verbs[verbIndex("MOVE")] = 12;
  Row copybook{RowKind::Copybook, "app/cpy/CUST,REC.cpy", "app", "",
               Figures{1, 0, 1, 40, 35, 5, 1, 0, 0, 0, 3200, {}},
               analysis::FoundFormat::Fixed, {}, {}};
  copybook.figures.verbs[verbIndex("COPY")] = 1;
  Row odd{RowKind::Program, "lib/a\"b|c\\d\n\xFF.cbl", "lib", "CAF\xC3\x89-\x01",
          Figures{1, 2, 0, 7, 5, 2, 0, 3, 4, 1, 560, {}},
          analysis::FoundFormat::Fixed, {}, {}};
  odd.figures.verbs[verbIndex("STOP")] = 1;
  return {hello, copybook, odd};
}

inline Row totalsOf(const std::vector<Row>& rows) {
  Row totals{RowKind::Total, "", "", "", {}, analysis::FoundFormat::Fixed, {}, {}};
  for (const Row& row : rows) {
    totals.figures.add(row.figures);
  }
  return totals;
}

inline OutputOptions sampleOptions(Format format, bool verbs = false) {
  return OutputOptions{format, GroupBy::File, verbs, {"app", "lib"}, "loctaly-scan 1.0.1"};
}

/// The whole output of a run that gives `rows`, then the totals of `rows`, and `errors`.
inline std::string render(const OutputOptions& options, const std::vector<Row>& rows,
                          std::span<const ScanError> errors = {}) {
  StringSink sink;
  const auto writer = makeWriter(options, sink);
  writer->begin();
  for (const Row& row : rows) {
    writer->row(row);
  }
  writer->end(totalsOf(rows), errors);
  return sink.text();
}

}  // namespace loctaly::scan
