// How the ordered pool's threads sleep until a number of theirs changes, and wake who sleeps on
// it (pool_wait_posix.cpp, pool_wait_win32.cpp): std::atomic's own wait elsewhere; on Windows
// the system's WaitOnAddress, because the MinGW C++ library's atomic wait looks at the value
// before it takes its lock and is notified without that lock, so a wake-up between the two is
// lost and the sleeper never wakes.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvanta::scan {

// Returns once `value` is no longer `old` (at once when it is not).
void WaitWhile(const std::atomic<std::uint32_t>& value, std::uint32_t old);

// Wakes one thread, or every thread, waiting on `value`.
void WakeOne(std::atomic<std::uint32_t>& value);
void WakeAll(std::atomic<std::uint32_t>& value);

}  // namespace orvanta::scan
