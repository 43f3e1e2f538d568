// A second program that drags files, so that drops reach the window through the X server.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

// A window at a known place that starts a drag of the given files when the mouse is pressed.
class DragSource : public QWidget {
 public:
  explicit DragSource(QStringList files) : files_(std::move(files)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files_) urls << QUrl::fromLocalFile(file);
    mime->setUrls(urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("drop %s\n", action == Qt::CopyAction ? "accepted" : "refused");
    std::fflush(stdout);
  }

 private:
  QStringList files_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList files = QApplication::arguments();
  files.removeFirst();
  DragSource source(files);
  source.setWindowTitle(QStringLiteral("drag source"));
  source.setGeometry(0, 300, 200, 100);
  source.show();
  return QApplication::exec();
}
