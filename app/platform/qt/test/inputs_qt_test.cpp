// The two roads a path comes in by (command line, drop) and the deferred scan run.
#include "modal_watcher_qt.h"
#include "support_qt.h"

#include <orvanta/header.h>

#include <QDir>
#include <QElapsedTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>

#include <unistd.h>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

namespace {

const QString kUnknown = u"不明"_qs;
const QString kOneFileOnly = u"ファイルは一度に１つのみドロップしてください"_qs;

QByteArray Header(const QByteArray& creator, const QByteArray& version) {
  return "%!PS-Adobe-3.0 \r\n%%Creator: " + creator + "\r\n%%AI8_CreatorVersion: " + version +
         "\r\n%%For: (tester) ()\r\n%%EndComments\r\n" + QByteArray(40, ' ');
}

// What a drag from a file manager carries: local files as URLs.
std::unique_ptr<QMimeData> FileUrls(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

// Drags `data` over the window and drops it, as the window system would; returns whether the
// window accepted the drag when it entered.
bool DragAndDrop(QWidget* window, const QMimeData& data) {
  const QPoint at(300, 50);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  const bool accepted = enter.isAccepted();
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  return accepted;
}

}  // namespace

class InputsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();

  void commandLineFileIsScannedOnTheFirstTick();
  void commandLineRefusalIsShownBeforeTheWindow();
  void commandLineWithoutArgumentLeavesTheWindowEmpty();
  void commandLineRelativePathIsShownAsTyped();
  void commandLineArgumentIsKeptWhole();
  void droppedFileIsScannedOnTheNextTick();
  void fileWithoutHeaderShowsUnknown();
  void refusedDropChangesNothing();
  void severalFilesAreRefusedAsAWhole();
  void dragWithoutLocalFilesIsNotTaken();
  void longDroppedNamesArriveWhole();
  void refusedDropWhilePendingKeepsThePendingRun();
  void tickRunsWhileARefusalIsOnScreen();
  void refusedTimerIsReportedAndNothingRuns();

 private:
  QString Write(const QString& name, const QByteArray& content);
  void Drop(const QStringList& paths) { DragAndDrop(WindowOf(*form_), *FileUrls(paths)); }
  QString Text(const char* box) const { return ChildOf<QLineEdit>(*form_, box)->text(); }
  QString Status() const { return Q(form_->StatusBar1.SimpleText()); }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TForm1> form_;
};

void InputsTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  form_ = CreateMainForm();
}

void InputsTest::cleanup() {
  form_.reset();
  Form1 = nullptr;
  dir_.reset();
}

QString InputsTest::Write(const QString& name, const QByteArray& content) {
  const QString path = dir_->filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(content);
  return path;
}

void InputsTest::commandLineFileIsScannedOnTheFirstTick() {
  const QString path = Write(u"logo.ai"_qs, Header("Adobe Illustrator(R) 24.0", "24.1.2"));
  form_ = CreateMainForm({U(path), u"second.txt"});
  QCOMPARE(Text("E_fn"), path);
  QVERIFY(form_->Timer1.Enabled());
  QCOMPARE(Text("E_Ver"), QString());  // nothing is scanned before the tick
  QTRY_COMPARE(Text("E_Ver"), u"Adobe Illustrator(R) 24.0"_qs);
  QCOMPARE(Text("E_Creator"), u"24.1.2"_qs);
  QCOMPARE(Status(), Q(PromptText));
  QVERIFY(!form_->Timer1.Enabled());
}

void InputsTest::commandLineRefusalIsShownBeforeTheWindow() {
  bool window_visible = true;
  ModalWatcher watcher([&](QMessageBox*) {
    window_visible = WindowOf(*Form1)->isVisible();
    return true;
  });
  form_ = CreateMainForm({u"/home/user/My", u"Files/logo.ai"});
  QCOMPARE(watcher.Seen().size(), 1u);
  QCOMPARE(watcher.Seen()[0].text, Q(kRefusalMessage));
  QVERIFY(!window_visible);
  QCOMPARE(Text("E_fn"), QString());
  QVERIFY(!form_->Timer1.Enabled());
}

void InputsTest::commandLineWithoutArgumentLeavesTheWindowEmpty() {
  ModalWatcher watcher;
  form_ = CreateMainForm({});
  QTest::qWait(100);
  QVERIFY(watcher.Seen().empty());
  QCOMPARE(Text("E_fn"), QString());
  QCOMPARE(Text("E_Ver"), QString());
  QVERIFY(!form_->Timer1.Enabled());
  QVERIFY(WindowOf(*form_)->acceptDrops());  // registered for drops whatever the command line
}

void InputsTest::commandLineRelativePathIsShownAsTyped() {
  Write(u"rel.eps"_qs, Header("Adobe Illustrator(R) 8.0", "8"));
  QDir::current().mkpath(dir_->filePath(u"sub"_qs));
  const QString previous = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir_->filePath(u"sub"_qs)));
  form_ = CreateMainForm({u"../rel.eps"});
  QCOMPARE(Text("E_fn"), u"../rel.eps"_qs);
  QTRY_COMPARE(Text("E_Creator"), u"8"_qs);
  QDir::setCurrent(previous);
  QCOMPARE(Text("E_Ver"), u"Adobe Illustrator(R) 8.0"_qs);
}

void InputsTest::commandLineArgumentIsKeptWhole() {
  // 40,000 code units, more than a box keeps by default; the run opens the whole name.
  const QString path = dir_->path() + u"/<b>"_qs + QString(40000 - dir_->path().size() - 7, u'x') + u".ai"_qs;
  QCOMPARE(path.size(), 40000);
  ModalWatcher watcher;
  form_ = CreateMainForm({U(path)});
  QCOMPARE(Text("E_fn"), path);
  QCOMPARE(U(Text("E_fn")), form_->E_fn.Text());
  // The end of a long path is out of sight: the tooltip shows it whole, as plain text.
  const QString tip = ChildOf<QLineEdit>(*form_, "E_fn")->toolTip();
  QVERIFY(Qt::mightBeRichText(tip));
  QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(), path);
  QTRY_COMPARE(watcher.Seen().size(), 1u);
  QVERIFY2(watcher.Seen()[0].text.contains(path), qPrintable(watcher.Seen()[0].text.left(80)));
}

void InputsTest::droppedFileIsScannedOnTheNextTick() {
  const QString path = Write(u"drop.EPS"_qs, Header("Adobe Illustrator(R) 17.0", "27.3.1"));
  const auto data = FileUrls({path});
  QVERIFY(DragAndDrop(WindowOf(*form_), *data));
  QTRY_COMPARE(Text("E_fn"), path);
  QTRY_COMPARE(Text("E_Creator"), u"27.3.1"_qs);
  QCOMPARE(Text("E_Ver"), u"Adobe Illustrator(R) 17.0"_qs);
  QCOMPARE(Status(), Q(PromptText));
}

void InputsTest::fileWithoutHeaderShowsUnknown() {
  Drop({Write(u"old.eps"_qs, "%!PS-Adobe-2.0\n%%Creator: someone\n" + QByteArray(100, 'x'))});
  QTRY_COMPARE(Text("E_Ver"), kUnknown);
  QCOMPARE(Text("E_Creator"), kUnknown);
  QCOMPARE(Status(), Q(PromptText));
}

void InputsTest::refusedDropChangesNothing() {
  ModalWatcher watcher;
  Drop({Write(u"notes.txt"_qs, Header("x", "y"))});
  QTRY_COMPARE(watcher.Seen().size(), 1u);
  QCOMPARE(watcher.Seen()[0].text, Q(kRefusalMessage));
  QCOMPARE(watcher.Seen()[0].caption, u"Orvanta"_qs);
  QCOMPARE(Text("E_fn"), QString());
  QVERIFY(!form_->Timer1.Enabled());
}

void InputsTest::severalFilesAreRefusedAsAWhole() {
  const QString first = Write(u"a.ai"_qs, Header("A", "1"));
  ModalWatcher watcher;
  Drop({first});
  QTRY_COMPARE(Text("E_fn"), first);
  Drop({Write(u"b.ai"_qs, Header("B", "2")), Write(u"c.ai"_qs, Header("C", "3"))});
  QTRY_COMPARE(watcher.Seen().size(), 1u);
  QCOMPARE(watcher.Seen()[0].text, kOneFileOnly);
  QCOMPARE(Text("E_fn"), first);
  // The run that was pending still comes, for the earlier file.
  QTRY_COMPARE(Text("E_Creator"), u"1"_qs);

  QStringList many;
  for (int i = 0; i < 10000; ++i) many << dir_->filePath(QStringLiteral("f%1.ai").arg(i));
  Drop(many);
  QTRY_COMPARE(watcher.Seen().size(), 2u);
  QCOMPARE(watcher.Seen()[1].text, kOneFileOnly);
  QCOMPARE(Text("E_fn"), first);
}

void InputsTest::dragWithoutLocalFilesIsNotTaken() {
  ModalWatcher watcher;
  QMimeData text;
  text.setText(u"/tmp/logo.ai"_qs);
  QVERIFY(!DragAndDrop(WindowOf(*form_), text));
  QMimeData web;
  web.setUrls({QUrl(u"https://example.org/logo.ai"_qs)});
  QVERIFY(!DragAndDrop(WindowOf(*form_), web));
  QTest::qWait(100);
  QVERIFY(watcher.Seen().empty());
  QCOMPARE(Text("E_fn"), QString());
  QVERIFY(!form_->Timer1.Enabled());
}

void InputsTest::longDroppedNamesArriveWhole() {
  // 300 code units in deep folders: the first 258 end inside a folder's name, not in ".ai".
  const QString deep = dir_->path() + u'/' + QString(120, u'd') + u'/' + QString(120, u'e');
  QVERIFY(QDir().mkpath(deep));
  const QString name = u"/"_qs + QString(300 - deep.size() - 4, u'f') + u".ai"_qs;
  QVERIFY(name.size() > 4);
  const QString path = Write(deep.mid(dir_->path().size() + 1) + name, Header("Deep", "3.0"));
  QCOMPARE(path.size(), 300);
  ModalWatcher watcher;
  Drop({path});
  QTRY_COMPARE(Text("E_Ver"), u"Deep"_qs);
  QCOMPARE(Text("E_fn"), path);
  QCOMPARE(Text("E_Creator"), u"3.0"_qs);

  // Another file whose name is the first 258 code units of the dropped one is not the one scanned.
  const QString folder = dir_->path() + u'/';
  const QString cut = Write(QString(258 - folder.size() - 3, u'n') + u".ai"_qs, Header("Cut", "1.0"));
  QCOMPARE(cut.size(), 258);
  const QString longer = Write(cut.mid(folder.size()) + u"x.ai"_qs, Header("Whole", "2.0"));
  Drop({longer});
  QTRY_COMPARE(Text("E_Ver"), u"Whole"_qs);
  QCOMPARE(Text("E_fn"), longer);
  QCOMPARE(Text("E_Creator"), u"2.0"_qs);
  QVERIFY(watcher.Seen().empty());
}

void InputsTest::refusedDropWhilePendingKeepsThePendingRun() {
  const QString path = Write(u"kept.ai"_qs, Header("Kept", "3.0"));
  ModalWatcher watcher;
  Drop({path});
  Drop({Write(u"kept.pdf"_qs, Header("Other", "9"))});
  QTRY_COMPARE(watcher.Seen().size(), 1u);
  QTRY_COMPARE(Text("E_Creator"), u"3.0"_qs);
  QCOMPARE(Text("E_fn"), path);
}

void InputsTest::tickRunsWhileARefusalIsOnScreen() {
  const QString path = Write(u"nested.ai"_qs, Header("Nested", "4.0"));
  // The refusal box stays open until the pending run has happened in its nested loop.
  QElapsedTimer open_for;
  bool run_while_open = false;
  ModalWatcher watcher([&](QMessageBox*) {
    if (!open_for.isValid()) open_for.start();
    run_while_open = Text("E_Ver") == u"Nested"_qs;
    return run_while_open || open_for.elapsed() > 5000;
  });
  Drop({path});
  QTRY_COMPARE(Text("E_fn"), path);
  Drop({Write(u"nested.doc"_qs, "x")});
  QTRY_COMPARE(watcher.Seen().size(), 1u);
  QVERIFY(run_while_open);
  QCOMPARE(watcher.Seen()[0].text, Q(kRefusalMessage));
  QCOMPARE(Text("E_fn"), path);
  QCOMPARE(Text("E_Creator"), u"4.0"_qs);
  QVERIFY(!form_->Timer1.Enabled());
}

void InputsTest::refusedTimerIsReportedAndNothingRuns() {
  const QString path = Write(u"timer.ai"_qs, Header("Timer", "7.0"));
  form_->Timer1.SetInterval(-1);  // a period the system refuses
  ModalWatcher watcher;
  Drop({path});
  QTRY_COMPARE(watcher.Seen().size(), 1u);
  QCOMPARE(watcher.Seen()[0].text, u"タイマーを取得できません."_qs);
  QCOMPARE(Text("E_fn"), path);
  QTest::qWait(120);
  QCOMPARE(Text("E_Ver"), QString());
}

int main(int argc, char** argv) {
  ApplicationHost host(argc, argv);
  Application->SetTitle(u"Orvanta");
  InputsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "inputs_qt_test.moc"
