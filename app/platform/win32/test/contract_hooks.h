// The desktop layer's contract seen through Win32: the form's windows read back with the
// system's calls, messages handled as the application's loop does, the boxes answered from a
// thread of their own.
#pragma once

#include "support_win32.h"

#include "form_settings.h"

#include <orvanta/test/system_text.h>

#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::test::contract {

inline ::HWND ControlOf(const platform::TForm& form, std::string_view name) {
  const wchar_t* window_class = name.starts_with("Label")  ? platform::win32::kStaticClass
                                : name.starts_with("E_") ? platform::win32::kEditClass
                                                         : STATUSCLASSNAMEW;
  return platform::win32::FormWindow::FromHandle(form.Handle())->Control(name, window_class);
}

inline void ProcessPending() { platform::win32::ProcessMessages(); }

using test::PumpFor;
using test::PumpUntil;

inline platform::FormRect PlaceOf(const platform::TForm& form, std::string_view name) {
  const RECT r = ChildRect(ControlOf(form, name));
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

inline platform::FormRect ClientArea(const platform::TForm& form) {
  RECT r{};
  GetClientRect(WindowOf(form), &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Gives the window a client area of the size asked for, as the user's dragging of its frame would.
inline void ResizeClient(platform::TForm& form, int width, int height) {
  ::HWND window = WindowOf(form);
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ProcessPending();
}

inline bool IsReadOnly(const platform::TForm& form, std::string_view name) {
  return (GetWindowLongW(ControlOf(form, name), GWL_STYLE) & ES_READONLY) != 0;
}

inline platform::FormFont FontOf(const platform::TForm& form, std::string_view name) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(ControlOf(form, name), WM_GETFONT, 0, 0)), sizeof font, &font);
  return {static_cast<int>(font.lfHeight), platform::win32::U16(font.lfFaceName)};
}

inline platform::BorderIcons FrameButtons(const platform::TForm& form) {
  const LONG style = GetWindowLongW(WindowOf(form), GWL_STYLE);
  return {(style & WS_SYSMENU) != 0, (style & WS_MINIMIZEBOX) != 0, (style & WS_MAXIMIZEBOX) != 0};
}

inline bool IsResizable(const platform::TForm& form) {
  return (GetWindowLongW(WindowOf(form), GWL_STYLE) & WS_THICKFRAME) != 0;
}

inline bool IsShown(const platform::TForm& form) { return IsWindowVisible(WindowOf(form)) != FALSE; }

// Makes the system refuse the form's next timer: it refuses one for a window that is gone.
inline void MakeTheSystemRefuseTimers(TForm1& form) { form.Close(); }

// Returns the colour (0xRRGGBB) a box's background is painted with, as the form answers the box.
inline std::uint32_t BoxBackground(const platform::TForm& form, std::string_view name) {
  ::HWND box = ControlOf(form, name);
  HDC dc = GetDC(box);
  SendMessageW(WindowOf(form), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box));
  const COLORREF colour = GetBkColor(dc);
  ReleaseDC(box, dc);
  return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) | (static_cast<std::uint32_t>(GetGValue(colour)) << 8) |
         GetBValue(colour);
}

inline void UseNoStyle() { platform::win32::ActiveTheme() = {}; }
inline bool StyleInUse() { return platform::win32::ActiveTheme().active; }

// Drops the files on the form as the shell does: a drop handle in a message, which the form frees.
inline void DropFiles(const platform::TForm& form, const std::vector<std::u16string>& paths) {
  PostMessageW(WindowOf(form), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
}

// The system's reason for a file that is not there, in the user's language.
inline std::u16string NoSuchFileReason() { return SystemText(ERROR_FILE_NOT_FOUND); }

// A drop as the shell hands it over, freed when the test is done with it.
class Drop {
 public:
  explicit Drop(const std::vector<std::u16string>& names) : drop_(MakeDrop(names)) {}
  Drop(const Drop&) = delete;
  Drop& operator=(const Drop&) = delete;
  ~Drop() { GlobalFree(drop_); }
  platform::HDROP Handle() const { return reinterpret_cast<platform::HDROP>(drop_); }

 private:
  ::HDROP drop_;
};

using test::BoxSeen;

// While alive, records each box of this process and closes it with its first button.
class BoxWatcher {
 public:
  std::vector<BoxSeen> Seen() const { return watcher_.Seen(); }

 private:
  test::BoxWatcher watcher_{test::BoxWatcher::kClickButton};
};

}  // namespace orvanta::test::contract
