// The application's message loop: dialog keys for forms, dispatch for everything else.
#include "form_window.h"

namespace orvanta::platform::win32 {

void DispatchLoopMessage(MSG& message) {
  ::HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && FormWindow::FromWindow(root) != nullptr && IsDialogMessageW(root, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool ProcessMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    DispatchLoopMessage(message);
  }
  return true;
}

}  // namespace orvanta::platform::win32
