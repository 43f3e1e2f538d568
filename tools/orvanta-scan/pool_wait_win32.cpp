// The pool's sleeping on Windows: WaitOnAddress, which compares and sleeps in one step.
#include "pool_wait.h"

#include <windows.h>

namespace orvanta::scan {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

void WaitWhile(const std::atomic<std::uint32_t>& value, std::uint32_t old) {
  // It may return without a change (spuriously): the value is looked at again.
  while (value.load() == old) {
    ::WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&value), &old, sizeof old, INFINITE);
  }
}

void WakeOne(std::atomic<std::uint32_t>& value) { ::WakeByAddressSingle(&value); }

void WakeAll(std::atomic<std::uint32_t>& value) { ::WakeByAddressAll(&value); }

}  // namespace orvanta::scan
