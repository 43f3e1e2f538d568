// The ordered pool's sequencing. Numbers only grow: a worker claims the next published number by
// one compare-and-swap, runs that slot's job and raises the slot's flag; the submitting thread
// writes the flagged slots at the front and reuses them. Threads sleep on the atomics only when
// there is nothing to do, and are woken only when one sleeps.
#include "ordered_pool.h"

#include "pool_wait.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace orvanta::scan {

PoolSequence::PoolSequence(unsigned threads, std::size_t slots, ThreadStarter start)
    : threads_(threads), slots_(slots), start_(std::move(start)), done_(new Done[slots]) {
  workers_.reserve(threads_);
}

PoolSequence::~PoolSequence() { Stop(); }

std::size_t PoolSequence::NextSlot() {
  WriteFinished(false);
  if (submitted_ - written_ == slots_) {
    // The ring is full: this thread sleeps until a quarter of it is done, not until its front
    // is, so that it is not woken, and a worker does not make the call that wakes it, for every
    // job. The workers still have three quarters of the ring to go on with meanwhile.
    WaitUntilDone(written_ + std::max<std::size_t>(1, slots_ / 4) - 1);
    WriteFinished(true);
  }
  return static_cast<std::size_t>(submitted_ % slots_);
}

void PoolSequence::Publish() {
  const std::uint64_t number = submitted_++;
  // A thread is started only when the work outgrows those already running: when more jobs wait
  // to be claimed than there are threads waiting for one.
  if (!refused_ && workers_.size() < threads_ && submitted_ - claimed_.load() > sleepers_.load()) StartWorker();
  if (workers_.empty()) {
    // No thread to hand it to: the job is run here, and written at once.
    RunSlot(static_cast<std::size_t>(number % slots_));
    done_[number % slots_].flag.store(1, std::memory_order_relaxed);
    WriteFinished(false);
    return;
  }
  published_.store(submitted_);
  // A sleeper is woken only when the threads awake are fewer than the jobs waiting for one: each
  // of those looks again before it sleeps, and a wake costs this thread, which walks and writes
  // for all of them, a system call.
  const unsigned sleeping = sleepers_.load();
  if (sleeping > 0 && submitted_ - claimed_.load() > workers_.size() - sleeping) {
    wake_.fetch_add(1);
    WakeOne(wake_);
  }
}

void PoolSequence::Drain() {
  while (written_ < submitted_) WriteFinished(true);
  Stop();
}

void PoolSequence::StartWorker() {
  try {
    auto body = [this] { Work(); };
    workers_.push_back(start_ ? start_(body) : std::thread(body));
  } catch (const std::system_error&) {
    refused_ = true;  // the system's limit on threads, processes or memory: go on with these
  } catch (const std::bad_alloc&) {
    refused_ = true;
  }
}

void PoolSequence::Work() {
  for (;;) {
    std::uint64_t number = claimed_.load(std::memory_order_relaxed);
    if (number < published_.load(std::memory_order_acquire)) {
      if (!claimed_.compare_exchange_weak(number, number + 1, std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {
        continue;
      }
      const std::size_t slot = static_cast<std::size_t>(number % slots_);
      RunSlot(slot);
      done_[slot].flag.store(1);
      if (awaited_.load() == number + 1) WakeOne(done_[slot].flag);
      continue;
    }
    if (stopping_.load()) return;
    // Nothing to claim: sleep until a job is published or the pool stops. The count of sleepers
    // is raised before looking again, so a publisher either is seen here or sees the sleeper.
    const std::uint32_t wake = wake_.load();
    sleepers_.fetch_add(1);
    if (claimed_.load() >= published_.load() && !stopping_.load()) WaitWhile(wake_, wake);
    sleepers_.fetch_sub(1);
  }
}

// Sleeps until job `number` is done: its worker wakes this thread when it sees it awaited.
void PoolSequence::WaitUntilDone(std::uint64_t number) {
  std::atomic<std::uint32_t>& flag = done_[number % slots_].flag;
  awaited_.store(number + 1);
  while (flag.load() == 0) WaitWhile(flag, 0);
  awaited_.store(0, std::memory_order_relaxed);
}

// Writes the done slots at the front; with `waitForOne`, waits for the front first when it is
// still running.
void PoolSequence::WriteFinished(bool waitForOne) {
  while (written_ < submitted_) {
    const std::size_t slot = static_cast<std::size_t>(written_ % slots_);
    std::atomic<std::uint32_t>& flag = done_[slot].flag;
    if (flag.load(std::memory_order_acquire) == 0) {
      if (!waitForOne) return;
      WaitUntilDone(written_);
    }
    waitForOne = false;
    flag.store(0, std::memory_order_relaxed);  // published again only after it is refilled
    WriteSlot(slot);
    ++written_;
  }
}

void PoolSequence::Stop() {
  if (workers_.empty()) return;
  stopping_.store(true);
  wake_.fetch_add(1);
  WakeAll(wake_);
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  refused_ = true;  // what is submitted after the end runs on the submitting thread
}

}  // namespace orvanta::scan
