// Forms and controls on plain Win32: a top-level window with STATIC, EDIT and status bar children.
#include <platform/application.h>
#include <platform/shell.h>  // before <windows.h>, whose WM_DROPFILES is a macro

#include "form_window.h"

#include <orvanta/header.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orvanta::platform {
namespace win32 {
namespace {

constexpr wchar_t kFormProperty[] = L"OrvantaForm";
constexpr wchar_t kStaticClass[] = L"STATIC";
constexpr wchar_t kEditClass[] = L"EDIT";

std::u16string FromUtf8(std::string_view text) { return PathFromNative(text); }

[[noreturn]] void ThrowMissingControl(std::string_view name) {
  throw EFOpenError(u"コントロール " + FromUtf8(name) + u" がフォームにありません");
}

std::string ResourceText(std::string_view resource) {
  const std::wstring name = Wide(FromUtf8(resource));
  HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) throw EFOpenError(u"フォーム " + FromUtf8(resource) + u" が見つかりません");
  return {static_cast<const char*>(data), SizeofResource(nullptr, found)};
}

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
    throw EOutOfResources(u"ウィンドウクラス " + U16(class_name) + u" を登録できません");
  }
}

DWORD FormStyle(const WidgetDescription& form) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  const std::u16string icons = form.Text("BorderIcons").value_or(u"biSystemMenu,biMinimize,biMaximize");
  const auto has = [&](std::u16string_view icon) {
    std::size_t pos = 0;
    while (pos <= icons.size()) {
      const std::size_t end = std::min(icons.find(u',', pos), icons.size());
      if (std::u16string_view(icons).substr(pos, end - pos) == icon) return true;
      pos = end + 1;
    }
    return false;
  };
  if (has(u"biSystemMenu")) style |= WS_SYSMENU;
  if (has(u"biMinimize")) style |= WS_MINIMIZEBOX;
  if (has(u"biMaximize")) style |= WS_MAXIMIZEBOX;
  return style;
}

HFONT MakeFont(int height, const std::u16string& family) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(family).c_str());
}

std::wstring ClassOf(::HWND window) {
  wchar_t name[64] = {};
  const int length = GetClassNameW(window, name, 64);
  return {name, static_cast<std::size_t>(std::max(length, 0))};
}

}  // namespace

std::u16string WindowText(::HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return U16(text);
}

Theme& ActiveTheme() {
  static Theme theme;
  return theme;
}

std::unique_ptr<FormWindow> FormWindow::Load(std::string_view resource) {
  FormDescription description;
  try {
    description = ParseFormDescription(ResourceText(resource));
  } catch (const std::runtime_error&) {
    throw EFOpenError(u"フォーム " + FromUtf8(resource) + u" を読み込めません");
  }
  return std::make_unique<FormWindow>(std::move(description));
}

FormWindow::FormWindow(FormDescription description) : description_(std::move(description)) {
  const WidgetDescription& form = description_.form;
  const std::wstring class_name = Wide(FromUtf8(description_.form_class.empty() ? "TForm" : description_.form_class));
  RegisterFormClass(class_name, &FormWindow::WindowProcedure);

  const int font_height = form.Number("FontHeight", -11);
  font_ = MakeFont(font_height, form.Text("font").value_or(u"Tahoma"));

  const Theme& theme = ActiveTheme();
  if (theme.active) {
    window_brush_ = CreateSolidBrush(theme.window);
    edit_brush_ = CreateSolidBrush(theme.edit);
  }

  const DWORD style = FormStyle(form);
  const DWORD ex_style = WS_EX_CONTROLPARENT;
  RECT frame{0, 0, form.geometry.width, form.geometry.height};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  // The system chooses where the window opens; only its size is designed.
  window_ = CreateWindowExW(ex_style, class_name.c_str(), Wide(form.Text("windowTitle").value_or(u"")).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw EOutOfResources(u"ウィンドウを作成できません");
  CreateControls();
}

FormWindow::~FormWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(label_font_),
                         static_cast<HGDIOBJ>(window_brush_), static_cast<HGDIOBJ>(edit_brush_)}) {
    if (object != nullptr) DeleteObject(object);
  }
}

FormWindow* FormWindow::FromWindow(::HWND window) {
  if (window == nullptr) return nullptr;
  return static_cast<FormWindow*>(GetPropW(window, kFormProperty));
}

void FormWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const WidgetDescription& control : description_.controls) {
    const FormRect& r = control.geometry;
    ::HWND child = nullptr;
    if (control.class_name == "QLabel") {
      child = CreateWindowExW(0, kStaticClass, Wide(control.Text("text").value_or(u"")).c_str(),
                              WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, r.x, r.y, r.width, r.height,
                              window_, nullptr, instance, nullptr);
    } else if (control.class_name == "QLineEdit") {
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
      if (control.Flag("readOnly")) style |= ES_READONLY;
      child = CreateWindowExW(WS_EX_CLIENTEDGE, kEditClass, Wide(control.Text("text").value_or(u"")).c_str(), style,
                              r.x, r.y, r.width, r.height, window_, nullptr, instance, nullptr);
      if (child != nullptr) SendMessageW(child, EM_SETLIMITTEXT, 0, 0);  // paths are not cut
    } else if (control.class_name == "QStatusBar") {
      child = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, r.x, r.y, r.width,
                              r.height, window_, nullptr, instance, nullptr);
      if (child != nullptr) {
        SendMessageW(child, SB_SIMPLE, TRUE, 0);
        SendMessageW(child, SB_SETTEXTW, SB_SIMPLEID,
                     reinterpret_cast<LPARAM>(Wide(control.Text("SimpleText").value_or(u"")).c_str()));
        if (ActiveTheme().active) SendMessageW(child, SB_SETBKCOLOR, 0, static_cast<LPARAM>(ActiveTheme().status));
        // The bar's height follows the system's status font; it is asked for the designed one.
        SendMessageW(child, SB_SETMINHEIGHT, static_cast<WPARAM>(std::max(r.height - 2 * GetSystemMetrics(SM_CYBORDER), 0)), 0);
        SendMessageW(child, WM_SIZE, 0, 0);
      }
    } else {
      throw EFOpenError(u"コントロール " + FromUtf8(control.name) + u" の種類 " + FromUtf8(control.class_name) +
                        u" は作れません");
    }
    if (child == nullptr) throw EOutOfResources(u"コントロール " + FromUtf8(control.name) + u" を作成できません");
    if (control.class_name != "QStatusBar") SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    controls_[control.name] = child;
  }
  // The tab order is the order of the children: they are arranged as the description lists them.
  ::HWND previous = nullptr;
  for (const std::string& name : description_.tab_order) {
    const auto found = controls_.find(name);
    if (found == controls_.end()) continue;
    if (previous != nullptr) {
      SetWindowPos(found->second, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    previous = found->second;
  }
  FitLabels();
}

// Glyphs of the fallback fonts may be wider than the design font's: the labels get the largest
// size at which every caption fits its designed width.
void FormWindow::FitLabels() {
  std::vector<std::pair<::HWND, const WidgetDescription*>> labels;
  for (const WidgetDescription& control : description_.controls) {
    if (control.class_name == "QLabel") labels.emplace_back(controls_.at(control.name), &control);
  }
  if (labels.empty()) return;
  const int design = std::abs(description_.form.Number("FontHeight", -11));
  const std::u16string family = description_.form.Text("font").value_or(u"Tahoma");
  HDC dc = GetDC(window_);
  HFONT chosen = nullptr;
  TEXTMETRICW metrics{};
  for (int size = design; size > 6 && chosen == nullptr; --size) {
    HFONT candidate = size == design ? font_ : MakeFont(-size, family);
    const HGDIOBJ old = SelectObject(dc, candidate);
    const bool fits = std::all_of(labels.begin(), labels.end(), [&](const auto& label) {
      const std::wstring text = Wide(label.second->Text("text").value_or(u""));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      return extent.cx <= label.second->geometry.width;
    });
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    if (fits || size == 7) {
      chosen = candidate;
    } else if (candidate != font_) {
      DeleteObject(candidate);
    }
  }
  ReleaseDC(window_, dc);
  if (chosen != font_) label_font_ = chosen;
  for (const auto& [label, control] : labels) {
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    // A taller font grows the label around its middle rather than clipping it.
    const FormRect& r = control->geometry;
    if (metrics.tmHeight > r.height) {
      const int top = r.y + r.height / 2 - metrics.tmHeight / 2;
      SetWindowPos(label, nullptr, r.x, top, r.width, metrics.tmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void FormWindow::FocusFirst() {
  if (focus_ != nullptr && IsWindow(focus_) && IsChild(window_, focus_)) {
    SetFocus(focus_);
    return;
  }
  if (::HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
}

::HWND FormWindow::Control(std::string_view name, std::wstring_view window_class) const {
  const auto found = controls_.find(name);
  if (found == controls_.end() || lstrcmpiW(ClassOf(found->second).c_str(), std::wstring(window_class).c_str()) != 0) {
    ThrowMissingControl(name);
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
    return form->Handle(msg, wparam, lparam);
  } catch (...) {
    if (Application != nullptr) {
      Application->HandleException();
    } else {
      std::fputs("orvanta: a failure escaped a window message\n", stderr);
    }
    return 0;
  }
}

LRESULT FormWindow::Handle(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (const auto handler = handlers_.find(msg); handler != handlers_.end()) {
    TMessage message{msg, static_cast<std::uintptr_t>(wparam), static_cast<std::intptr_t>(lparam)};
    // Without an application object the window procedure's own guard is the last one.
    if (Application != nullptr) {
      Application->Guard([&] { handler->second(message); });
    } else {
      handler->second(message);
    }
    if (msg == WM_DROPFILES) DragFinish(reinterpret_cast<::HDROP>(wparam));
    return 0;
  }
  const Theme& theme = ActiveTheme();
  switch (msg) {
    case WM_DROPFILES:
      DragFinish(reinterpret_cast<::HDROP>(wparam));
      return 0;
    case WM_TIMER:
      if (const auto timer = timers_.find(wparam); timer != timers_.end()) {
        // The tick may unbind its own timer: it runs from a copy.
        const std::function<void()> tick = timer->second;
        if (Application != nullptr) {
          Application->Guard(tick);
        } else {
          tick();
        }
        return 0;
      }
      break;
    case WM_SIZE:
      for (const auto& [name, child] : controls_) {
        if (ClassOf(child) == STATUSCLASSNAMEW) SendMessageW(child, WM_SIZE, 0, 0);
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        focus_ = GetFocus();
      } else if (HIWORD(wparam) == 0) {
        FocusFirst();
      }
      return 0;
    case WM_SETFOCUS:
      FocusFirst();
      return 0;
    case WM_ERASEBKGND:
      if (theme.active && window_brush_ != nullptr) {
        RECT client{};
        GetClientRect(window_, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, window_brush_);
        return 1;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (theme.active && window_brush_ != nullptr) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        const bool edit = lstrcmpiW(ClassOf(reinterpret_cast<::HWND>(lparam)).c_str(), kEditClass) == 0;
        SetTextColor(dc, theme.text);
        SetBkColor(dc, edit ? theme.edit : theme.window);
        return reinterpret_cast<LRESULT>(edit ? edit_brush_ : window_brush_);
      }
      break;
    case WM_DESTROY:
      if (quit_on_destroy_) PostQuitMessage(0);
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

}  // namespace win32

// ---- TForm ----

struct TForm::Impl {
  std::unique_ptr<win32::FormWindow> window;
};

TForm::TForm(std::string_view resource) : impl_(std::make_unique<Impl>()) {
  impl_->window = win32::FormWindow::Load(resource);
}

TForm::~TForm() = default;

HWND TForm::Handle() const { return impl_->window->Handle(); }
std::u16string TForm::Caption() const { return win32::WindowText(impl_->window->Window()); }
void TForm::Show() {
  ShowWindow(impl_->window->Window(), SW_SHOW);
  UpdateWindow(impl_->window->Window());
}
void TForm::Close() { SendMessageW(impl_->window->Window(), WM_CLOSE, 0, 0); }
void TForm::Repaint() {
  RedrawWindow(impl_->window->Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TForm::BindMessage(unsigned msg, std::function<void(TMessage&)> handler) {
  impl_->window->BindMessage(msg, std::move(handler));
}

// ---- controls ----

struct TLabel::Impl {
  ::HWND window;
};

TLabel::TLabel(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Control(name, win32::kStaticClass))) {}
TLabel::~TLabel() = default;
std::u16string TLabel::Caption() const { return win32::WindowText(impl_->window); }

struct TEdit::Impl {
  ::HWND window;
};

TEdit::TEdit(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Control(name, win32::kEditClass))) {}
TEdit::~TEdit() = default;
std::u16string TEdit::Text() const { return win32::WindowText(impl_->window); }
void TEdit::SetText(std::u16string_view text) { SetWindowTextW(impl_->window, win32::Wide(text).c_str()); }

struct TStatusBar::Impl {
  ::HWND window;
};

TStatusBar::TStatusBar(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Control(name, STATUSCLASSNAMEW))) {}
TStatusBar::~TStatusBar() = default;

std::u16string TStatusBar::SimpleText() const {
  // In simple mode the bar answers for its one panel whatever the index; SB_SIMPLEID is for setting.
  const auto length = LOWORD(SendMessageW(impl_->window, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(impl_->window, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(wcsnlen(text.c_str(), text.size()));
  return win32::U16(text);
}

void TStatusBar::SetSimpleText(std::u16string_view text) {
  SendMessageW(impl_->window, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(win32::Wide(text).c_str()));
}

// ---- TTimer ----

struct TTimer::Impl {
  ::HWND window = nullptr;
  win32::FormWindow* form = nullptr;
  int interval = 1000;
  bool enabled = false;
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
};

TTimer::TTimer(TForm& owner, std::string_view name) : impl_(std::make_unique<Impl>()) {
  win32::FormWindow& form = *owner.impl_->window;
  impl_->window = form.Window();
  impl_->form = &form;
  form.BindTimer(impl_->Id(), [this] {
    if (OnTimer) OnTimer(this);
  });
  // The timer's settings are properties of the form: "<name>.Interval" and "<name>.Enabled".
  const WidgetDescription& settings = form.Description().form;
  const std::string prefix = std::string(name) + '.';
  impl_->interval = settings.Number(prefix + "Interval", 1000);
  if (settings.Flag(prefix + "Enabled")) SetEnabled(true);
}

TTimer::~TTimer() {
  if (impl_->enabled) KillTimer(impl_->window, impl_->Id());
  impl_->form->UnbindTimer(impl_->Id());
}

bool TTimer::Enabled() const { return impl_->enabled; }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == impl_->enabled) return;
  if (enabled) {
    if (SetTimer(impl_->window, impl_->Id(), static_cast<UINT>(impl_->interval), nullptr) == 0) {
      throw EOutOfResources(u"タイマーを取得できません");
    }
  } else {
    KillTimer(impl_->window, impl_->Id());
  }
  impl_->enabled = enabled;
}

int TTimer::Interval() const { return impl_->interval; }

void TTimer::SetInterval(int milliseconds) {
  impl_->interval = milliseconds;
  if (impl_->enabled && SetTimer(impl_->window, impl_->Id(), static_cast<UINT>(milliseconds), nullptr) == 0) {
    KillTimer(impl_->window, impl_->Id());
    impl_->enabled = false;
    throw EOutOfResources(u"タイマーを取得できません");
  }
}

}  // namespace orvanta::platform
