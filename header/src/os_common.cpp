// The parts of the operating-system services that are the same on every system.
#include "os.h"

#include <cstdint>
#include <cstdlib>

namespace orvanta::os {

void FreeDeleter::operator()(std::byte* p) const { std::free(p); }

ImageBuffer::ImageBuffer(void* block, std::size_t alignment)
    : block_(static_cast<std::byte*>(block)), image_(nullptr) {
  if (block_) {
    const auto start = reinterpret_cast<std::uintptr_t>(block_.get());
    image_ = block_.get() + ((-start) & (alignment - 1));
  }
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
