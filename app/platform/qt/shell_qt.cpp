// Dropped files on Qt: the drop's handle points at the names the drag carried.
#include "drop_files.h"
#include "form_window.h"

#include <platform/shell.h>

#include <algorithm>

namespace orvanta::platform {

void DragAcceptFiles(HWND window, bool accept) { qt::FormWindow::FromHandle(window)->SetAcceptFiles(accept); }

unsigned DragQueryFile(HDROP drop, unsigned index, char16_t* buffer, unsigned size) {
  const auto& names = reinterpret_cast<const qt::DropFiles*>(drop)->names;
  if (index == 0xFFFFFFFF) return static_cast<unsigned>(names.size());
  if (index >= names.size()) return 0;
  const std::u16string& name = names[index];
  if (buffer == nullptr) return static_cast<unsigned>(name.size());
  if (size == 0) return 0;
  const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
  std::copy_n(name.begin(), copied, buffer);
  buffer[copied] = u'\0';
  return static_cast<unsigned>(copied);
}

}  // namespace orvanta::platform
