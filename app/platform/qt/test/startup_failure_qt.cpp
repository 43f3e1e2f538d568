// A program whose start-up fails: it reports what the last-resort box showed, then exits.
#include <platform/application.h>

#include <orvanta/header.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace orvanta::platform;

int main(int argc, char** argv) {
  return RunProgram(argc, argv, [] {
    Application->Initialize();
    Application->SetTitle(u"Orvanta");
    // Parented to the application, the watcher outlives the failure that ends start-up.
    auto* watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      std::printf("%s|%s|%d\n", box->windowTitle().toUtf8().constData(),
                  box->text().toUtf8().constData(), static_cast<int>(box->icon()));
      std::fflush(stdout);
      box->buttons().front()->click();
    });
    watcher->start(10);
    throw orvanta::EFOpenError(u"フォームを作成できません");
  });
}
