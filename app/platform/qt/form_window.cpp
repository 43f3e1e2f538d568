// The Qt widget behind a form: loaded from its Designer form file, with what the file cannot say
// by itself applied, and the messages routed to the form's handlers.
#include "form_window.h"

#include "failure_texts.h"
#include "form_rules.h"
#include "form_settings.h"
#include "text_qt.h"

#include <platform/application.h>

#include <orvanta/header.h>

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QUiLoader>

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace orvanta::platform::qt {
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

constexpr QStringView kJapaneseGothic = u"IPAPGothic";

}  // namespace

std::unique_ptr<FormWindow> FormWindow::Load(std::string_view resource) {
  QFile file(u":/forms/"_qs + FromUtf8(resource) + u".ui"_qs);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EFOpenError(FormNotFoundText(resource));
  }
  const QByteArray text = file.readAll();
  FormDescription description;
  try {
    description = ParseFormDescription({text.constData(), static_cast<std::size_t>(text.size())});
  } catch (const std::runtime_error&) {
    throw EFOpenError(FormUnreadableText(resource));
  }
  QBuffer buffer;
  buffer.setData(text);
  buffer.open(QIODevice::ReadOnly);
  FormLoader loader;
  std::unique_ptr<QWidget> widget(loader.load(&buffer));
  auto* window = dynamic_cast<FormWindow*>(widget.get());
  if (window == nullptr) {
    throw EFOpenError(FormUnreadableText(resource));
  }
  widget.release();
  std::unique_ptr<FormWindow> form(window);
  form->ApplyDescription(std::move(description));
  return form;
}

FormWindow::FormWindow(QWidget* parent) : QWidget(parent) {}

void FormWindow::ThrowMissingControl(std::string_view name) {
  throw EReadError(MissingControlText(name));
}

// Applies what the toolkit's loader leaves to the program: the form's settings and the status
// line's text.
void FormWindow::ApplyDescription(FormDescription description) {
  description_ = std::move(description);
  const FormSettings settings = FormSettingsOf(description_.form);
  // The system chooses where the window opens; only its size is designed.
  setAttribute(Qt::WA_Moved, false);

  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  const BorderIcons& icons = settings.borderIcons;
  if (icons.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (icons.minimize) flags |= Qt::WindowMinimizeButtonHint;
  if (icons.maximize) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);

  QFont form_font = font();
  if (settings.font.height != 0) form_font.setPixelSize(std::abs(settings.font.height));
  // The layout was made with a proportional Japanese Gothic behind the design font; IPA P Gothic
  // is made to its measures. Without it, fontconfig chooses the Japanese glyphs.
  QStringList families{FromU16(settings.font.family)};
  if (QFontDatabase::hasFamily(kJapaneseGothic.toString())) families.append(kJapaneseGothic.toString());
  form_font.setFamilies(families);
  setFont(form_font);
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    edit->setMaxLength(std::numeric_limits<int>::max());  // paths are not cut
  }
  for (QStatusBar* bar : findChildren<QStatusBar*>()) {
    bar->setFont(QApplication::font());  // the system's status font, not the form's
    bar->setSizeGripEnabled(true);
    const WidgetDescription* described = description_.Control(bar->objectName().toStdString());
    bar->showMessage(described != nullptr ? FromU16(StatusTextOf(*described)) : QString());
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

}  // namespace orvanta::platform::qt
