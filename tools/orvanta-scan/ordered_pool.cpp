// The ordered pool: workers claim queued files in turn; whoever finds the front done reports it.
#include "ordered_pool.h"

#include <algorithm>

namespace orvanta::scan {

OrderedPool::OrderedPool(unsigned threads, std::function<Outcome(const FileToInspect&)> inspect,
                         std::function<void(const Outcome&)> report)
    : threads_(threads),
      window_(std::size_t{threads} * kFilesPerThread),
      inspect_(std::move(inspect)),
      report_(std::move(report)) {}

OrderedPool::~OrderedPool() { Finish(); }

void OrderedPool::Inspect(FileToInspect file) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return slots_.size() < window_; });
  slots_.push_back({std::move(file), std::nullopt});
  // A thread is started only when the work outgrows those already running.
  if (idle_ == 0 && workers_.size() < threads_) {
    workers_.emplace_back([this] { Work(); });
  }
  work_.notify_one();
}

void OrderedPool::Add(Outcome outcome) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return slots_.size() < window_; });
  slots_.push_back({std::string(), std::move(outcome)});
  ReportDone(lock);
}

void OrderedPool::Finish() {
  {
    std::unique_lock lock(mutex_);
    empty_.wait(lock, [&] { return slots_.empty(); });
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void OrderedPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return stopping_ || Claimable(); });
    --idle_;
    if (!Claimable()) return;  // stopping, nothing left
    const std::size_t number = claimed_++;
    // A slot stays where it is until it has been reported: the reference holds unlocked.
    const FileToInspect& file = slots_[number - first_].file;
    lock.unlock();
    Outcome outcome = inspect_(file);
    lock.lock();
    slots_[number - first_].outcome = std::move(outcome);
    ReportDone(lock);
  }
}

// Returns whether a queued file waits for a thread; outcomes already known are passed over.
bool OrderedPool::Claimable() {
  while (claimed_ < first_ + slots_.size() && slots_[claimed_ - first_].outcome) ++claimed_;
  return claimed_ < first_ + slots_.size();
}

// Reports the done outcomes at the front, unless another thread is doing so already.
void OrderedPool::ReportDone(std::unique_lock<std::mutex>& lock) {
  if (reporting_) return;
  reporting_ = true;
  while (!slots_.empty() && slots_.front().outcome) {
    const Outcome outcome = std::move(*slots_.front().outcome);
    slots_.pop_front();
    ++first_;
    claimed_ = std::max(claimed_, first_);  // an outcome queued as known is never claimed
    room_.notify_one();
    lock.unlock();
    report_(outcome);
    lock.lock();
  }
  reporting_ = false;
  if (slots_.empty()) empty_.notify_all();
}

}  // namespace orvanta::scan
