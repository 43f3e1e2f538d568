// Forms and controls on Qt Widgets.
#include "form_window.h"

#include "drop_files.h"
#include "failure_texts.h"
#include "form_rules.h"
#include "text_qt.h"

#include <platform/application.h>
#include <platform/shell.h>

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QTimerEvent>
#include <QUiLoader>
#include <QUrl>

#include <limits>

namespace orvanta::platform {
namespace qt {
namespace {

// Makes the form's top-level widget a FormWindow, so that it can take drops and messages.
class FormLoader : public QUiLoader {
 public:
  QWidget* createWidget(const QString& class_name, QWidget* parent, const QString& name) override {
    if (parent == nullptr) {
      auto* window = new FormWindow;
      window->setObjectName(name);
      return window;
    }
    return QUiLoader::createWidget(class_name, parent, name);
  }
};

// The local files a drag carries, as the file system names them.
std::vector<std::u16string> LocalFiles(const QMimeData* data) {
  std::vector<std::u16string> names;
  if (data == nullptr || !data->hasUrls()) return names;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != u"localhost")) continue;
    // The raw bytes of the path, so that names that are not UTF-8 survive the trip.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.isEmpty()) names.push_back(PathFromNative({bytes.constData(), static_cast<std::size_t>(bytes.size())}));
  }
  return names;
}

constexpr QStringView kJapaneseGothic = u"IPAPGothic";

}  // namespace

std::unique_ptr<FormWindow> FormWindow::Load(std::string_view resource) {
  QFile file(u":/forms/"_qs + FromUtf8(resource) + u".ui"_qs);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EFOpenError(FormNotFoundText(resource));
  }
  FormLoader loader;
  std::unique_ptr<QWidget> widget(loader.load(&file));
  auto* window = dynamic_cast<FormWindow*>(widget.get());
  if (window == nullptr) {
    throw EFOpenError(FormUnreadableText(resource));
  }
  widget.release();
  std::unique_ptr<FormWindow> form(window);
  form->ApplyDescription();
  return form;
}

FormWindow::FormWindow(QWidget* parent) : QWidget(parent) {}

void FormWindow::ThrowMissingControl(std::string_view name) {
  throw EReadError(MissingControlText(name));
}

// Applies what a Designer form file cannot say by itself: its dynamic properties.
void FormWindow::ApplyDescription() {
  // The system chooses where the window opens; only its size is designed.
  setAttribute(Qt::WA_Moved, false);

  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const QVariant icon_list = property("BorderIcons");
  const BorderIcons icons =
      ParseBorderIcons(icon_list.isValid() ? std::optional(ToU16(icon_list.toString())) : std::nullopt);
  if (icons.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (icons.minimize) flags |= Qt::WindowMinimizeButtonHint;
  if (icons.maximize) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);

  QFont form_font = font();
  if (const int height = property("FontHeight").toInt(); height != 0) {
    form_font.setPixelSize(height < 0 ? -height : height);
  }
  // The layout was made with a proportional Japanese Gothic behind the design font; IPA P Gothic
  // is made to its measures. Without it, fontconfig chooses the Japanese glyphs.
  if (QFontDatabase::hasFamily(kJapaneseGothic.toString())) {
    form_font.setFamilies({form_font.family(), kJapaneseGothic.toString()});
  }
  setFont(form_font);
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    edit->setMaxLength(std::numeric_limits<int>::max());  // paths are not cut
  }
  for (QStatusBar* bar : findChildren<QStatusBar*>()) {
    bar->setFont(QApplication::font());  // the system's status font, not the form's
    bar->setSizeGripEnabled(true);
    bar->showMessage(bar->property("SimpleText").toString());
  }
  FitLabels();
  PlaceStatusBars();
}

// A label keeps the form's font at its designed size and grows to the left when its caption is
// wider than designed; it shrinks only where it would leave the window.
void FormWindow::FitLabels() {
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->parentWidget() != this) continue;
    QFont label_font = font();
    const QRect designed = label->geometry();
    // A font given in points has no pixel size to fit and keeps its own.
    const LabelFit fit = FitLabel({designed.x(), designed.y(), designed.width(), designed.height()},
                                  label_font.pixelSize(), [&](int size) {
                                    QFont measured = label_font;
                                    if (size > 0) measured.setPixelSize(size);
                                    return QFontMetrics(measured).horizontalAdvance(label->text());
                                  });
    if (fit.size > 0) label_font.setPixelSize(fit.size);
    label->setFont(label_font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const FormRect placed = LabelRect(fit.rect, QFontMetrics(label_font).height());
    label->setGeometry(placed.x, placed.y, placed.width, placed.height);
  }
}

void FormWindow::PlaceStatusBars() {
  for (QStatusBar* bar : findChildren<QStatusBar*>()) {
    if (bar->parentWidget() != this) continue;
    bar->setGeometry(0, height() - bar->height(), width(), bar->height());
  }
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceStatusBars();
}

void FormWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (Application != nullptr && Application->MainForm() != nullptr &&
      Application->MainForm()->Handle() == Handle()) {
    QCoreApplication::quit();
  }
}

void FormWindow::BindMessage(unsigned msg, std::function<void(TMessage&)> handler) {
  handlers_[msg] = std::move(handler);
}

void FormWindow::Dispatch(TMessage& message) {
  const auto handler = handlers_.find(message.Msg);
  if (handler == handlers_.end()) return;
  Application->Guard([&] { handler->second(message); });
}

void FormWindow::SetAcceptFiles(bool accept) {
  acceptFiles_ = accept;
  setAcceptDrops(accept);
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptFiles_ && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void FormWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptFiles_ && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void FormWindow::dropEvent(QDropEvent* event) {
  if (!acceptFiles_) return;
  DropFiles drop{LocalFiles(event->mimeData())};
  if (drop.names.empty()) return;
  event->acceptProposedAction();
  // Like the shell's own message, the drop is handled once the drag has finished, so that a
  // box the handler opens does not hold up the program the files came from.
  QTimer::singleShot(0, this, [this, drop = std::move(drop)]() mutable {
    TMessage message{WM_DROPFILES, reinterpret_cast<std::uintptr_t>(&drop), 0};
    Dispatch(message);
  });
}

}  // namespace qt

// ---- TForm ----

struct TForm::Impl {
  std::unique_ptr<qt::FormWindow> window;
};

TForm::TForm(std::string_view resource) : impl_(std::make_unique<Impl>()) {
  impl_->window = qt::FormWindow::Load(resource);
}

TForm::~TForm() = default;

HWND TForm::Handle() const { return impl_->window->Handle(); }
std::u16string TForm::Caption() const { return qt::ToU16(impl_->window->windowTitle()); }
void TForm::Show() { impl_->window->show(); }
void TForm::Close() { impl_->window->close(); }
void TForm::Repaint() { impl_->window->repaint(); }

void TForm::BindMessage(unsigned msg, std::function<void(TMessage&)> handler) {
  impl_->window->BindMessage(msg, std::move(handler));
}

// ---- controls ----

struct TLabel::Impl {
  QPointer<QLabel> label;
};

TLabel::TLabel(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Child<QLabel>(name))) {}
TLabel::~TLabel() = default;
std::u16string TLabel::Caption() const { return qt::ToU16(impl_->label->text()); }

struct TEdit::Impl {
  QPointer<QLineEdit> edit;
};

TEdit::TEdit(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Child<QLineEdit>(name))) {}
TEdit::~TEdit() = default;
std::u16string TEdit::Text() const { return qt::ToU16(impl_->edit->text()); }
void TEdit::SetText(std::u16string_view text) {
  const QString shown = qt::FromU16(text);
  impl_->edit->setText(shown);
  impl_->edit->setCursorPosition(0);  // show the start of a long path
  // The whole text, whose end a narrow box hides; escaped, as a tooltip would read markup.
  impl_->edit->setToolTip(shown.isEmpty() ? QString() : u"<qt>"_qs + shown.toHtmlEscaped() + u"</qt>"_qs);
}

struct TStatusBar::Impl {
  QPointer<QStatusBar> bar;
};

TStatusBar::TStatusBar(TForm& owner, std::string_view name)
    : impl_(std::make_unique<Impl>(owner.impl_->window->Child<QStatusBar>(name))) {}
TStatusBar::~TStatusBar() = default;
std::u16string TStatusBar::SimpleText() const { return qt::ToU16(impl_->bar->currentMessage()); }
void TStatusBar::SetSimpleText(std::u16string_view text) { impl_->bar->showMessage(qt::FromU16(text)); }

// ---- TTimer ----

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
  int interval = 1000;
};

TTimer::TTimer(TForm& owner, std::string_view name) : impl_(std::make_unique<Impl>()) {
  qt::FormWindow& window = *owner.impl_->window;
  impl_->host = new qt::TimerHost(&window, [this] {
    if (OnTimer) OnTimer(this);
  });
  const QString prefix = qt::FromUtf8(name) + QChar(u'.');
  if (const QVariant interval = window.property((prefix + u"Interval"_qs).toUtf8()); interval.isValid()) {
    impl_->interval = interval.toInt();
  }
  if (window.property((prefix + u"Enabled"_qs).toUtf8()).toBool()) SetEnabled(true);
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
