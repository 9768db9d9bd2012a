#pragma once

#include "platform/output_system.hpp"
#include "scan/output/buffered_output.hpp"
#include "scan/output/run_output.hpp"

namespace loctaly::scan {

/// Standard output as the run's output. A reader that went away (EPIPE, with SIGPIPE ignored)
/// ends it as a broken pipe, which the run takes as a quiet end; any other failed write is a
/// failure of the run.
class StandardOutput final : public RunOutput {
 public:
  /// `lineBuffered` (for a terminal) writes out at the end of every write that ends a line, so
  /// that rows show as they come.
  StandardOutput(platform::OutputSystem& system, bool lineBuffered);

  bool write(std::string_view bytes) override;
  OutputOutcome finish() override;

 private:
  BufferedOutput output_;
  bool lineBuffered_;
  bool finished_ = false;
};

}  // namespace loctaly::scan
