#pragma once

#include <string_view>

namespace loctaly::scan {

/// How an output ended.
struct OutputOutcome {
  enum class Kind {
    /// Everything was written (and a `-o` file is in place).
    Written,
    /// The reader went away (`| head`): the run should end quietly, as SIGPIPE ends other tools.
    BrokenPipe,
    /// A write, close or rename failed with `error` (the raw errno): the run failed.
    Failed,
  };
  Kind kind = Kind::Written;
  int error = 0;

  [[nodiscard]] static OutputOutcome written() { return {}; }
  [[nodiscard]] static OutputOutcome failedWith(int error) { return {Kind::Failed, error}; }
  [[nodiscard]] bool isWritten() const { return kind == Kind::Written; }
};

/// Where the output of a run goes, written from one thread.
class OutputSink {
 public:
  virtual ~OutputSink() = default;

  /// Adds `bytes` to the output. False once the output has failed, after which bytes are dropped:
  /// the run can stop early and ask `finish` why.
  virtual bool write(std::string_view bytes) = 0;
  /// Hands out everything written and ends the output; tells how it ended. Writes after it fail.
  virtual OutputOutcome finish() = 0;
};

}  // namespace loctaly::scan
