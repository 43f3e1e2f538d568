// A fixed pool of threads that runs jobs and writes their records in the order the jobs were
// submitted.
#pragma once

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

namespace orvanta::scan {

// Starts a thread running `body`, or throws (std::system_error) when the system refuses one. The
// pool's way to make its threads, which a test replaces.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// The sequencing behind every OrderedPool, whatever its jobs and records: a ring of slots, one
// for each job in flight, numbered in the order submitted. The submitting thread alone fills the
// slots and writes them out; workers claim the next number with one atomic step and mark their
// slot done, so no lock is shared by the threads for each job.
class PoolSequence {
 public:
  PoolSequence(const PoolSequence&) = delete;
  PoolSequence& operator=(const PoolSequence&) = delete;

  // The number of worker threads running, at most the number asked for: fewer when the system
  // refused some, none when it refused the first (the submitting thread then runs the jobs).
  unsigned Workers() const { return static_cast<unsigned>(workers_.size()); }

 protected:
  PoolSequence(unsigned threads, std::size_t slots, ThreadStarter start);
  ~PoolSequence();

  // The slot the next submitted job goes in, once the ring has room for it; writes what is done
  // on the way.
  std::size_t NextSlot();
  // Hands the job in the slot NextSlot gave to the workers (or runs it here, without any).
  void Publish();
  // Writes every job's records, waiting for those still running, and ends the threads.
  void Drain();

  // Runs the job in the slot, on a worker thread or on the submitting one; must not throw.
  virtual void RunSlot(std::size_t slot) = 0;
  // Writes the slot's records and empties it, on the submitting thread.
  virtual void WriteSlot(std::size_t slot) = 0;

 private:
  struct alignas(64) Done {
    std::atomic<std::uint32_t> flag{0};
  };

  void StartWorker();
  void Work();
  void WriteFinished(bool wait);
  void WaitUntilDone(std::uint64_t number);
  void Stop();

  const unsigned threads_;
  const std::size_t slots_;
  const ThreadStarter start_;
  std::unique_ptr<Done[]> done_;
  bool refused_ = false;  // the system refused a thread: no more are asked for
  // Only the submitting thread touches these two.
  std::uint64_t submitted_ = 0;
  std::uint64_t written_ = 0;
  alignas(64) std::atomic<std::uint64_t> published_{0};
  alignas(64) std::atomic<std::uint64_t> claimed_{0};
  alignas(64) std::atomic<std::uint32_t> wake_{0};
  std::atomic<unsigned> sleepers_{0};
  std::atomic<bool> stopping_{false};
  alignas(64) std::atomic<std::uint64_t> awaited_{0};  // one past the number the writer waits for
  std::vector<std::thread> workers_;
};

// Runs jobs on up to `threads` threads and writes the records each job yields, one job's after
// another's, in the order the jobs were submitted, on the submitting thread, one at a time. At
// most kJobsPerThread jobs per thread are in flight (submitted and not yet written), or the number
// given, so memory does not grow with the number of jobs; Submit waits for room, and writes what
// is done while it waits. A job is destroyed as soon as it has run, so what it holds (an open
// folder) is held no longer than that. A thread the system refuses is not fatal: the pool goes on with those it has, and with
// none the submitting thread runs each job itself as it is submitted.
template <typename Job, typename Record>
class OrderedPool final : public PoolSequence {
 public:
  static constexpr std::size_t kJobsPerThread = 8;

  // Runs one job, appending its records in order (none is allowed). Runs on any of the pool's
  // threads, several at once; must not throw.
  using RunJob = std::function<void(Job&, std::vector<Record>&)>;
  // Writes one record, on the submitting thread.
  using WriteRecord = std::function<void(Record&)>;

  // `inFlight`: the jobs in flight at most, at least one; 0 for kJobsPerThread per thread.
  OrderedPool(unsigned threads, RunJob run, WriteRecord write, ThreadStarter start = {}, std::size_t inFlight = 0)
      : PoolSequence(threads, InFlight(threads, inFlight), std::move(start)),
        run_(std::move(run)),
        write_(std::move(write)),
        slots_(InFlight(threads, inFlight)) {
    for (Slot& slot : slots_) slot.records.reserve(1);  // a job of one record takes no memory
  }
  ~OrderedPool() { Drain(); }

  // Submits a job, waiting while the pool is full.
  void Submit(Job job) {
    Slot& slot = slots_[NextSlot()];
    slot.job.emplace(std::move(job));
    Publish();
  }

  // Submits a record that is already known, to be written in its place.
  void Add(Record record) {
    Slot& slot = slots_[NextSlot()];
    slot.records.clear();
    slot.records.push_back(std::move(record));
    Publish();
  }

  // Waits until every record has been written, and ends the threads.
  void Finish() { Drain(); }

 private:
  struct Slot {
    std::optional<Job> job;  // none for a record submitted as known
    std::vector<Record> records;
  };

  static std::size_t InFlight(unsigned threads, std::size_t asked) {
    return std::max<std::size_t>(1, asked != 0 ? asked : std::size_t{threads} * kJobsPerThread);
  }

  void RunSlot(std::size_t index) override {
    Slot& slot = slots_[index];
    if (!slot.job) return;
    slot.records.clear();  // the last job's, written already
    run_(*slot.job, slot.records);
    slot.job.reset();
  }

  void WriteSlot(std::size_t index) override {
    Slot& slot = slots_[index];
    slot.job.reset();
    for (Record& record : slot.records) write_(record);
    // A job's one record is freed by the worker that next runs a job in the slot, where it was
    // most likely made, so that the writing thread is not the one that frees every record made
    // on the others; the many records of one job go at once.
    if (slot.records.size() > 1) slot.records.clear();
  }

  const RunJob run_;
  const WriteRecord write_;
  std::vector<Slot> slots_;
};

}  // namespace orvanta::scan
