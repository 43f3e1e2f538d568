// Drawing and clearing the progress line.
#include "progress_line.h"

#include <string>

namespace orvanta::scan {

void ProgressLine::Done() {
  ++done_;
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "\r" + std::to_string(done_) + " of " +
                     std::to_string(found_.load(std::memory_order_relaxed)) + " files";
  if (seconds >= 0.5) {
    const auto rate = static_cast<long long>(static_cast<double>(done_) / seconds);
    line += ", " + std::to_string(rate) + " files/s";
  }
  line += "\x1b[K";
  err_.Write(line);
  err_.Flush();
  drawn_ = true;
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  err_.Write("\r\x1b[K");
  err_.Flush();
  drawn_ = false;
}

}  // namespace orvanta::scan
