// Registration of the forms' window class, with the program's icon and the system's cursor.
#include "window_class.h"

#include "failure_texts.h"
#include "text_win32.h"

#include <platform/exceptions.h>

namespace orvanta::platform::win32 {

void RegisterFormClass(const std::wstring& class_name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), class_name.c_str(), &existing)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(window_class.hInstance, L"MAINICON");
  if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(window_class.hInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = class_name.c_str();
  if (RegisterClassExW(&window_class) == 0) {
    throw EOutOfResources(WindowClassNotRegisteredText(U16(class_name)));
  }
}

}  // namespace orvanta::platform::win32
