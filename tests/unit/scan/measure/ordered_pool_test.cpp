#include "scan/measure/ordered_pool.hpp"

#include "platform/posix_thread_system.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace loctaly::scan {
namespace {

using namespace std::chrono_literals;

// A value whose payloads are counted while they exist, moved-from shells excluded, so that a
// test can see how many items and results the pool holds at once, and how many bytes.
class Tracked {
 public:
  explicit Tracked(std::uint64_t id, std::size_t bytes = 0) : id_(id), bytes_(bytes) { gain(); }
  Tracked(Tracked&& other) noexcept : id_(other.id_), bytes_(other.bytes_), owns_(other.owns_) {
    other.owns_ = false;
  }
  Tracked& operator=(Tracked&& other) noexcept {
    if (this != &other) {
      lose();
      id_ = other.id_;
      bytes_ = other.bytes_;
      owns_ = std::exchange(other.owns_, false);
    }
    return *this;
  }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() { lose(); }

  [[nodiscard]] std::uint64_t id() const { return id_; }
  [[nodiscard]] std::size_t bytes() const { return bytes_; }

  static void resetCounts() {
    peakAlive.store(alive.load());
    peakBytes.store(bytesAlive.load());
  }

  static inline std::atomic<std::int64_t> alive{0};
  static inline std::atomic<std::int64_t> peakAlive{0};
  static inline std::atomic<std::int64_t> bytesAlive{0};
  static inline std::atomic<std::int64_t> peakBytes{0};

 private:
  static void raise(std::atomic<std::int64_t>& peak, std::int64_t value) {
    std::int64_t seen = peak.load();
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {
    }
  }
  void gain() {
    raise(peakAlive, ++alive);
    raise(peakBytes, bytesAlive += static_cast<std::int64_t>(bytes_));
  }
  void lose() {
    if (owns_) {
      --alive;
      bytesAlive -= static_cast<std::int64_t>(bytes_);
      owns_ = false;
    }
  }

  std::uint64_t id_;
  std::size_t bytes_;
  bool owns_ = true;
};

// Ends the test binary when a run takes far longer than it can: a deadlock would otherwise hang
// the whole suite without saying where.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
            std::fprintf(stderr, "a pool run did not end: deadlock\n");
            std::abort();
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// Real threads, with starts refused by number (0 = the first start) and every start and join
// counted.
class CountingThreads final : public platform::ThreadSystem {
 public:
  explicit CountingThreads(std::set<int> refused = {}) : refused_(std::move(refused)) {}

  platform::Result startThread(std::function<void()> body) override {
    if (refused_.count(calls_++) != 0) {
      return platform::Result{0, EAGAIN};
    }
    ++started;
    return real_.startThread(std::move(body));
  }
  void joinThread(std::int64_t handle) override {
    ++joined;
    real_.joinThread(handle);
  }

  int started = 0;
  int joined = 0;

 private:
  platform::PosixThreadSystem real_;
  std::set<int> refused_;
  int calls_ = 0;
};

// Spinning hides most sleeps and wake-ups; with none, every wait sleeps and every wake-up is
// needed. Each behaviour is tested both ways.
constexpr std::array<int, 2> kSpinSettings = {0, 2000};

void sleepMicroseconds(std::uint32_t microseconds) {
  if (microseconds > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  }
}

// Items 0..count-1 whose work waits `delays[i]` microseconds; each result carries its item's id.
struct DelayedJob {
  DelayedJob(std::size_t count, std::vector<std::uint32_t> workDelays, std::size_t itemBytes = 1)
      : delays(std::move(workDelays)) {
    job.produce = [this, count, itemBytes](PoolFeed<Tracked>& feed) {
      for (std::uint64_t id = 0; id < count; ++id) {
        sleepMicroseconds(producerDelay);
        if (!feed.put(Tracked(id, itemBytes), itemBytes)) {
          return;
        }
      }
    };
    job.work = [this](std::size_t worker, Tracked& item) {
      workers.fetch_or(std::uint64_t{1} << std::min<std::size_t>(worker, 63));
      sleepMicroseconds(delays.empty() ? 0 : delays[item.id() % delays.size()]);
      return Tracked(item.id(), item.bytes());
    };
    job.deliver = [this](Tracked& result) {
      delivered.push_back(result.id());
      sleepMicroseconds(consumerDelay);
      return stopAfter == 0 || delivered.size() < stopAfter;
    };
  }

  std::vector<std::uint32_t> delays;
  std::uint32_t producerDelay = 0;
  std::uint32_t consumerDelay = 0;
  std::size_t stopAfter = 0;
  std::vector<std::uint64_t> delivered;
  std::atomic<std::uint64_t> workers{0};
  PoolJob<Tracked, Tracked> job;
};

std::vector<std::uint64_t> firstIds(std::size_t count) {
  std::vector<std::uint64_t> ids(count);
  for (std::size_t i = 0; i < count; ++i) {
    ids[i] = i;
  }
  return ids;
}

std::vector<std::uint32_t> randomDelays(std::mt19937& random, std::size_t count) {
  // Mostly short, now and then long enough to overtake many later items.
  std::uniform_int_distribution<std::uint32_t> percent(0, 99);
  std::uniform_int_distribution<std::uint32_t> shortDelay(0, 80);
  std::uniform_int_distribution<std::uint32_t> longDelay(500, 3000);
  std::vector<std::uint32_t> delays(count);
  for (auto& delay : delays) {
    delay = percent(random) < 5 ? longDelay(random) : shortDelay(random);
  }
  return delays;
}

TEST(OrderedPoolRun, DeliversInItemOrderForEveryJobCount) {
  const Watchdog watchdog(120s);
  std::mt19937 random(20240611);
  constexpr std::size_t kItems = 400;
  const std::vector<std::uint32_t> delays = randomDelays(random, kItems);
  for (const int spin : kSpinSettings) {
    for (const std::size_t jobs : std::array<std::size_t, 4>{1, 2, 4, 15}) {
      SCOPED_TRACE(::testing::Message() << "jobs " << jobs << ", spin " << spin);
      platform::PosixThreadSystem threads;
      OrderedPool<Tracked, Tracked> pool(threads, PoolLimits{jobs, 16, 1 << 20, spin});
      DelayedJob run(kItems, delays);
      EXPECT_EQ(pool.run(run.job), PoolEnd::Finished);
      EXPECT_EQ(run.delivered, firstIds(kItems));
      // Every worker index given is below the job count.
      EXPECT_EQ(run.workers.load() >> jobs, 0U);
      EXPECT_EQ(Tracked::alive.load(), 0);
    }
  }
}

TEST(OrderedPoolRun, EmptyRunAndOversizedItemsFinish) {
  const Watchdog watchdog(60s);
  platform::PosixThreadSystem threads;
  {
    OrderedPool<Tracked, Tracked> pool(threads, PoolLimits{4, 8, 1000});
    DelayedJob run(0, {});
    EXPECT_EQ(pool.run(run.job), PoolEnd::Finished);
    EXPECT_TRUE(run.delivered.empty());
  }
  {
    // Each item is larger than the whole byte bound: one at a time, but never stuck.
    OrderedPool<Tracked, Tracked> pool(threads, PoolLimits{4, 8, 100});
    DelayedJob run(20, {10}, 1000);
    Tracked::resetCounts();
    EXPECT_EQ(pool.run(run.job), PoolEnd::Finished);
    EXPECT_EQ(run.delivered, firstIds(20));
    // The one in flight (its item and result for a moment), the producer's next, the one being
    // delivered.
    EXPECT_LE(Tracked::peakBytes.load(), 4 * 1000);
  }
}

TEST(OrderedPoolRun, SlowProducerKeepsOrderAndFinishes) {
  const Watchdog watchdog(60s);
  std::mt19937 random(7);
  for (const int spin : kSpinSettings) {
    for (const std::size_t jobs : std::array<std::size_t, 2>{1, 4}) {
      SCOPED_TRACE(::testing::Message() << "jobs " << jobs << ", spin " << spin);
      platform::PosixThreadSystem threads;
      OrderedPool<Tracked, Tracked> pool(threads, PoolLimits{jobs, 8, 1 << 20, spin});
      DelayedJob run(60, randomDelays(random, 60));
      run.producerDelay = 1000;
      EXPECT_EQ(pool.run(run.job), PoolEnd::Finished);
      EXPECT_EQ(run.delivered, firstIds(60));
    }
  }
}

// A slow first item holds back every result after it: the window fills up to its bound and the
// producer waits, however many items are left.
struct BoundCase {
  const char* name;
  std::size_t jobs;
  std::size_t windowEntries;
  std::size_t windowBytes;
  std::size_t itemBytes;
  std::int64_t inFlightBound;  // what the limits allow in flight
};

template <typename Row, std::size_t N>
std::vector<std::pair<Row, int>> casesTimesSpins(const std::array<Row, N>& rows) {
  std::vector<std::pair<Row, int>> all;
  for (const Row& row : rows) {
    for (const int spin : kSpinSettings) {
      all.emplace_back(row, spin);
    }
  }
  return all;
}

TEST(OrderedPoolRun, SlowItemNeverGrowsTheWindowPastItsBounds) {
  const Watchdog watchdog(60s);
  constexpr std::array<BoundCase, 4> kCases = {{
      {"entries bound, 4 jobs", 4, 8, 1 << 20, 10, 8},
      {"entries bound, 15 jobs", 15, 20, 1 << 20, 10, 20},
      {"bytes bound tighter than entries", 4, 64, 300, 100, 3},
      {"bytes bound with one job", 1, 64, 300, 100, 1},
  }};
  for (const auto& [row, spin] : casesTimesSpins(kCases)) {
    SCOPED_TRACE(::testing::Message() << row.name << ", spin " << spin);
    platform::PosixThreadSystem threads;
    OrderedPool<Tracked, Tracked> pool(
        threads, PoolLimits{row.jobs, row.windowEntries, row.windowBytes, spin});
    std::vector<std::uint32_t> delays(500, 0);
    delays[0] = 100000;  // 100 ms for the first item, none for the others
    DelayedJob run(500, delays, row.itemBytes);
    Tracked::resetCounts();
    EXPECT_EQ(pool.run(run.job), PoolEnd::Finished);
    EXPECT_EQ(run.delivered, firstIds(500));
    // In flight, plus the producer's next item, the result being delivered, and an item and its
    // result both alive for a moment in each worker.
    const auto jobs = static_cast<std::int64_t>(row.jobs);
    const std::int64_t bound = row.inFlightBound + 2 + jobs;
    EXPECT_LE(Tracked::peakAlive.load(), bound);
    EXPECT_LE(Tracked::peakBytes.load(), bound * static_cast<std::int64_t>(row.itemBytes));
    if (row.jobs > 1) {
      // The window did fill while the first item was slow, so the bound was what held.
      EXPECT_GE(Tracked::peakAlive.load(), row.inFlightBound);
    }
    EXPECT_EQ(Tracked::alive.load(), 0);
  }
}

TEST(OrderedPoolRun, StopsPromptlyWhereverTheStopComes) {
  const Watchdog watchdog(240s);
  std::mt19937 random(99);
  std::uniform_int_distribution<std::size_t> jobChoice(0, 3);
  std::uniform_int_distribution<std::size_t> stopPoint(1, 120);
  std::uniform_int_distribution<std::uint32_t> smallDelay(0, 200);
  std::uniform_int_distribution<int> how(0, 3);
  constexpr std::array<std::size_t, 4> kJobs = {1, 2, 4, 15};
  for (int round = 0; round < 120; ++round) {
    const std::size_t jobs = kJobs[jobChoice(random)];
    const int stopHow = how(random);
    const int spin = kSpinSettings[static_cast<std::size_t>(round) % kSpinSettings.size()];
    SCOPED_TRACE(::testing::Message() << "round " << round << ", jobs " << jobs << ", how "
                                      << stopHow << ", spin " << spin);
    platform::PosixThreadSystem threads;
    OrderedPool<Tracked, Tracked> pool(threads,
                                       PoolLimits{jobs, 1 + stopPoint(random) % 16, 1 << 20, spin});
    DelayedJob run(100, randomDelays(random, 100));
    // Slow stages put the other threads in every kind of wait when the stop comes.
    run.producerDelay = (round % 3 == 0) ? smallDelay(random) : 0;
    run.consumerDelay = (round % 3 == 1) ? smallDelay(random) : 0;
    const std::size_t point = stopPoint(random);
    std::thread stopper;
    switch (stopHow) {
      case 0:  // the consumer refuses a result (output failed)
        run.stopAfter = point;
        break;
      case 1:  // another thread asks (a signal)
        stopper = std::thread([&pool, delay = point * 50] {
          sleepMicroseconds(static_cast<std::uint32_t>(delay));
          pool.requestStop();
        });
        break;
      case 2:  // a worker asks
        run.job.work = [&pool, &run, point](std::size_t, Tracked& item) {
          if (item.id() == point) {
            pool.requestStop();
          }
          sleepMicroseconds(run.delays[item.id()]);
          return Tracked(item.id());
        };
        break;
      default:  // the producer asks, then finds its feed closed
        run.job.produce = [&pool, point](PoolFeed<Tracked>& feed) {
          for (std::uint64_t id = 0; id < 100 && !feed.stopping(); ++id) {
            if (id == point) {
              pool.requestStop();
            }
            if (!feed.put(Tracked(id), 1)) {
              return;
            }
          }
        };
        break;
    }
    const PoolEnd end = pool.run(run.job);
    if (stopper.joinable()) {
      stopper.join();
    }
    // What was delivered is a prefix in order, and a refused result stops at once.
    EXPECT_EQ(run.delivered, firstIds(run.delivered.size()));
    if (stopHow == 0) {
      EXPECT_EQ(end, point <= 100 ? PoolEnd::Stopped : PoolEnd::Finished);
      EXPECT_EQ(run.delivered.size(), std::min<std::size_t>(point, 100));
    } else if (end == PoolEnd::Finished) {
      EXPECT_EQ(run.delivered.size(), 100U);
    }
    if (stopHow >= 2 && point < 100) {
      EXPECT_EQ(end, PoolEnd::Stopped);
    }
    EXPECT_EQ(Tracked::alive.load(), 0);
  }
}

TEST(OrderedPoolRun, StopBeforeTheRunProducesNothing) {
  for (const std::size_t jobs : std::array<std::size_t, 2>{1, 4}) {
    platform::PosixThreadSystem threads;
    OrderedPool<Tracked, Tracked> pool(threads, PoolLimits{jobs, 8, 1 << 20});
    DelayedJob run(10, {});
    pool.requestStop();
    EXPECT_EQ(pool.run(run.job), PoolEnd::Stopped);
    EXPECT_TRUE(run.delivered.empty());
  }
}

TEST(OrderedPoolRun, GoesOnWithTheThreadsThatStart) {
  const Watchdog watchdog(60s);
  struct Row {
    const char* name;
    std::set<int> refused;  // start numbers: the workers come first, then the producer
    int expectedStarts;
    std::size_t workersUsed;
  };
  const std::vector<Row> rows = {
      {"no thread at all: everything in the caller", {0, 1, 2, 3, 4}, 0, 1},
      {"workers but no producer: everything in the caller", {4}, 4, 1},
      {"the third worker refused: two workers and the producer", {2}, 3, 2},
  };
  std::mt19937 random(3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CountingThreads threads(row.refused);
    OrderedPool<Tracked, Tracked> pool(threads, PoolLimits{4, 8, 1 << 20, 0});
    DelayedJob run(80, randomDelays(random, 80));
    EXPECT_EQ(pool.run(run.job), PoolEnd::Finished);
    EXPECT_EQ(run.delivered, firstIds(80));
    EXPECT_EQ(threads.started, row.expectedStarts);
    EXPECT_EQ(threads.joined, threads.started);
    EXPECT_EQ(run.workers.load() >> row.workersUsed, 0U);
  }
}

TEST(OrderedPoolRun, WorkersAndProducerRunWithSignalsBlocked) {
  platform::PosixThreadSystem threads;
  OrderedPool<Tracked, Tracked> pool(threads, PoolLimits{3, 8, 1 << 20});
  DelayedJob run(30, {50});
  std::atomic<int> unblocked{0};
  const auto countUnblocked = [&unblocked] {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1}) {
      if (sigismember(&mask, signal) != 1) {
        ++unblocked;
      }
    }
  };
  auto produce = run.job.produce;
  run.job.produce = [&](PoolFeed<Tracked>& feed) {
    countUnblocked();
    produce(feed);
  };
  run.job.work = [&](std::size_t, Tracked& item) {
    countUnblocked();
    return Tracked(item.id());
  };
  EXPECT_EQ(pool.run(run.job), PoolEnd::Finished);
  EXPECT_EQ(run.delivered, firstIds(30));
  EXPECT_EQ(unblocked.load(), 0);
}

}  // namespace
}  // namespace loctaly::scan
