// The parts of the operating-system services that are the same on every system.
#include "os.h"

#include <orvanta/header.h>

#include <cstdint>
#include <cstdlib>

namespace orvanta::os {

void FreeDeleter::operator()(std::byte* p) const { std::free(p); }

ReadBuffer::ReadBuffer(void* block, std::size_t size)
    : block_(static_cast<std::byte*>(block)), buffer_(nullptr), size_(0) {
  if (block_) {
    const auto start = reinterpret_cast<std::uintptr_t>(block_.get());
    buffer_ = block_.get() + ((-start) & (kAlignment - 1));
    size_ = size;
  }
}

ReadBuffer AllocateReadBuffer(std::size_t size) {
  ReadBuffer buffer(Calls().allocate(size + ReadBuffer::kAlignment - 1), size);
  if (!buffer.get()) throw EOutOfMemory();
  return buffer;
}

std::u16string TrimDescription(std::u16string description) {
  while (!description.empty() && (description.back() <= u' ' || description.back() == u'.')) {
    description.pop_back();
  }
  return description;
}

std::u16string OpenFailureMessage(std::u16string_view path, int error) {
  return u"ファイル " + AbsolutePath(path) + u" は開けません。 " + TrimDescription(ErrorText(error)) +
         u" ";
}

}  // namespace orvanta::os
