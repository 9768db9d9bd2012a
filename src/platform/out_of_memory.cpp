/*
 * Ends the process when memory runs out, working from one shared set of atomics filled in
 * beforehand. The terminate handler looks at the exception in flight: a std::bad_alloc goes to the
 * orderly ending, anything else to abort. There the first thread runs the cleanup, writes the
 * message and exits, while later ones sleep until the process is gone.
 */
#include "platform/out_of_memory.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <new>

namespace loctaly::platform {

namespace {

struct Ending {
  std::atomic<OutOfMemoryCleanup> cleanup{nullptr};
  std::atomic<void*> context{nullptr};
  std::atomic<const char*> message{nullptr};
  std::atomic<std::size_t> messageLength{0};
  std::atomic<int> status{2};
  // Several threads may run out at once: one ends the process, the others wait for it.
  std::atomic_flag ending = ATOMIC_FLAG_INIT;
};

Ending& ending() {
  static Ending state;
  return state;
}

// A null pointer, from a terminate without an active exception, counts as some other failure.
bool isOutOfMemory(const std::exception_ptr& failure) {
  if (!failure) {
    return false;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void onTerminate() {
  if (isOutOfMemory(std::current_exception())) {
    endOutOfMemory();
  }
  std::abort();
}

}  // namespace

void installOutOfMemoryEnd(std::string_view message, int status) {
  Ending& state = ending();
  state.message.store(message.data());
  state.messageLength.store(message.size());
  state.status.store(status);
  std::set_terminate(onTerminate);
}

void setOutOfMemoryCleanup(OutOfMemoryCleanup cleanup, void* context) {
  Ending& state = ending();
  // Stored before the cleanup because endOutOfMemory loads them the other way round: whoever sees
  // this cleanup sees its context too.
  state.context.store(context);
  state.cleanup.store(cleanup);
}

void endOutOfMemory() {
  Ending& state = ending();
  if (state.ending.test_and_set()) {
    for (;;) {
      ::pause();
    }
  }
  if (const OutOfMemoryCleanup cleanup = state.cleanup.load(); cleanup != nullptr) {
    cleanup(state.context.load());
  }
  const char* message = state.message.load();
  std::size_t left = message != nullptr ? state.messageLength.load() : 0;
  while (left > 0) {
    const ssize_t wrote = ::write(2, message, left);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      break;
    }
    // After a short write, say 25 of 40 bytes, the remaining 15 go out next.
    message += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  ::_exit(state.status.load());
}

}  // namespace loctaly::platform
