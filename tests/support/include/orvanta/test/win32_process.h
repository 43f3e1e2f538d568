// Programs seen from outside with the system's calls only: starting one, finding its main window
// and reading the texts of its controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvanta::test {

inline std::wstring ClassName(::HWND window) {
  wchar_t name[128] = {};
  const int length = GetClassNameW(window, name, 128);
  return {name, static_cast<std::size_t>(length > 0 ? length : 0)};
}

// A window's text, asked of the window itself: GetWindowText does not read the controls of
// another process.
inline std::u16string TextOf(::HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return u"<no answer>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  return {reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(copied)};
}

inline std::wstring OwnPath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// A started process, ended when the test is.
struct Started {
  PROCESS_INFORMATION info{};
  Started() = default;
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() {
    if (info.hProcess != nullptr) {
      if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 99);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
  DWORD Wait() {
    if (WaitForSingleObject(info.hProcess, 20000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
  }
};

// Starts `program` (or, when it is empty, the program the line names first) with exactly
// `line` as its command line; `child_mode` is given to it in ORVANTA_TEST_CHILD.
inline bool Start(Started& started, const std::wstring& program, std::wstring line, const char* child_mode = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (child_mode != nullptr) SetEnvironmentVariableA("ORVANTA_TEST_CHILD", child_mode);
  const BOOL ok = CreateProcessW(program.empty() ? nullptr : program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &started.info);
  SetEnvironmentVariableA("ORVANTA_TEST_CHILD", nullptr);
  return ok != FALSE;
}

// The window program's main window in `process`, or null.
inline ::HWND MainWindowOf(DWORD process) {
  struct Search {
    DWORD process;
    ::HWND window = nullptr;
  } search{process};
  EnumWindows(
      [](::HWND window, LPARAM data) -> BOOL {
        auto& found = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == found.process && ClassName(window) == L"TForm1") {
          found.window = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.window;
}

// The edit boxes of a window, in the order of its children.
inline std::vector<::HWND> EditsOf(::HWND window) {
  std::vector<::HWND> edits;
  EnumChildWindows(
      window,
      [](::HWND child, LPARAM data) -> BOOL {
        if (lstrcmpiW(ClassName(child).c_str(), L"Edit") == 0) reinterpret_cast<std::vector<::HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&edits));
  return edits;
}

}  // namespace orvanta::test
