// The application object on Qt Widgets: the toolkit's start, the event loop, the carried styles.
#include "application_backend.h"
#include "form_window.h"
#include "text_qt.h"

#include <platform/application.h>
#include <platform/command_line.h>

#include <orvanta/header.h>
#include <orvanta/messages.h>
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
    std::string line = std::string("orvanta: ") + Translated("no display could be opened");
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

}  // namespace

void TApplication::Run() {
  if (TForm* main = MainForm()) {
    main->Show();
    QApplication::exec();
  }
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

namespace backend {

bool CanStart() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
  std::fprintf(stderr, "orvanta: %s\n",
               Translated("no display is available (DISPLAY and WAYLAND_DISPLAY are not set)"));
  return false;
}

void Initialize() {
  if (QFile::exists(u":/icons/MAINICON.png"_qs)) QApplication::setWindowIcon(QIcon(u":/icons/MAINICON.png"_qs));
  if (QFile version(u":/VERSION"_qs); version.open(QIODevice::ReadOnly)) {
    QCoreApplication::setApplicationVersion(QString::fromUtf8(version.readAll()).trimmed());
  }
}

std::vector<std::string> CarriedStyleSheets() {
  std::vector<std::string> sheets;
  const QDir styles(u":/styles"_qs);
  for (const QString& entry : styles.entryList(QDir::Files)) {
    QFile file(styles.filePath(entry));
    if (!file.open(QIODevice::ReadOnly)) continue;
    sheets.push_back(file.readAll().toStdString());
  }
  return sheets;
}

void ApplyStyleSheet(const std::string& sheet) {
  QApplication::setStyle(QStyleFactory::create(u"Fusion"_qs));
  qApp->setStyleSheet(QString::fromStdString(sheet));
}

}  // namespace backend
}  // namespace orvanta::platform
