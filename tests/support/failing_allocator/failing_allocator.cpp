// Replaces operator new and, where the sanitizers do not already replace them, malloc, calloc
// and realloc, so that a test can make a chosen allocation fail.
#include "failing_allocator.h"

#include <cerrno>
#include <cstdlib>
#include <new>

namespace orvanta::test::allocation {
namespace {

bool g_started = false;
bool g_armed = false;
bool g_and_after = false;
bool g_refused = false;
bool g_c_too = false;
std::size_t g_count = 0;
std::size_t g_fail_at = 0;

}  // namespace

void FailAt(std::size_t n, bool andAfter, bool cToo) {
  g_c_too = cToo;
  g_count = 0;
  g_fail_at = n;
  g_and_after = andAfter;
  g_refused = false;
  g_armed = true;
}

void Disarm() { g_armed = false; }
std::size_t Count() { return g_count; }
bool CoversC() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}
bool Refused() { return g_refused; }

// Returns true when this allocation is to fail.
bool Refuse() {
  // Only constants are read here: the first call may come before any initialiser has run.
  if (!g_started) {
    g_started = true;
    if (std::getenv(kRefuseFromStartVariable) != nullptr) FailAt(1, true, false);
  }
  if (!g_armed) return false;
  ++g_count;
  const bool refuse = g_count == g_fail_at || (g_and_after && g_count > g_fail_at);
  g_refused = g_refused || refuse;
  return refuse;
}

// Returns true when this allocation of the C library's is to fail.
bool RefuseC() { return g_c_too && Refuse(); }

}  // namespace orvanta::test::allocation

using orvanta::test::allocation::Refuse;
using orvanta::test::allocation::RefuseC;

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

// A refused allocation sets errno as the C library's own does.
void* malloc(std::size_t size) {
  if (!RefuseC()) return __libc_malloc(size);
  errno = ENOMEM;
  return nullptr;
}
void* calloc(std::size_t count, std::size_t size) {
  if (!RefuseC()) return __libc_calloc(count, size);
  errno = ENOMEM;
  return nullptr;
}
void* realloc(void* pointer, std::size_t size) {
  if (!RefuseC()) return __libc_realloc(pointer, size);
  errno = ENOMEM;
  return nullptr;
}
}
#endif

namespace {

void* New(std::size_t size) {
  if (Refuse()) throw std::bad_alloc();
  // Counted already: the C library's allocation below must not count twice.
  void* p = nullptr;
#if defined(__SANITIZE_ADDRESS__)
  p = std::malloc(size != 0 ? size : 1);
#else
  p = __libc_malloc(size != 0 ? size : 1);
#endif
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* NewAligned(std::size_t size, std::align_val_t alignment) {
  if (Refuse()) throw std::bad_alloc();
  void* p = nullptr;
  const auto align = static_cast<std::size_t>(alignment);
  if (::posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, size != 0 ? size : 1) != 0) {
    throw std::bad_alloc();
  }
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return New(size); }
void* operator new[](std::size_t size) { return New(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return New(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return New(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
