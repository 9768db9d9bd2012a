/*
 * Sends a run's output to descriptor 1 through a buffer and turns the buffer's last error into an
 * outcome. `finish` flushes only the first time; calling it again reports the outcome anew.
 */
#include "scan/output/standard_output.hpp"

#include <cerrno>

namespace loctaly::scan {

namespace {

constexpr int kStandardOutput = 1;

}  // namespace

StandardOutput::StandardOutput(platform::OutputSystem& system, bool lineBuffered)
    : output_(system), lineBuffered_(lineBuffered) {
  output_.setDescriptor(kStandardOutput);
}

bool StandardOutput::write(std::string_view bytes) {
  if (finished_ || !output_.write(bytes)) {
    return false;
  }
  // Bytes that end in the middle of a line stay buffered until a later write completes it.
  if (lineBuffered_ && bytes.ends_with('\n')) {
    return output_.flush();
  }
  return true;
}

OutputOutcome StandardOutput::finish() {
  if (!finished_) {
    output_.flush();
    finished_ = true;
  }
  const int error = output_.error();
  if (error == 0) {
    return OutputOutcome::written();
  }
  if (error == EPIPE) {
    return OutputOutcome{OutputOutcome::Kind::BrokenPipe, error};
  }
  return OutputOutcome::failedWith(error);
}

}  // namespace loctaly::scan
