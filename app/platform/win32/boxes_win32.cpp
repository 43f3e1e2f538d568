// The layer's boxes on plain Win32: the system's message box, and a task dialog for the style.
#include "boxes_backend.h"

#include <platform/application.h>

#include "failure_texts.h"
#include "form_window.h"
#include "text_box.h"

#include <commctrl.h>

namespace orvanta::platform {
namespace {

// The window a box keeps from input while it is open: the main window once it exists, also when
// the program is in the background (right after a drop from another program none of its windows
// is active), otherwise the window active on this thread.
::HWND BoxOwner() {
  if (Application != nullptr && Application->MainForm() != nullptr) {
    const auto main = reinterpret_cast<::HWND>(Application->MainForm()->Handle());
    if (IsWindow(main)) return main;
  }
  return GetActiveWindow();
}

// Shows the text in the system's message box, or in a box of the layer's own when that one
// would grow past the screen.
void ShowTextBox(::HWND owner, std::u16string_view caption, std::u16string_view text, bool error_icon) {
  if (!win32::FitsMessageBox(owner, text) && win32::ShowTextBox(owner, caption, text, error_icon)) return;
  const UINT type = error_icon ? MB_OK | MB_ICONERROR : MB_OK;
  MessageBoxW(owner, win32::Wide(text).c_str(), win32::Wide(caption).c_str(), type);
}

}  // namespace

void ShowErrorBox(std::u16string_view caption, std::u16string_view text) {
  ShowTextBox(BoxOwner(), caption, text, true);
}

void ShowStartupFailureBox(std::u16string_view text) {
  MessageBoxW(nullptr, win32::Wide(text).c_str(), win32::Wide(kStartupFailureCaption).c_str(), MB_OK | MB_ICONERROR);
}

void ShowStyleErrorBox(std::u16string_view text) {
  const std::wstring shown = win32::Wide(text);
  const std::wstring caption = win32::Wide(kStyleErrorCaption);
  const std::wstring close = win32::Wide(kCloseButtonText);
  TASKDIALOG_BUTTON button{IDCLOSE, close.c_str()};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = BoxOwner();
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = caption.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = shown.c_str();
  config.cButtons = 1;
  config.pButtons = &button;
  config.nDefaultButton = IDCLOSE;
  if (FAILED(TaskDialogIndirect(&config, nullptr, nullptr, nullptr))) {
    MessageBoxW(BoxOwner(), shown.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
  }
}

void ShowMessage(std::u16string_view text) {
  ShowTextBox(BoxOwner(), Application != nullptr ? Application->Title() : u"", text, false);
}

}  // namespace orvanta::platform
