// The form's top-level window: made from its description, and the window procedure that routes
// each message to the form's handlers, timers, focus and painting.
#include <platform/application.h>
#include <platform/shell.h>  // before <windows.h>, whose WM_DROPFILES is a macro

#include "form_window.h"

#include "failure_texts.h"
#include "window_class.h"

#include <orvanta/header.h>
#include <orvanta/messages.h>
#include <orvanta/text.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>

namespace orvanta::platform::win32 {
namespace {

constexpr wchar_t kFormProperty[] = L"OrvantaForm";

std::string ResourceText(std::string_view resource) {
  const std::wstring name = Wide(PathFromNative(resource));
  HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) throw EFOpenError(FormNotFoundText(resource));
  return {static_cast<const char*>(data), SizeofResource(nullptr, found)};
}

DWORD FormStyle(const BorderIcons& icons) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  if (icons.systemMenu) style |= WS_SYSMENU;
  if (icons.minimize) style |= WS_MINIMIZEBOX;
  if (icons.maximize) style |= WS_MAXIMIZEBOX;
  return style;
}

// Runs a handler under the application's guard; without an application object the window
// procedure's own guard is the last one.
void Guarded(const std::function<void()>& handler) {
  if (Application != nullptr) {
    Application->Guard(handler);
  } else {
    handler();
  }
}

}  // namespace

std::unique_ptr<FormWindow> FormWindow::Load(std::string_view resource) {
  FormDescription description;
  try {
    description = ParseFormDescription(ResourceText(resource));
  } catch (const std::runtime_error&) {
    throw EFOpenError(FormUnreadableText(resource));
  }
  return std::make_unique<FormWindow>(std::move(description));
}

FormWindow::FormWindow(FormDescription description) : description_(std::move(description)) {
  const WidgetDescription& form = description_.form;
  const std::wstring class_name =
      Wide(PathFromNative(description_.formClass.empty() ? "TForm" : description_.formClass));
  RegisterFormClass(class_name, &FormWindow::WindowProcedure);

  const FormSettings settings = FormSettingsOf(form);
  font_ = MakeFont(settings.font.height, settings.font.family);

  const Theme& theme = ActiveTheme();
  if (theme.active) {
    windowBrush_ = CreateSolidBrush(theme.window);
    editBrush_ = CreateSolidBrush(theme.edit);
  }

  const DWORD style = FormStyle(settings.borderIcons);
  const DWORD ex_style = WS_EX_CONTROLPARENT;
  RECT frame{0, 0, form.geometry.width, form.geometry.height};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  // The system chooses where the window opens; only its size is designed.
  window_ = CreateWindowExW(ex_style, class_name.c_str(), Wide(form.Text("windowTitle").value_or(u"")).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw EOutOfResources(std::u16string(kWindowNotCreatedText));
  CreateControls();
}

FormWindow::~FormWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(windowBrush_),
                         static_cast<HGDIOBJ>(editBrush_)}) {
    if (object != nullptr) DeleteObject(object);
  }
  for (const auto& [size, font] : labelFonts_) DeleteObject(font);
}

FormWindow* FormWindow::FromWindow(::HWND window) {
  if (window == nullptr) return nullptr;
  return static_cast<FormWindow*>(GetPropW(window, kFormProperty));
}

::HWND FormWindow::Control(std::string_view name, std::wstring_view window_class) const {
  const auto found = controls_.find(name);
  if (found == controls_.end() || lstrcmpiW(ClassOf(found->second).c_str(), std::wstring(window_class).c_str()) != 0) {
    throw EReadError(MissingControlText(name));
  }
  return found->second;
}

void FormWindow::BindMessage(unsigned msg, std::function<void(TMessage&)> handler) {
  handlers_[msg] = std::move(handler);
}

void FormWindow::BindTimer(UINT_PTR id, std::function<void()> tick) { timers_[id] = std::move(tick); }

void FormWindow::UnbindTimer(UINT_PTR id) { timers_.erase(id); }

LRESULT CALLBACK FormWindow::WindowProcedure(::HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  FormWindow* form = FromWindow(window);
  if (msg == WM_NCCREATE) {
    form = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetPropW(window, kFormProperty, form);
    form->window_ = window;
  }
  if (form == nullptr) return DefWindowProcW(window, msg, wparam, lparam);
  // No failure may travel through the system's frames: whatever escapes is the error box's.
  try {
    return form->HandleMessage(msg, wparam, lparam);
  } catch (...) {
    if (Application != nullptr) {
      Application->HandleException();
    } else {
      std::fprintf(stderr, "orvanta: %s\n", Translated("a failure escaped a window message"));
    }
    return 0;
  }
}

LRESULT FormWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (const auto handler = handlers_.find(msg); handler != handlers_.end()) {
    TMessage message{msg, static_cast<std::uintptr_t>(wparam), static_cast<std::intptr_t>(lparam)};
    Guarded([&] { handler->second(message); });
    if (msg == WM_DROPFILES) DragFinish(reinterpret_cast<::HDROP>(wparam));
    return 0;
  }
  if (const std::optional<LRESULT> result = HandleFocus(msg, wparam)) return *result;
  if (const std::optional<LRESULT> result = HandlePaint(msg, wparam, lparam)) return *result;
  if (const std::optional<LRESULT> result = HandleTips(msg, lparam)) return *result;
  switch (msg) {
    case WM_DROPFILES:
      DragFinish(reinterpret_cast<::HDROP>(wparam));
      return 0;
    case WM_TIMER:
      if (const auto timer = timers_.find(wparam); timer != timers_.end()) {
        // The tick may unbind its own timer: it runs from a copy.
        const std::function<void()> tick = timer->second;
        Guarded(tick);
        return 0;
      }
      break;
    case WM_SIZE:
      for (const auto& [name, child] : controls_) {
        if (ClassOf(child) == STATUSCLASSNAMEW) SendMessageW(child, WM_SIZE, 0, 0);
      }
      return 0;
    case WM_DESTROY:
      if (quitOnDestroy_) PostQuitMessage(0);
      break;
    case WM_NCDESTROY:
      RemovePropW(window_, kFormProperty);
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, msg, wparam, lparam);
}

}  // namespace orvanta::platform::win32
