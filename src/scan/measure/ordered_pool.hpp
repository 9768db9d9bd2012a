#pragma once

#include "platform/cpu_relax.hpp"
#include "platform/thread_system.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace loctaly::scan {

/// How much a pool may hold. Every item is "in flight" from the moment the producer hands it over
/// until its result has been delivered: waiting for a worker, being worked on, or done and
/// waiting for the results before it. Both bounds apply to that whole window, so no queue inside
/// the pool can grow with the number of items.
struct PoolLimits {
  /// Worker threads. 1 runs the producer, the work and the delivery one after another in the
  /// calling thread, with no thread started.
  std::size_t jobs = 1;
  /// Items in flight at most (at least 1, at most 2^20).
  std::size_t windowEntries = 256;
  /// Estimated bytes in flight at most: the sum of the estimates given with the items, each of
  /// which should cover what its item holds until delivered, the item and then its result. An
  /// item is always admitted into an empty window, so one larger than the bound cannot stall
  /// the run.
  std::size_t windowBytes = std::size_t{4} << 20;
  /// How long a thread with nothing to do keeps looking before it sleeps, in rounds of a few
  /// tens of nanoseconds: while items flow, what it waits for comes far sooner than sleeping
  /// and being woken would take. 0 sleeps at once (tests use it to reach every wake-up).
  int spinRounds = 2000;
};

enum class PoolEnd {
  /// The producer returned and every item's result was delivered.
  Finished,
  /// A delivery returned false or `requestStop` was called before the end.
  Stopped,
};

/// Where the producer hands over its items, one thread at a time.
template <typename Item>
class PoolFeed {
 public:
  /// Hands `item` over as the next in order, waiting while the window has no room for `bytes`
  /// more. False when the run is stopping: the item is dropped and the producer should return.
  virtual bool put(Item item, std::size_t bytes) = 0;
  /// Whether the run is stopping, for a producer that does long work between two puts.
  [[nodiscard]] virtual bool stopping() const = 0;

 protected:
  PoolFeed() = default;
  ~PoolFeed() = default;
  PoolFeed(const PoolFeed&) = default;
  PoolFeed& operator=(const PoolFeed&) = default;
};

/// What the caller brings to a run.
template <typename Item, typename Result>
struct PoolJob {
  /// Puts every item into the feed, in the order of their results. Runs on a thread of its own
  /// (the calling thread when there is one job).
  std::function<void(PoolFeed<Item>& feed)> produce;
  /// Turns one item into its result; called on worker `worker` (0 to jobs - 1), so that each
  /// worker can keep state of its own (a read buffer) without sharing it.
  std::function<Result(std::size_t worker, Item& item)> work;
  /// Receives the results strictly in the order of their items, always on the calling thread;
  /// returning false stops the run.
  std::function<bool(Result& result)> deliver;
  /// When set, runs first on each worker thread the pool starts, before that worker takes an
  /// item, so that a worker can set up what belongs to its thread; a run without threads never
  /// calls it.
  std::function<void(std::size_t worker)> startWorker;
};

/// Runs a job on a pool of threads and delivers the results in order: a slow item holds back the
/// results after it (they wait in the window) but never lets the window grow past its limits,
/// which hold the producer back instead. Workers never wait for the consumer, so the oldest item
/// in flight is always queued or being worked on and the run cannot deadlock.
///
/// One pool serves one run. Every thread it starts begins with all signals blocked, and all of
/// them have been joined when `run` returns. When threads cannot be started, the run goes on
/// with the workers that did start, or with none, in the calling thread: the results are the same.
template <typename Item, typename Result>
class OrderedPool {
 public:
  OrderedPool(platform::ThreadSystem& threads, PoolLimits limits)
      : threads_(&threads), limits_(limits) {
    limits_.jobs = std::max<std::size_t>(limits_.jobs, 1);
    limits_.windowEntries = std::clamp<std::size_t>(limits_.windowEntries, 1, kMaxWindowEntries);
    if (limits_.jobs > 1) {
      slots_ = std::make_unique<Slot[]>(limits_.windowEntries);  // NOLINT(modernize-avoid-c-arrays)
    }
  }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;
  ~OrderedPool() = default;

  /// Runs `job` to its end or until it is stopped; returns which. Items and results not
  /// delivered are destroyed before it returns.
  PoolEnd run(PoolJob<Item, Result>& job) {
    if (!slots_) {
      return runInline(job);
    }
    std::vector<std::int64_t> started;
    for (std::size_t index = 0; index < limits_.jobs; ++index) {
      const platform::Result thread =
          threads_->startThread([this, &job, index] { workLoop(job, index); });
      if (!thread.ok()) {
        break;
      }
      started.push_back(thread.value);
    }
    if (started.empty()) {
      return runInline(job);
    }
    const platform::Result producer = threads_->startThread([this, &job] { produceLoop(job); });
    if (!producer.ok()) {
      // Nothing was put: an end at sequence 0 sends every worker home.
      end_.store(0);
      wakeEveryone();
      joinAll(started);
      return runInline(job);
    }
    started.push_back(producer.value);
    const PoolEnd end = consumeLoop(job);
    if (end == PoolEnd::Stopped) {
      requestStop();
    }
    joinAll(started);
    for (std::size_t index = 0; index < limits_.windowEntries; ++index) {
      slots_[index].item.reset();
      slots_[index].result.reset();
    }
    return end;
  }

  /// Makes the run stop promptly: the producer's next put fails, workers return after their
  /// current item, and no further result is delivered. Safe from any thread, at any time.
  void requestStop() {
    if (stop_.exchange(true)) {
      return;
    }
    wakeEveryone();
  }

  /// Whether a stop was requested, for work that can give up early.
  [[nodiscard]] bool stopping() const { return stop_.load(); }

 private:
  static constexpr std::size_t kMaxWindowEntries = std::size_t{1} << 20;
  static constexpr int kYieldEvery = 64;
  // The line size of the x86-64 and AArch64 processors this runs on; a constant rather than
  // std::hardware_destructive_interference_size, whose value GCC warns may change between builds.
  static constexpr std::size_t kCacheLine = 64;

  // A slot's stamp names, in its low 29 bits, the last sequence whose result was stored there
  // (compared whole: sequences are kept to 28 bits, far more than a window holds, with a low bit
  // that no fresh slot has). Bit 29 says the consumer sleeps on the stamp; the top 2 bits count
  // pokes, changes that mean nothing but make a sleeper look at the flags again.
  static constexpr std::uint32_t kStampMask = (std::uint32_t{1} << 29) - 1;
  static constexpr std::uint32_t kSleeper = std::uint32_t{1} << 29;
  static constexpr std::uint32_t kPoke = std::uint32_t{1} << 30;
  static std::uint32_t doneStamp(std::uint64_t sequence) {
    const auto low = static_cast<std::uint32_t>(sequence & ((std::uint64_t{1} << 28) - 1));
    return (low << 1) | 1U;
  }

  // Sequence s lives in slots_[s % windowEntries]: no two sequences in flight share one.
  struct alignas(kCacheLine) Slot {
    std::atomic<std::uint32_t> stamp{0};
    std::optional<Item> item;
    std::optional<Result> result;
    std::size_t bytes = 0;
  };

  class InlineFeed final : public PoolFeed<Item> {
   public:
    InlineFeed(OrderedPool& pool, PoolJob<Item, Result>& job) : pool_(&pool), job_(&job) {}
    bool put(Item item, std::size_t /*bytes*/) override {
      if (pool_->stopping()) {
        return false;
      }
      Result result = job_->work(0, item);
      if (!job_->deliver(result)) {
        pool_->stop_.store(true);
      }
      return !pool_->stopping();
    }
    [[nodiscard]] bool stopping() const override { return pool_->stopping(); }

   private:
    OrderedPool* pool_;
    PoolJob<Item, Result>* job_;
  };

  class ThreadedFeed final : public PoolFeed<Item> {
   public:
    explicit ThreadedFeed(OrderedPool& pool) : pool_(&pool) {}
    bool put(Item item, std::size_t bytes) override { return pool_->admit(std::move(item), bytes); }
    [[nodiscard]] bool stopping() const override { return pool_->stopping(); }

   private:
    OrderedPool* pool_;
  };

  PoolEnd runInline(PoolJob<Item, Result>& job) {
    InlineFeed feed(*this, job);
    if (!stopping()) {
      job.produce(feed);
    }
    return stopping() ? PoolEnd::Stopped : PoolEnd::Finished;
  }

  // One round of spinning. Now and then the processor is offered to another thread: with more
  // threads than processors, a spinner could otherwise keep out the very thread it waits for.
  static void pause(int round) {
    if (round % kYieldEvery == kYieldEvery - 1) {
      std::this_thread::yield();
    } else {
      platform::cpuRelax();
    }
  }

  // After a stop or the producer's end: every thread asleep wakes and looks at the flags again.
  void wakeEveryone() {
    if (slots_) {
      for (std::size_t index = 0; index < limits_.windowEntries; ++index) {
        if ((slots_[index].stamp.fetch_add(kPoke) & kSleeper) != 0) {
          slots_[index].stamp.notify_all();
        }
      }
    }
    itemSignal_.fetch_add(1);
    itemSignal_.notify_all();
    roomSignal_.fetch_add(1);
    roomSignal_.notify_all();
  }

  // The consumer's wait for the result of `sequence`: true once it is there, false when `giveUp()`
  // holds first. Whatever makes giveUp true is followed by a poke of every stamp.
  template <typename GiveUp>
  bool waitForResult(Slot& slot, std::uint64_t sequence, GiveUp giveUp) const {
    const std::uint32_t wanted = doneStamp(sequence);
    for (int round = 0;; ++round) {
      std::uint32_t seen = slot.stamp.load(std::memory_order_acquire);
      if ((seen & kStampMask) == wanted) {
        return true;
      }
      if (giveUp()) {
        return false;
      }
      if (round < limits_.spinRounds) {
        pause(round);
        continue;
      }
      // The bit tells the worker that stores the result to wake this thread; it is set only
      // if the stamp is still what was looked at, so no store can slip in between unnoticed.
      if ((seen & kSleeper) == 0 &&
          !slot.stamp.compare_exchange_weak(seen, seen | kSleeper, std::memory_order_acquire)) {
        continue;
      }
      slot.stamp.wait(seen | kSleeper, std::memory_order_acquire);
    }
  }

  // The next sequence for a worker to work on, or nothing when the run is stopping or every item
  // is taken. A worker with nothing to do spins for a while before it sleeps, and is counted as
  // spinning meanwhile, so that the producer wakes a sleeper only when no spinner will come.
  std::optional<std::uint64_t> claimItem() {
    bool spinning = false;
    const auto stopSpinning = [&] {
      if (spinning) {
        spinners_.fetch_sub(1);
        spinning = false;
      }
    };
    for (int round = 0;;) {
      std::uint64_t claimed = claim_.load(std::memory_order_relaxed);
      if (claimed < tail_.load(std::memory_order_acquire)) {
        stopSpinning();
        if (claim_.compare_exchange_weak(claimed, claimed + 1, std::memory_order_relaxed)) {
          return claimed;
        }
        continue;
      }
      if (stopping() || claimed >= end_.load()) {
        stopSpinning();
        return std::nullopt;
      }
      if (!spinning) {
        spinners_.fetch_add(1);
        spinning = true;
        round = 0;
      }
      if (round < limits_.spinRounds) {
        pause(round++);
        continue;
      }
      // Counted as asleep before the last look, and the producer looks at the count after
      // moving the tail (both sequentially consistent): one of the two sees the other.
      stopSpinning();
      sleepers_.fetch_add(1);
      const std::uint32_t signal = itemSignal_.load();
      claimed = claim_.load();
      if (claimed >= tail_.load() && !stopping() && claimed < end_.load()) {
        itemSignal_.wait(signal);
      }
      sleepers_.fetch_sub(1);
    }
  }

  // Whether the item of `bytes` that becomes `sequence` fits. The producer keeps its last look
  // at the consumer's counters, which only grow: room they show is there for sure, and the
  // counters are looked at again only when they show none.
  [[nodiscard]] bool hasRoom(std::uint64_t sequence, std::size_t bytes) {
    if (hasRoomAsSeen(sequence, bytes)) {
      return true;
    }
    seenHead_ = head_.load();
    seenReleasedBytes_ = releasedBytes_.load();
    return hasRoomAsSeen(sequence, bytes);
  }

  [[nodiscard]] bool hasRoomAsSeen(std::uint64_t sequence, std::size_t bytes) const {
    const std::uint64_t inFlight = sequence - seenHead_;
    if (inFlight == 0) {
      return true;
    }
    const std::uint64_t inBytes =
        admittedBytes_.load(std::memory_order_relaxed) - seenReleasedBytes_;
    return inFlight < limits_.windowEntries && bytes <= limits_.windowBytes &&
           inBytes <= limits_.windowBytes - bytes;
  }

  // Once the producer has had to sleep, it sleeps on until the window is half empty, and then
  // fills it in one burst instead of waking for every single delivery.
  [[nodiscard]] bool drainedForProducer() const {
    const std::uint64_t inFlight = tail_.load() - head_.load();
    const std::uint64_t inBytes = admittedBytes_.load() - releasedBytes_.load();
    return inFlight == 0 ||
           (inFlight <= limits_.windowEntries / 2 && inBytes <= limits_.windowBytes / 2);
  }

  bool admit(Item item, std::size_t bytes) {
    const std::uint64_t sequence = tail_.load(std::memory_order_relaxed);
    if (!waitForRoom(sequence, bytes)) {
      return false;
    }
    Slot& slot = slots_[sequence % limits_.windowEntries];
    slot.item.emplace(std::move(item));
    slot.bytes = bytes;
    admittedBytes_.store(admittedBytes_.load(std::memory_order_relaxed) + bytes);
    tail_.store(sequence + 1);
    // Waking costs system calls on both sides: only when items wait that no spinner will take.
    if (sleepers_.load() > 0 &&
        sequence + 1 - claim_.load() > static_cast<std::uint64_t>(spinners_.load())) {
      itemSignal_.fetch_add(1);
      itemSignal_.notify_one();
    }
    return true;
  }

  bool waitForRoom(std::uint64_t sequence, std::size_t bytes) {
    for (int round = 0;; ++round) {
      if (stopping()) {
        return false;
      }
      if (hasRoom(sequence, bytes)) {
        return true;
      }
      if (round >= limits_.spinRounds) {
        break;
      }
      pause(round);
    }
    // Announced before the last look, and the consumer looks at the announcement after moving
    // the head (both sequentially consistent): one of the two sees the other.
    bool room = false;
    for (;;) {
      producerWaiting_.store(true);
      const std::uint32_t signal = roomSignal_.load();
      if (stopping()) {
        break;
      }
      if (drainedForProducer() && hasRoom(sequence, bytes)) {
        room = true;
        break;
      }
      roomSignal_.wait(signal);
    }
    producerWaiting_.store(false);
    return room;
  }

  void produceLoop(PoolJob<Item, Result>& job) {
    ThreadedFeed feed(*this);
    if (!stopping()) {
      job.produce(feed);
    }
    end_.store(tail_.load());
    wakeEveryone();
  }

  void workLoop(PoolJob<Item, Result>& job, std::size_t worker) {
    if (job.startWorker) {
      job.startWorker(worker);
    }
    for (;;) {
      const std::optional<std::uint64_t> sequence = claimItem();
      if (!sequence) {
        return;
      }
      Slot& slot = slots_[*sequence % limits_.windowEntries];
      Result result = job.work(worker, *slot.item);
      slot.item.reset();
      slot.result.emplace(std::move(result));
      // An exchange rather than a store: it sees the sleeper bit, and any poke before it, so
      // the consumer that reads this stamp also sees the flag the poke announced.
      if ((slot.stamp.exchange(doneStamp(*sequence), std::memory_order_acq_rel) & kSleeper) != 0) {
        slot.stamp.notify_all();
      }
    }
  }

  PoolEnd consumeLoop(PoolJob<Item, Result>& job) {
    for (std::uint64_t sequence = 0;; ++sequence) {
      Slot& slot = slots_[sequence % limits_.windowEntries];
      const bool done =
          waitForResult(slot, sequence, [&] { return stopping() || sequence >= end_.load(); });
      if (stopping()) {
        return PoolEnd::Stopped;
      }
      if (!done) {
        return PoolEnd::Finished;
      }
      std::optional<Result> result;
      result.swap(slot.result);
      releasedBytes_.store(releasedBytes_.load(std::memory_order_relaxed) + slot.bytes);
      head_.store(sequence + 1);
      if (producerWaiting_.load() && drainedForProducer()) {
        roomSignal_.fetch_add(1);
        roomSignal_.notify_one();
      }
      if (!job.deliver(*result)) {
        return PoolEnd::Stopped;
      }
    }
  }

  void joinAll(const std::vector<std::int64_t>& handles) {
    for (const std::int64_t handle : handles) {
      threads_->joinThread(handle);
    }
  }

  platform::ThreadSystem* threads_;
  PoolLimits limits_;
  // Made once, so that requestStop can reach it from any thread; none when there is one job.
  std::unique_ptr<Slot[]> slots_;  // NOLINT(modernize-avoid-c-arrays)
  // Each group of counters below has a cache line of its own, as their writers differ: a store
  // takes the whole line from every core that reads it, and were the producer's, the consumer's
  // and the workers' counters on one line, every item would move it between cores several times.
  // Sequences [head_, tail_) are in flight. Each counter has one writer: tail_ and admittedBytes_
  // the producer, head_ and releasedBytes_ the consumer; claim_ is the next sequence a worker
  // takes.
  alignas(kCacheLine) std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> end_{UINT64_MAX};
  alignas(kCacheLine) std::atomic<std::uint64_t> tail_{0};
  std::atomic<std::uint64_t> admittedBytes_{0};
  std::uint64_t seenHead_ = 0;           // the producer's own
  std::uint64_t seenReleasedBytes_ = 0;  // the producer's own
  alignas(kCacheLine) std::atomic<std::uint64_t> head_{0};
  std::atomic<std::uint64_t> releasedBytes_{0};
  alignas(kCacheLine) std::atomic<std::uint64_t> claim_{0};
  alignas(kCacheLine) std::atomic<bool> producerWaiting_{false};
  std::atomic<std::uint32_t> roomSignal_{0};
  // Workers looking for an item: spinning, or asleep on itemSignal_.
  alignas(kCacheLine) std::atomic<int> spinners_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<std::uint32_t> itemSignal_{0};
};

}  // namespace loctaly::scan
