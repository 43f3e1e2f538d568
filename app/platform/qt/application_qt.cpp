// The application object, its boxes and the style manager on Qt Widgets.
#include "failure_texts.h"
#include "form_window.h"
#include "style_sheet.h"
#include "text_qt.h"

#include <platform/application.h>
#include <platform/command_line.h>

#include <orvanta/header.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace orvanta::platform {
namespace {

// Qt must never see an exception: one that escapes an event is reported like any handler's.
class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      if (Application != nullptr) Application->HandleException();
      return false;
    }
  }
};

// A box with plain text only: file names in messages must never be read as markup.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
             const QString& button_text) {
  QMessageBox box(icon, caption, text, QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  QPushButton* button = box.addButton(button_text, QMessageBox::AcceptRole);
  box.setDefaultButton(button);
  box.setEscapeButton(button);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

char* ProgramName() {
  static char name[] = "orvanta";
  return name;
}

bool HasDisplay() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  AnsiCodePage();  // the code page is read once, at start-up
  if (QFile::exists(u":/icons/MAINICON.png"_qs)) QApplication::setWindowIcon(QIcon(u":/icons/MAINICON.png"_qs));
  if (QFile version(u":/VERSION"_qs); version.open(QIODevice::ReadOnly)) {
    QCoreApplication::setApplicationVersion(QString::fromUtf8(version.readAll()).trimmed());
  }
}

void TApplication::Run() {
  if (TForm* main = MainForm()) {
    main->Show();
    QApplication::exec();
  }
}

void TApplication::ShowException(const std::exception& error) noexcept {
  try {
    ShowBox(QMessageBox::Critical, qt::FromU16(title_), qt::FromU16(ErrorBoxText(MessageOf(error))),
            qt::FromU16(kOkButtonText));
  } catch (...) {
    std::fputs("orvanta: could not show an error\n", stderr);
  }
}

void ShowMessage(std::u16string_view text) {
  ShowBox(QMessageBox::NoIcon, qt::FromU16(Application->Title()), qt::FromU16(text), qt::FromU16(kOkButtonText));
}

bool TStyleManager::TrySetStyle(std::u16string_view name, bool show_error) {
  const QString wanted = qt::FromU16(name);
  const QDir styles(u":/styles"_qs);
  for (const QString& entry : styles.entryList(QDir::Files)) {
    QFile file(styles.filePath(entry));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray sheet = file.readAll();
    const std::optional<std::string> stored = StyleSheetName({sheet.constData(), static_cast<std::size_t>(sheet.size())});
    if (!stored || qt::FromUtf8(*stored).compare(wanted, Qt::CaseInsensitive) != 0) continue;
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_qs));
    qApp->setStyleSheet(QString::fromUtf8(sheet));
    return true;
  }
  if (show_error) {
    ShowBox(QMessageBox::Critical, qt::FromU16(kStyleErrorCaption), qt::FromU16(StyleNotFoundText(name)),
            qt::FromU16(kCloseButtonText));
  }
  return false;
}

struct ApplicationHost::Impl {
  explicit Impl(char* program) : qtArgv{program, nullptr}, qtApplication(qtArgc, qtArgv.data()) {
    Application = &application;
  }
  ~Impl() { Application = nullptr; }

  // The arguments are the program's own: Qt is given none, so a file's name is never an option.
  int qtArgc = 1;
  std::array<char*, 2> qtArgv;
  GuardedApplication qtApplication;
  TApplication application;
};

ApplicationHost::ApplicationHost(int argc, char** argv)
    : impl_(std::make_unique<Impl>(argc > 0 && argv[0] != nullptr ? argv[0] : ProgramName())) {
  SetParams(ArgumentsFromArgv(argc, argv));
}

ApplicationHost::~ApplicationHost() = default;

int RunProgram(int argc, char** argv, const std::function<void()>& startup) {
  if (!HasDisplay()) {
    std::fputs("orvanta: no display is available (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    return 1;
  }
  const ApplicationHost host(argc, argv);
  try {
    startup();
  } catch (...) {
    ShowBox(QMessageBox::Critical, qt::FromU16(kStartupFailureCaption), qt::FromU16(CurrentFailureMessage()),
            qt::FromU16(kOkButtonText));
    return 1;
  }
  return 0;
}

}  // namespace orvanta::platform
