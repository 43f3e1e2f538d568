// TTimer on plain Win32: a system timer of the form's window, whose WM_TIMER runs the tick.
#include "form_window.h"

#include "failure_texts.h"
#include "form_settings.h"

#include <orvanta/header.h>

namespace orvanta::platform {

struct TTimer::Impl {
  ::HWND window = nullptr;
  win32::FormWindow* form = nullptr;
  int interval = 0;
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
  const TimerSettings settings = TimerSettingsOf(form.Description().form, name);
  impl_->interval = settings.interval;
  if (settings.enabled) SetEnabled(true);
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
      throw EOutOfResources(std::u16string(kNoTimerText));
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
    throw EOutOfResources(std::u16string(kNoTimerText));
  }
}

}  // namespace orvanta::platform
