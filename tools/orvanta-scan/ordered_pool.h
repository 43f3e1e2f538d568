// A fixed pool of threads that inspects files and reports them in the order they were queued.
#pragma once

#include "inspect.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::scan {

// What became of one path.
struct Outcome {
  std::optional<FileResult> result;  // nothing when memory ran out
  std::optional<std::string> shown;  // the path's shown form, made before it was inspected
};

// Inspects files on a fixed pool of threads and reports the outcomes in the order in which
// they were queued, each as soon as every one before it has been reported. At most a window of
// eight files per thread is under way at a time, so memory does not grow with the number of
// files; queueing waits for room. Reports run one at a time, on whichever thread finds the
// front done.
class OrderedPool {
 public:
  // The files under way at a time, per thread.
  static constexpr std::size_t kFilesPerThread = 8;

  OrderedPool(unsigned threads, std::function<Outcome(const FileToInspect&)> inspect,
              std::function<void(const Outcome&)> report);
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;
  ~OrderedPool();

  // Queues a file to inspect; waits while the window is full.
  void Inspect(FileToInspect file);

  // Queues an outcome that is already known, to be reported in its place.
  void Add(Outcome outcome);

  // Waits until everything queued has been reported, and ends the threads.
  void Finish();

 private:
  struct Slot {
    FileToInspect file;
    std::optional<Outcome> outcome;
  };

  void Work();
  bool Claimable();
  void ReportDone(std::unique_lock<std::mutex>& lock);

  const unsigned threads_;
  const std::size_t window_;
  const std::function<Outcome(const FileToInspect&)> inspect_;
  const std::function<void(const Outcome&)> report_;
  std::mutex mutex_;
  std::condition_variable work_, room_, empty_;
  std::deque<Slot> slots_;  // the window, from number first_ on
  std::size_t first_ = 0;
  std::size_t claimed_ = 0;  // the next number a worker takes
  unsigned idle_ = 0;
  bool reporting_ = false;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace orvanta::scan
