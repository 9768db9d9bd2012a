#include "platform/posix_thread_system.hpp"

#include "platform/out_of_memory.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace loctaly::platform {

namespace {

// What a started thread owns; the handle is its address.
struct StartedThread {
  std::function<void()> body;
  pthread_t id{};
};

void* runBody(void* started) {
  // An exception leaving a thread ends the process; one of memory ends it through the run's
  // own end, so that what the run must undo is undone.
  try {
    static_cast<StartedThread*>(started)->body();
  } catch (const std::bad_alloc&) {
    endOutOfMemory();
  }
  return nullptr;
}

}  // namespace

Result PosixThreadSystem::startThread(std::function<void()> body) {
  auto started = std::make_unique<StartedThread>();
  started->body = std::move(body);
  // A thread inherits the mask of the thread that creates it: blocking everything around the
  // creation leaves no moment in which the new thread could take a signal.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const int error = pthread_create(&started->id, nullptr, runBody, started.get());
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error != 0) {
    return Result{0, error};
  }
  return Result{static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(started.release())), 0};
}

void PosixThreadSystem::joinThread(std::int64_t handle) {
  std::unique_ptr<StartedThread> started(
      reinterpret_cast<StartedThread*>(static_cast<std::intptr_t>(handle)));  // NOLINT
  pthread_join(started->id, nullptr);
}

}  // namespace loctaly::platform
