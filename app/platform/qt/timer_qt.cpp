// TTimer on Qt: a precise timer of the form's widget, whose events run the tick.
#include "form_window.h"

#include "failure_texts.h"
#include "form_settings.h"

#include <platform/application.h>

#include <orvanta/header.h>

#include <QPointer>
#include <QTimerEvent>

namespace orvanta::platform {
namespace qt {
namespace {

// Receives the system timer's events and turns each into one tick.
class TimerHost : public QObject {
 public:
  TimerHost(QObject* parent, std::function<void()> tick) : QObject(parent), tick_(std::move(tick)) {}

  bool Running() const { return id_ != 0; }
  void Start(int interval) {
    // A precise timer: the first tick never comes before the interval has passed.
    id_ = startTimer(interval, Qt::PreciseTimer);
    if (id_ == 0) throw EOutOfResources(std::u16string(kNoTimerText));
  }
  void Stop() {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == id_) Application->Guard(tick_);
  }

 private:
  std::function<void()> tick_;
  int id_ = 0;
};

}  // namespace
}  // namespace qt

struct TTimer::Impl {
  QPointer<qt::TimerHost> host;
  int interval = 0;
};

TTimer::TTimer(TForm& owner, std::string_view name) : impl_(std::make_unique<Impl>()) {
  qt::FormWindow& window = *owner.impl_->window;
  impl_->host = new qt::TimerHost(&window, [this] {
    if (OnTimer) OnTimer(this);
  });
  const TimerSettings settings = TimerSettingsOf(window.Description().form, name);
  impl_->interval = settings.interval;
  if (settings.enabled) SetEnabled(true);
}

TTimer::~TTimer() {
  if (impl_->host) impl_->host->Stop();
}

bool TTimer::Enabled() const { return impl_->host && impl_->host->Running(); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == Enabled()) return;
  if (enabled) {
    impl_->host->Start(impl_->interval);
  } else {
    impl_->host->Stop();
  }
}

int TTimer::Interval() const { return impl_->interval; }

void TTimer::SetInterval(int milliseconds) {
  impl_->interval = milliseconds;
  if (Enabled()) {
    impl_->host->Stop();
    impl_->host->Start(milliseconds);
  }
}

}  // namespace orvanta::platform
