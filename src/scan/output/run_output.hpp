#pragma once

#include "scan/text/sink.hpp"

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
class RunOutput {
 public:
  virtual ~RunOutput() = default;

  /// Adds `bytes` to the output. False once the output has failed, after which bytes are dropped:
  /// the run can stop early and ask `finish` why.
  virtual bool write(std::string_view bytes) = 0;
  /// Hands out everything written and ends the output; tells how it ended. Writes after it fail.
  virtual OutputOutcome finish() = 0;
};

/// The writers' sink in front of a run's output, remembering that the output failed so that
/// the run can stop early.
class RunOutputSink final : public Sink {
 public:
  explicit RunOutputSink(RunOutput& output) : output_(output) {}
  void write(std::string_view bytes) override {
    if (!output_.write(bytes)) {
      failed_ = true;
    }
  }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  RunOutput& output_;
  bool failed_ = false;
};

}  // namespace loctaly::scan
