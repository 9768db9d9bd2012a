#pragma once

#include "scan/cli/output_forms.hpp"
#include "scan/measure/row.hpp"
#include "scan/rows/row_writer.hpp"
#include "scan/text/sink.hpp"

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

/// Three rows that between them need every kind of quoting: a plain fixed-format program that
/// names two copybooks, one of them with a library and with a space and a ';' in its names; a
/// free-format copybook whose path holds a comma and which has no program name; and a
/// mixed-format program, a duplicate, whose path and first file's path hold a quote, a pipe, a
/// backslash, a newline and a byte that is not UTF-8, whose name holds a non-ASCII letter and
/// a control byte, and which names a copybook by such bytes.
inline std::vector<Row> sampleRows() {
  Row hello{RowKind::Program,
            "app/HELLO.cbl",
            "app",
            "HELLO",
            Figures{1, 1, 0, 120, 80, 30, 5, 42, 60, 10, 9600, {}},
            analysis::FoundFormat::Fixed,
            {{"REC", "", 12}, {"CUST;REC", "LIB A", 30}},
            {},
            "ascii",
            false};
  hello.figures.verbs[verbIndex("DISPLAY")] = 3;
  hello.figures.verbs[verbIndex("MOVE")] = 12;
  hello.figures.fixedFiles = 1;
  Row copybook{RowKind::Copybook,
               "app/cpy/CUST,REC.cpy",
               "app",
               "",
               Figures{1, 0, 1, 40, 35, 5, 1, 0, 0, 0, 3200, {}},
               analysis::FoundFormat::Free,
               {},
               {},
               "ascii",
               false};
  copybook.figures.verbs[verbIndex("COPY")] = 1;
  copybook.figures.freeFiles = 1;
  Row odd{RowKind::Program,
          "lib/a\"b|c\\d\n\xFF.cbl",
          "lib",
          "CAF\xC3\x89-\x01",
          Figures{1, 2, 0, 7, 5, 2, 0, 3, 4, 1, 560, {}},
          analysis::FoundFormat::Mixed,
          {{"N\xFF\x01", "", 3}},
          "lib/first|\xFE\n.cbl",
          "IBM1140",
          false};
  odd.figures.verbs[verbIndex("STOP")] = 1;
  odd.figures.mixedFiles = 1;
  odd.figures.duplicates = 1;
  return {hello, copybook, odd};
}

inline Row totalsOf(const std::vector<Row>& rows) {
  Row totals{RowKind::Total, "", "", "", {}, analysis::FoundFormat::Fixed, {}, {}, {}, false};
  for (const Row& row : rows) {
    totals.figures.add(row.figures);
  }
  return totals;
}

/// The options of a form's writers, and the form.
struct FormOptions : OutputOptions {
  Format format = Format::Table;
};

inline FormOptions sampleOptions(Format format, bool verbs = false, bool copies = false) {
  return FormOptions{
      OutputOptions{GroupBy::File, verbs, {"app", "lib"}, "loctaly-scan 1.0.1", copies}, format};
}

/// The writer of a measurement that the table of forms makes for `options`.
inline MeasurementWriter makeWriter(const FormOptions& options, Sink& sink) {
  return outputFormOf(options.format).measurementWriter(options, sink);
}

/// The whole output of a run that gives `rows`, then the totals of `rows`, and `errors`.
inline std::string render(const FormOptions& options, const std::vector<Row>& rows,
                          std::span<const ScanError> errors = {}) {
  StringSink sink;
  const MeasurementWriter made = makeWriter(options, sink);
  FileRowWriter& writer = *made.output().files;
  writer.begin();
  for (const Row& row : rows) {
    writer.row(row);
  }
  writer.end(totalsOf(rows), errors);
  return sink.text();
}

/// Three copybook rows: a found one chosen among others (one of whose paths holds a ';' and a
/// backslash), an unused one whose name and path hold a comma, and a missing one named with a
/// library whose name holds a byte that is not UTF-8, a pipe, a newline and a control byte.
inline std::vector<CopybookRow> sampleCopybookRows() {
  CopybookRow found{CopybookStatus::Found,
                    "REC",
                    "",
                    "app/cpy/REC.cpy",
                    {"lib/REC.cpy", "x;y\\z/REC"},
                    CopybookFigures{1, 1, 0, 0, 1, 3, 2, 40, 35, 5, 1, 0, 3200},
                    {"app/P.cbl", "a;b\\c.cbl"},
                    ""};
  CopybookRow unused{
      CopybookStatus::Unused, "OLD,ONE", "",
      "app/cpy/OLD,ONE.cpy",  {},        CopybookFigures{1, 0, 0, 1, 0, 1, 0, 4, 3, 1, 0, 0, 100},
      {},
      ""};
  CopybookRow missing{CopybookStatus::Missing,
                      "GONE\xFF|\n",
                      "LIB\x01",
                      "",
                      {},
                      CopybookFigures{1, 0, 1, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0},
                      {"app/P.cbl", "app/Q.cbl"},
                      ""};
  return {found, unused, missing};
}

/// The whole output of a run grouped by copybook that gives `rows`, their totals and `errors`;
/// for a form that shows copybook rows only beside the file rows (the page), a run of no file
/// rows that gives `rows` as its copybooks.
inline std::string renderCopybooks(FormOptions options, const std::vector<CopybookRow>& rows,
                                   std::span<const ScanError> errors = {}) {
  options.by = GroupBy::Copybook;
  StringSink sink;
  const MeasurementWriter made = makeWriter(options, sink);
  CopybookRow totals;
  totals.status = CopybookStatus::Total;
  if (made.output().copybooks == nullptr) {
    FileRowWriter& files = *made.output().files;
    files.begin();
    for (const CopybookRow& row : rows) {
      made.output().copybookRows->copybook(row);
    }
    files.end(totalsOf({}), errors);
    return sink.text();
  }
  CopybookRowWriter& writer = *made.output().copybooks;
  writer.begin();
  for (const CopybookRow& row : rows) {
    writer.copybook(row);
    totals.figures.add(row.figures);
  }
  writer.end(totals, errors);
  return sink.text();
}

}  // namespace loctaly::scan
