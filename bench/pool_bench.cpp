// The ordered pool's own cost per item, with Google Benchmark: how many items a second it can
// hand out, work and put back in order for each job count, with no work at all and with a few
// microseconds of work per item (about what opening, reading and closing a small file costs).
// Not a test; nothing here is checked.

#include "platform/posix_thread_system.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "scan/measure/ordered_pool.hpp"

namespace {

using loctaly::scan::OrderedPool;
using loctaly::scan::PoolFeed;
using loctaly::scan::PoolJob;
using loctaly::scan::PoolLimits;

constexpr std::uint64_t kItems = 100000;

// Busy for about `nanoseconds`, as reading a file keeps a worker busy.
std::uint64_t spin(std::int64_t nanoseconds, std::uint64_t seed) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanoseconds);
  std::uint64_t value = seed;
  while (nanoseconds > 0 && std::chrono::steady_clock::now() < until) {
    value = value * 6364136223846793005ULL + 1442695040888963407ULL;
  }
  return value;
}

void orderedPool(benchmark::State& state) {
  const auto jobs = static_cast<std::size_t>(state.range(0));
  const std::int64_t workNanoseconds = state.range(1);
  loctaly::platform::PosixThreadSystem threads;
  for (auto _ : state) {
    OrderedPool<std::uint64_t, std::uint64_t> pool(threads, PoolLimits{jobs, 16 * jobs, 1 << 20});
    std::uint64_t next = 0;
    PoolJob<std::uint64_t, std::uint64_t> job;
    job.produce = [](PoolFeed<std::uint64_t>& feed) {
      for (std::uint64_t id = 0; id < kItems; ++id) {
        if (!feed.put(id, 64)) {
          return;
        }
      }
    };
    job.work = [workNanoseconds](std::size_t, std::uint64_t& id) {
      spin(workNanoseconds, id);
      return id;
    };
    job.deliver = [&next](std::uint64_t& id) { return id == next++; };
    benchmark::DoNotOptimize(pool.run(job));
    if (next != kItems) {
      state.SkipWithError("results out of order");
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kItems));
}

BENCHMARK(orderedPool)
    ->ArgNames({"jobs", "work_ns"})
    ->ArgsProduct({{1, 2, 4, 8, 15}, {0, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
