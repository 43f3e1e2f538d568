// The open-failure message, the same on every system.
#include "os.h"

namespace orvanta::os {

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
