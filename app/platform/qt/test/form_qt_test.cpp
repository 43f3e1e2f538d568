// What the window does on Qt beyond the layer's contract: the labels' ink, the window's place and
// icon, focus, the boxes' layout, accessibility and the application's run.
#include "failure_texts.h"
#include "form_tables.h"
#include "modal_watcher_qt.h"
#include "support_qt.h"

#include <orvanta/header.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

class FormTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void labelsAreWholeAtTheDesignSize_data();
  void labelsAreWholeAtTheDesignSize();
  void windowProperties();
  void tabOrderAndFirstFocus();
  void errorBoxShowsPlainText();
  void messageBoxIsCentredWithOkForEnterAndEsc();
  void messageBoxTextStandsInTheMiddle();
  void longTextsKeepTheBoxOnTheScreen_data();
  void longTextsKeepTheBoxOnTheScreen();
  void boxesAreNamedByTheirLabels_data();
  void boxesAreNamedByTheirLabels();
  void statusLineIsReadByItsText();
  void startUpCreatesTheFormThenRunsUntilClosed();
};

namespace {

// The smallest rectangle of `area` whose pixels differ clearly from the area's commonest colour.
QRect InkOf(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  }
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first;
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 60) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// The ink of `caption` drawn alone, with room all round.
QRect InkAlone(const QString& caption, const QFont& font) {
  QImage image(600, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(20, 40, caption);
  painter.end();
  return InkOf(image, image.rect());
}

}  // namespace

void FormTest::labelsAreWholeAtTheDesignSize_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("designed");
  for (const LabelDesign& label : kLabelDesigns) {
    const DesignedRect& r = label.rect;
    QTest::newRow(label.name) << QString::fromUtf8(label.name) << Q(label.caption) << QRect(r.x, r.y, r.width, r.height);
  }
}

void FormTest::labelsAreWholeAtTheDesignSize() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, designed);
  QVERIFY2(QFontDatabase::hasFamily(u"IPAPGothic"_qs), "the proportional Gothic IPA P Gothic is not installed");
  const auto form = CreateMainForm();
  QWidget* window = WindowOf(*form);
  auto* label = window->findChild<QLabel*>(name);
  QVERIFY(label != nullptr);
  QCOMPARE(label->text(), caption);
  QVERIFY(label->alignment() & Qt::AlignRight);
  // The form's font at its designed size, never shrunk to fit.
  QCOMPARE(label->font().pixelSize(), 11);
  QCOMPARE(label->font().families().value(1), u"IPAPGothic"_qs);
  // The right edge stays at 179, six pixels left of the boxes; a wider caption grows to the left.
  const QRect placed = label->geometry();
  QCOMPARE(placed.x() + placed.width(), 179);
  QVERIFY(placed.left() >= 0 && placed.left() <= designed.left());
  QVERIFY(placed.width() >= QFontMetrics(label->font()).horizontalAdvance(caption));

  // What is drawn is the whole caption: its ink is as wide and as tall as the caption's alone.
  const QImage shot = window->grab().toImage();
  const QRect ink = InkOf(shot, placed);
  const QRect alone = InkAlone(caption, label->font());
  const QString seen = QStringLiteral("ink %1x%2 at %3, alone %4x%5")
                           .arg(ink.width()).arg(ink.height()).arg(ink.left()).arg(alone.width()).arg(alone.height());
  QVERIFY2(std::abs(ink.width() - alone.width()) <= 1 && std::abs(ink.height() - alone.height()) <= 1, qPrintable(seen));
  QVERIFY2(alone.height() >= 10, qPrintable(seen));  // full-size kanji, not a shrunk row
  QVERIFY2(ink.right() < 185, qPrintable(seen));
}

void FormTest::windowProperties() {
  const auto form = CreateMainForm();
  QWidget* window = WindowOf(*form);
  QCOMPARE(window->windowTitle(), Q(form->Caption()));
  QVERIFY(!window->testAttribute(Qt::WA_Moved));  // placed by the window system
  QVERIFY(!window->windowIcon().isNull());
  QVERIFY(window->windowIcon().availableSizes().contains(QSize(32, 32)));

  auto* bar = ChildOf<QStatusBar>(*form, "StatusBar1");
  QVERIFY(bar != nullptr);
  QCOMPARE(bar->geometry(), QRect(0, 108, 621, 19));
  QCOMPARE(bar->currentMessage(), Q(PromptText));
  QVERIFY(bar->isSizeGripEnabled());
  QCOMPARE(bar->font(), QApplication::font());
}

void FormTest::tabOrderAndFirstFocus() {
  const auto form = CreateMainForm();
  auto* fn = ChildOf<QLineEdit>(*form, "E_fn");
  auto* ver = ChildOf<QLineEdit>(*form, "E_Ver");
  auto* creator = ChildOf<QLineEdit>(*form, "E_Creator");
  for (QLineEdit* box : {fn, ver, creator}) QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
  QCOMPARE(fn->nextInFocusChain(), ver);
  QCOMPARE(ver->nextInFocusChain(), creator);

  form->Show();
  QWidget* window = WindowOf(*form);
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  QTRY_COMPARE(QApplication::focusWidget(), fn);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTRY_COMPARE(QApplication::focusWidget(), ver);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTRY_COMPARE(QApplication::focusWidget(), creator);
  // Read-only: typing changes nothing.
  QTest::keyClicks(creator, "abc");
  QVERIFY(creator->text().isEmpty());
}

void FormTest::errorBoxShowsPlainText() {
  ModalWatcher watcher;
  Application->ShowException(EFOpenError(u"<b>not markup</b>"));
  QCOMPARE(watcher.Seen().size(), 1u);
  QCOMPARE(watcher.Seen()[0].textFormat, Qt::PlainText);
}

void FormTest::messageBoxIsCentredWithOkForEnterAndEsc() {
  ModalWatcher watcher;
  ShowMessage(kRefusalMessage);
  QCOMPARE(watcher.Seen().size(), 1u);
  const BoxSeen& box = watcher.Seen()[0];
  QCOMPARE(box.defaultButton, u"OK"_qs);
  QCOMPARE(box.escapeButton, u"OK"_qs);
  QCOMPARE(box.textFormat, Qt::PlainText);
  const QPoint screen_centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  QVERIFY2((box.geometry.center() - screen_centre).manhattanLength() <= 4,
           qPrintable(QStringLiteral("box centre %1,%2").arg(box.geometry.center().x()).arg(box.geometry.center().y())));
}

void FormTest::messageBoxTextStandsInTheMiddle() {
  // The box has no icon, so the text's margins left and right are the same.
  int left = -1;
  int right = -1;
  ModalWatcher watcher([&](QMessageBox* box) {
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text() != box->text() || !label->isVisible()) continue;
      left = label->mapTo(box, label->contentsRect().topLeft()).x();
      right = box->width() - left - label->fontMetrics().horizontalAdvance(label->text());
    }
    return true;
  });
  ShowMessage(kRefusalMessage);
  QCOMPARE(watcher.Seen().size(), 1u);
  QVERIFY2(left >= 0 && std::abs(left - right) <= 2,
           qPrintable(QStringLiteral("text %1 px from the left edge, %2 px from the right").arg(left).arg(right)));
}

void FormTest::longTextsKeepTheBoxOnTheScreen_data() {
  QTest::addColumn<bool>("errorBox");
  QTest::addColumn<QString>("text");
  QString segments;  // a path of 9,655 bytes in folders of 15
  while (segments.size() < 9640) segments += u"/folder-0123456"_qs;
  const QString open_failure = u"ファイル "_qs + segments + u"/x.ai は開けません。 No such file or directory "_qs;
  QTest::newRow("PathOfManyFolders") << true << open_failure;
  QTest::newRow("OneNameWithoutABreak") << true << (u"ファイル /tmp/"_qs + QString(3000, u'x') + u".ai は開けません。 "_qs);
  QTest::newRow("JapaneseWithoutBlanks") << false << QString(4000, u'漢');
  QTest::newRow("ManyLines") << false << (u"line\n"_qs).repeated(300);
}

void FormTest::longTextsKeepTheBoxOnTheScreen() {
  QFETCH(bool, errorBox);
  QFETCH(QString, text);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QRect button_area;
  QString shown;
  ModalWatcher watcher([&](QMessageBox* box) {
    QAbstractButton* button = box->buttons().value(0);
    if (button != nullptr && button->isVisible()) {
      button_area = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    // The box shows the whole text: in its label, laid out in full inside the box, or in a view
    // that scrolls what does not fit.
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      shown = label->text();
      if (label->heightForWidth(label->width()) > label->height()) shown += u" (cut at the bottom)"_qs;
      if (!box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size()))) shown += u" (beyond the box)"_qs;
    }
    for (QTextEdit* view : box->findChildren<QTextEdit*>()) {
      if (!view->isVisible()) continue;
      shown = view->toPlainText();
      const bool fits = view->document()->size().height() <= view->viewport()->height();
      if (!fits && !view->verticalScrollBar()->isVisible()) shown += u" (cut, without a scroll bar)"_qs;
      if (view->horizontalScrollBar()->maximum() > 0) shown += u" (wider than the view)"_qs;
    }
    return true;
  });
  if (errorBox) {
    Application->ShowException(EFOpenError(U(text)));
  } else {
    ShowMessage(U(text));
  }
  QCOMPARE(watcher.Seen().size(), 1u);
  const BoxSeen& box = watcher.Seen()[0];
  const auto describe = [](const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  QVERIFY2(screen.contains(box.geometry), qPrintable(u"box "_qs + describe(box.geometry) + u" on "_qs + describe(screen)));
  QVERIFY2(screen.contains(button_area) && !button_area.isEmpty(), qPrintable(u"button "_qs + describe(button_area)));
  QCOMPARE(box.text, errorBox ? Q(ErrorBoxText(U(text))) : text);  // what is copied: the text as it is
  QCOMPARE(shown, box.text);
}

void FormTest::boxesAreNamedByTheirLabels_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("label");
  for (const LabelDesign& label : kLabelDesigns) {
    QTest::newRow(label.box) << QString::fromUtf8(label.box) << QString::fromUtf8(label.name);
  }
}

void FormTest::boxesAreNamedByTheirLabels() {
  QFETCH(QString, box);
  QFETCH(QString, label);
  const auto form = CreateMainForm();
  auto* edit = WindowOf(*form)->findChild<QLineEdit*>(box);
  auto* caption = WindowOf(*form)->findChild<QLabel*>(label);
  QVERIFY(edit != nullptr && caption != nullptr);
  QCOMPARE(caption->buddy(), edit);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->text(QAccessible::Name), caption->text());
  // Qt's relation "Label": the other object is this one's label.
  const auto labels = accessible->relations(QAccessible::Label);
  QCOMPARE(labels.size(), 1);
  QCOMPARE(labels.front().first->object(), caption);
}

void FormTest::statusLineIsReadByItsText() {
  const auto form = CreateMainForm();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ChildOf<QStatusBar>(*form, "StatusBar1"));
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->text(QAccessible::Name), Q(PromptText));
  form->StatusBar1.SetSimpleText(u"検索中");
  QCOMPARE(accessible->text(QAccessible::Name), u"検索中"_qs);
}

namespace {

class FailingForm;
// The reference that start-up hands to CreateForm, as the creation handler sees it.
FailingForm** g_reference = nullptr;

// A form whose creation handler fails, and checks that its reference was set first.
class FailingForm : public TForm {
 public:
  FailingForm() : TForm("TFORM1") {
    OnCreate = [this](TObject*) {
      setBeforeCreate = g_reference != nullptr && *g_reference == this;
      visibleInCreate = WindowOf(*this)->isVisible();
      throw EOutOfResources(u"タイマーを取得できません");
    };
  }
  bool setBeforeCreate = false;
  bool visibleInCreate = true;
};

}  // namespace

void FormTest::startUpCreatesTheFormThenRunsUntilClosed() {
  FailingForm* form = nullptr;
  {
    ModalWatcher watcher;
    g_reference = &form;
    Application->CreateForm(form);
    g_reference = nullptr;
    QCOMPARE(watcher.Seen().size(), 1u);
    QCOMPARE(watcher.Seen()[0].text, u"タイマーを取得できません."_qs);
  }
  QVERIFY(form != nullptr);
  QCOMPARE(Application->MainForm(), form);
  QVERIFY(form->setBeforeCreate);
  QVERIFY(!form->visibleInCreate);

  // Creation went on: Run shows the window, and closing it ends the message loop.
  bool shown = false;
  QTimer::singleShot(50, [&] {
    shown = WindowOf(*form)->isVisible();
    form->Close();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  watchdog.start(10000);
  Application->Run();
  QVERIFY(watchdog.isActive());
  QVERIFY(shown);
}

int main(int argc, char** argv) {
  ApplicationHost host(argc, argv);
  Application->SetTitle(u"Orvanta");
  FormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "form_qt_test.moc"
