// Dropped files on Win32: the shell's own registration and drop handle.
#include <platform/shell.h>  // before <windows.h>, whose WM_DROPFILES is a macro

#include "form_window.h"

#include <shellapi.h>

#undef DragQueryFile

namespace orvanta::platform {

void DragAcceptFiles(HWND window, bool accept) {
  ::DragAcceptFiles(reinterpret_cast<::HWND>(window), accept ? TRUE : FALSE);
}

unsigned DragQueryFile(HDROP drop, unsigned index, char16_t* buffer, unsigned size) {
  return ::DragQueryFileW(reinterpret_cast<::HDROP>(drop), index, reinterpret_cast<wchar_t*>(buffer), size);
}

}  // namespace orvanta::platform
