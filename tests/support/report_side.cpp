/*
 * Opens a test's report on the fake system and reads back the console's and the report's bytes,
 * flushing or closing first.
 */
#include "support/report_side.hpp"

#include <gtest/gtest.h>

namespace loctaly::testing {

void ReportSide::openReportNamed(std::string_view name) {
  report.name = std::string(name);
  EXPECT_TRUE(textio::openOutput(report).isSuccess()) << name;
}

std::string ReportSide::consoleBytes() {
  console.flush();
  return system.standardOutput();
}

std::string ReportSide::reportBytes() {
  const std::string name = report.name;
  // A report already closed is left alone, so a second call rereads the same content.
  if (report.mode != textio::FileMode::Closed) {
    static_cast<void>(textio::closeFile(report));
  }
  return system.content(name);
}

}  // namespace loctaly::testing
