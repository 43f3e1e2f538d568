// The parts of the operating-system services that are the same on every system.
#include "os.h"

#include <cstdlib>

namespace orvanta::os {

void FreeDeleter::operator()(std::byte* p) const { std::free(p); }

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
