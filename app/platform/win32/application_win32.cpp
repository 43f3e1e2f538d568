// The application object on plain Win32: the common controls, the message loop, the carried styles.
#include <platform/application.h>
#include <platform/command_line.h>
#include <platform/shell.h>  // before <windows.h>, whose WM_DROPFILES is a macro

#include "application_backend.h"
#include "form_window.h"
#include "style_sheet.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orvanta::platform {
namespace {

constexpr wchar_t kStyleType[] = L"VCLSTYLE";

BOOL CALLBACK CollectStyle(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR collected) {
  auto& names = *reinterpret_cast<std::vector<std::wstring>*>(collected);
  if (IS_INTRESOURCE(name)) {
    names.push_back(L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name)));
  } else {
    names.emplace_back(name);
  }
  return TRUE;
}

std::string StyleResource(const std::wstring& name) {
  HRSRC found = FindResourceW(nullptr, name.c_str(), kStyleType);
  HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const char*>(data), SizeofResource(nullptr, found)};
}

COLORREF ToColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

void TApplication::Run() {
  TForm* main = MainForm();
  if (main == nullptr) return;
  win32::FormWindow* window = win32::FormWindow::FromHandle(main->Handle());
  if (window == nullptr) return;
  window->SetQuitOnDestroy(true);
  main->Show();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) win32::DispatchLoopMessage(message);
}

struct ApplicationHost::Impl {
  Impl() { Application = &application; }
  ~Impl() { Application = nullptr; }
  TApplication application;
};

ApplicationHost::ApplicationHost(int, char**) : impl_(std::make_unique<Impl>()) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The process's own command line, split by the program's rule; argv is the C runtime's reading.
  const wchar_t* line = GetCommandLineW();
  SetParams(SplitCommandLine(line != nullptr ? win32::U16(line) : std::u16string()));
}

ApplicationHost::~ApplicationHost() = default;

namespace backend {

bool CanStart() { return true; }

void Initialize() {}

std::vector<std::string> CarriedStyleSheets() {
  std::vector<std::wstring> resources;
  EnumResourceNamesW(nullptr, kStyleType, &CollectStyle, reinterpret_cast<LONG_PTR>(&resources));
  std::vector<std::string> sheets;
  for (const std::wstring& resource : resources) sheets.push_back(StyleResource(resource));
  return sheets;
}

void ApplyStyleSheet(const std::string& sheet) {
  win32::Theme theme;
  theme.active = true;
  theme.window = ToColorRef(StyleSheetColour(sheet, "QWidget", "background-color").value_or(0xF0F0F0));
  theme.text = ToColorRef(StyleSheetColour(sheet, "QWidget", "color").value_or(0x000000));
  theme.edit = ToColorRef(StyleSheetColour(sheet, "QLineEdit", "background-color").value_or(0xFFFFFF));
  theme.status = ToColorRef(StyleSheetColour(sheet, "QStatusBar", "background-color").value_or(0xF0F0F0));
  win32::ActiveTheme() = theme;
}

}  // namespace backend
}  // namespace orvanta::platform
