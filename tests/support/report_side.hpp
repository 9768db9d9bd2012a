#pragma once

#include "report/file_results.hpp"
#include "report/totals.hpp"
#include "runtime/console.hpp"
#include "support/fake_system.hpp"
#include "textio/text_record_file.hpp"

#include <string>
#include <string_view>

namespace loctaly::testing {

/// The report's side of a run on the fake system: the console, the report file (not yet open),
/// the run's totals and the output that joins them, as the report and file-loop code take it.
struct ReportSide {
  explicit ReportSide(bool detail = false) : output{system, console, report, totals, detail} {}
  ReportSide(const ReportSide&) = delete;
  ReportSide& operator=(const ReportSide&) = delete;

  /// Opens `name` as the report, as the run would have; fails the test when it cannot.
  void openReportNamed(std::string_view name);
  /// Everything shown so far.
  [[nodiscard]] std::string consoleBytes();
  /// The report file's bytes, once it is closed.
  [[nodiscard]] std::string reportBytes();

  FakeSystem system;
  runtime::Console console{system};
  textio::TextRecordFile report{system};
  report::GrandTotals totals;
  report::ResultsOutput output;
};

}  // namespace loctaly::testing
