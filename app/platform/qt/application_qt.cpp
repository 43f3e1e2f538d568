// The application object and the style manager on Qt Widgets.
#include "boxes.h"
#include "failure_texts.h"
#include "form_window.h"
#include "style_sheet.h"
#include "text_qt.h"

#include <platform/application.h>
#include <platform/command_line.h>

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

char* ProgramName() {
  static char name[] = "orvanta";
  return name;
}

// While the toolkit brings up its window system, its messages are held back: when no display
// can be opened it would end the process with a core dump after several lines; instead the
// program says so in one line and exits with 1. Once it is up, the held messages go out.
class PlatformStart {
 public:
  PlatformStart() : previous_(qInstallMessageHandler(&PlatformStart::Hold)) {}
  PlatformStart(const PlatformStart&) = delete;
  PlatformStart& operator=(const PlatformStart&) = delete;
  ~PlatformStart() { End(); }

  void End() {
    if (ended_) return;
    ended_ = true;
    qInstallMessageHandler(previous_);
    for (const Held& message : Messages()) {
      const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
      if (previous_ != nullptr) previous_(message.type, context, message.text);
    }
    Messages().clear();
  }

 private:
  struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
  };
  static std::vector<Held>& Messages() {
    static std::vector<Held> messages;
    return messages;
  }
  static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
      std::fputs(NoDisplayLine().c_str(), stderr);
      std::fflush(stderr);
      std::_Exit(1);
    }
    Messages().push_back({type, QByteArray(context.category != nullptr ? context.category : ""), text});
  }
  static std::string NoDisplayLine() {
    std::string line = "orvanta: no display could be opened";
    const char* separator = " (";
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == '\0') continue;
      line += separator + std::string(name) + '=' + value;
      separator = ", ";
    }
    if (*separator == ',') line += ')';
    return line + '\n';
  }

  QtMessageHandler previous_;
  bool ended_ = false;
};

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
    ShowErrorBox(title_, ErrorBoxText(MessageOf(error)));
  } catch (...) {
    std::fputs("orvanta: could not show an error\n", stderr);
  }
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
    ShowStyleErrorBox(StyleNotFoundText(name));
  }
  return false;
}

struct ApplicationHost::Impl {
  explicit Impl(char* program)
      : qtArgv{program, nullptr}, qtApplication(qtArgc, qtArgv.data()) {
    platformStart.End();
    // The toolkit's own texts (the boxes' context menus and the like) in the user's language.
    if (toolkitTexts.load(QLocale(), u"qtbase"_qs, u"_"_qs, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(&toolkitTexts);
    }
    Application = &application;
  }
  ~Impl() { Application = nullptr; }

  PlatformStart platformStart;
  // The arguments are the program's own: Qt is given none, so a file's name is never an option.
  int qtArgc = 1;
  std::array<char*, 2> qtArgv;
  GuardedApplication qtApplication;
  QTranslator toolkitTexts;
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
    ShowStartupFailureBox(CurrentFailureMessage());
    return 1;
  }
  return 0;
}

}  // namespace orvanta::platform
