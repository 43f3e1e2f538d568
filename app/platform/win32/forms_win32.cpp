// TForm and its controls on plain Win32: thin handles onto the form's window and its children.
#include "form_window.h"

#include <commctrl.h>

#include <cwchar>

namespace orvanta::platform {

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
  win32::SetStatusText(impl_->window, text);
}

}  // namespace orvanta::platform
