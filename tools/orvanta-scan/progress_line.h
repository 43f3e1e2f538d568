// The line on standard error that tells how far a folder walk has come.
#pragma once

#include "output.h"

#include <atomic>
#include <chrono>
#include <cstddef>

namespace orvanta::scan {

// Files done, files found and the rate, drawn again at most ten times a second and cleared
// before any other output.
class ProgressLine {
 public:
  ProgressLine(Output& err, bool shown) : err_(err), shown_(shown) {}

  // Counts one more file found by the walk; safe from any thread.
  void Found() { found_.fetch_add(1, std::memory_order_relaxed); }

  // Counts one more file done and draws the line when it is due.
  void Done();

  // Clears the line, if it is drawn, so that other output starts on an empty line.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  Output& err_;
  const bool shown_;
  std::atomic<std::size_t> found_{0};
  std::size_t done_ = 0;
  bool drawn_ = false;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point last_;
};

}  // namespace orvanta::scan
