// Helpers for the Win32 backend's tests: message pumps and box watchers.
#pragma once

#include "Unit1.h"
#include "main_form.h"

#include <platform/application.h>
#include <platform/command_line.h>
#include <platform/shell.h>  // before <windows.h>, whose WM_DROPFILES is a macro

#include "form_window.h"
#include <orvanta/test/win32_process.h>

#include <shellapi.h>
#include <shlobj.h>  // DROPFILES

#undef DragQueryFile  // the layer's own function, not the system's macro

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::test {

inline ::HWND WindowOf(const platform::TForm& form) { return reinterpret_cast<::HWND>(form.Handle()); }

// Handles messages as the application's loop does until `done` answers true or the time is up;
// returns the last answer.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::win32::ProcessMessages();
    Sleep(1);
  }
  return true;
}

inline void PumpFor(std::chrono::milliseconds time) {
  PumpUntil([] { return false; }, time);
}

// A drop handle as the shell makes it: a DROPFILES block in global memory with the wide names,
// each NUL-terminated, and one more NUL after the last.
inline ::HDROP MakeDrop(const std::vector<std::u16string>& names) {
  std::u16string list;
  for (const std::u16string& name : names) {
    list += name;
    list += u'\0';
  }
  list += u'\0';
  const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
  block->pFiles = sizeof(DROPFILES);
  block->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(block) + sizeof(DROPFILES), list.data(), list.size() * sizeof(char16_t));
  GlobalUnlock(memory);
  return static_cast<::HDROP>(memory);
}

// The rectangle of a child window in its parent's client coordinates.
inline RECT ChildRect(::HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// What a dialog box of the system showed while it was open.
struct BoxSeen {
  std::u16string caption;
  std::vector<std::u16string> texts;  // its static texts
  bool icon = false;
  std::vector<std::u16string> buttons;
  std::u16string defaultButton;
  std::vector<RECT> buttonFrames;  // on the screen
  std::vector<RECT> textFrames;    // of its static texts, on the screen
  RECT frame{};
  ::HWND owner = nullptr;
  bool ownerEnabled = true;  // whether the window that owned it still took input
};

// While alive, a thread of its own looks for the dialog boxes of the process `process` (this
// one by default); each one found is recorded and then answered with WM_COMMAND `command`, or
// with a click on its first button when `command` is kClickButton.
class BoxWatcher {
 public:
  static constexpr WPARAM kClickButton = 0;

  explicit BoxWatcher(WPARAM command = IDOK, DWORD process = GetCurrentProcessId())
      : command_(command), process_(process), thread_([this] { Watch(); }) {}
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;
  ~BoxWatcher() {
    stop_ = true;
    thread_.join();
  }

  std::vector<BoxSeen> Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }

 private:
  struct Search {
    DWORD process;
    std::vector<::HWND> found;
  };

  static BOOL CALLBACK Top(::HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) && ClassName(window) == L"#32770") {
      search.found.push_back(window);
    }
    return TRUE;
  }

  static BOOL CALLBACK Child(::HWND window, LPARAM data) {
    auto& seen = *reinterpret_cast<BoxSeen*>(data);
    const std::wstring name = ClassName(window);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (lstrcmpiW(name.c_str(), L"Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        // A box without an icon may keep an empty icon control.
        DWORD_PTR icon = 0;
        SendMessageTimeoutW(window, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
        if ((style & WS_VISIBLE) != 0 && icon != 0) seen.icon = true;
      } else if (!TextOf(window).empty()) {
        seen.texts.push_back(TextOf(window));
        GetWindowRect(window, &seen.textFrames.emplace_back());
      }
    } else if (lstrcmpiW(name.c_str(), L"Edit") == 0) {
      seen.texts.push_back(TextOf(window));
      GetWindowRect(window, &seen.textFrames.emplace_back());
    } else if (lstrcmpiW(name.c_str(), L"Button") == 0 && (style & WS_VISIBLE) != 0) {
      seen.buttons.push_back(TextOf(window));
      GetWindowRect(window, &seen.buttonFrames.emplace_back());
      if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.defaultButton = TextOf(window);
    }
    return TRUE;
  }

  void Watch() {
    ::HWND answered = nullptr;
    while (!stop_) {
      Search search{process_, {}};
      EnumWindows(&Top, reinterpret_cast<LPARAM>(&search));
      for (::HWND box : search.found) {
        if (box == answered && IsWindow(box)) continue;
        // Give the box a moment to lay itself out before reading it.
        Sleep(50);
        BoxSeen seen;
        seen.caption = TextOf(box);
        EnumChildWindows(box, &Child, reinterpret_cast<LPARAM>(&seen));
        GetWindowRect(box, &seen.frame);
        seen.owner = GetWindow(box, GW_OWNER);
        if (seen.owner != nullptr) seen.ownerEnabled = IsWindowEnabled(seen.owner) != FALSE;
        {
          std::lock_guard lock(mutex_);
          seen_.push_back(seen);
        }
        answered = box;
        if (command_ == kClickButton) {
          ::HWND button = FindWindowExW(box, nullptr, L"Button", nullptr);
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        } else {
          PostMessageW(box, WM_COMMAND, command_, 0);
        }
      }
      Sleep(10);
    }
  }

  WPARAM command_;
  DWORD process_;
  mutable std::mutex mutex_;
  std::vector<BoxSeen> seen_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orvanta::test
