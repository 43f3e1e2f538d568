// The pool's sleeping on POSIX systems: std::atomic's wait, a futex on Linux.
#include "pool_wait.h"

namespace orvanta::scan {

void WaitWhile(const std::atomic<std::uint32_t>& value, std::uint32_t old) { value.wait(old); }

void WakeOne(std::atomic<std::uint32_t>& value) { value.notify_one(); }

void WakeAll(std::atomic<std::uint32_t>& value) { value.notify_all(); }

}  // namespace orvanta::scan
