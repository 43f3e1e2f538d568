// The application shell: the main window's controls and properties, the boxes and the style.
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
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

class FormTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void boxesOfTheControlTable_data();
  void boxesOfTheControlTable();
  void labelsAreWholeAtTheDesignSize_data();
  void labelsAreWholeAtTheDesignSize();
  void windowProperties();
  void statusLineFollowsTheWindowsWidth();
  void tabOrderAndFirstFocus();
  void timerIsOffAtStart();
  void timerKeepsItsDueTimeWhenArmedAgain();
  void timerRefusedBySystemIsOutOfResources();
  void missingControlIsAReadError();
  void errorBoxText_data();
  void errorBoxText();
  void errorBoxShowsTheFailure();
  void messageBoxHasOneOkButton();
  void messageBoxTextStandsInTheMiddle();
  void boxesAreNamedByTheirLabels_data();
  void boxesAreNamedByTheirLabels();
  void statusLineIsReadByItsText();
  void styleIsFoundInAnyLetterCase();
  void missingStyleSaysSoAndKeepsTheSystemLook();
  void startUpCreatesTheFormThenRunsUntilClosed();
};

void FormTest::boxesOfTheControlTable_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  for (const EditDesign& edit : kEditDesigns) {
    const DesignedRect& r = edit.rect;
    QTest::newRow(edit.name) << QString::fromUtf8(edit.name) << QRect(r.x, r.y, r.width, r.height);
  }
}

void FormTest::boxesOfTheControlTable() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  const auto form = CreateMainForm();
  auto* edit = WindowOf(*form)->findChild<QLineEdit*>(name);
  QVERIFY(edit != nullptr);
  QCOMPARE(edit->geometry(), geometry);
  QVERIFY(edit->isReadOnly());
  QVERIFY(edit->text().isEmpty());
  QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);
}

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
  QCOMPARE(window->windowTitle(), u"Illustrator®ファイルのファイルバージョン確認"_qs);
  QCOMPARE(form->Caption(), u"Illustrator®ファイルのファイルバージョン確認");
  QCOMPARE(window->size(), QSize(621, 127));
  QVERIFY(!window->testAttribute(Qt::WA_Moved));  // placed by the window system
  const Qt::WindowFlags flags = window->windowFlags();
  QVERIFY(flags & Qt::WindowSystemMenuHint);
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(window->minimumSize() != window->maximumSize());  // resizable
  QCOMPARE(window->font().family(), u"Tahoma"_qs);
  QCOMPARE(window->font().pixelSize(), 11);
  QVERIFY(!window->windowIcon().isNull());
  QVERIFY(window->windowIcon().availableSizes().contains(QSize(32, 32)));
  QVERIFY(!window->isVisible());

  auto* bar = ChildOf<QStatusBar>(*form, "StatusBar1");
  QVERIFY(bar != nullptr);
  QCOMPARE(bar->geometry(), QRect(0, 108, 621, 19));
  QCOMPARE(bar->currentMessage(), Q(PromptText));
  QCOMPARE(form->StatusBar1.SimpleText(), PromptText);
  QVERIFY(bar->isSizeGripEnabled());
  QCOMPARE(bar->font(), QApplication::font());
}

void FormTest::statusLineFollowsTheWindowsWidth() {
  const auto form = CreateMainForm();
  QWidget* window = WindowOf(*form);
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  window->resize(800, 200);
  QCOMPARE(ChildOf<QStatusBar>(*form, "StatusBar1")->geometry(), QRect(0, 181, 800, 19));
  QCOMPARE(ChildOf<QLineEdit>(*form, "E_fn")->geometry(), QRect(185, 8, 429, 21));
}

void FormTest::tabOrderAndFirstFocus() {
  const auto form = CreateMainForm();
  auto* fn = ChildOf<QLineEdit>(*form, "E_fn");
  auto* ver = ChildOf<QLineEdit>(*form, "E_Ver");
  auto* creator = ChildOf<QLineEdit>(*form, "E_Creator");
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

void FormTest::timerIsOffAtStart() {
  const auto form = CreateMainForm();
  QVERIFY(!form->Timer1.Enabled());
  QCOMPARE(form->Timer1.Interval(), 50);
}

void FormTest::timerKeepsItsDueTimeWhenArmedAgain() {
  const auto form = CreateMainForm();
  int ticks = 0;
  form->Timer1.OnTimer = [&](TObject*) { ++ticks; };
  form->Timer1.SetEnabled(true);
  // Let the tick fall due without handling events, then arm again: the due tick still comes.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 80) {
  }
  form->Timer1.SetEnabled(true);
  QCoreApplication::processEvents();
  QCOMPARE(ticks, 1);
  form->Timer1.SetEnabled(false);
  QTest::qWait(120);
  QCOMPARE(ticks, 1);
}

void FormTest::missingControlIsAReadError() {
  const auto form = CreateMainForm();
  try {
    const TLabel label(*form, "Label9");
    QFAIL("no failure");
  } catch (const EReadError& error) {
    QCOMPARE(Q(error.Message()), u"コントロール Label9 がフォームにありません"_qs);
  }
  // A control of another kind is not taken for the one asked for.
  try {
    const TEdit edit(*form, "Label1");
    QFAIL("no failure");
  } catch (const EReadError& error) {
    QCOMPARE(Q(error.Message()), u"コントロール Label1 がフォームにありません"_qs);
  }
}

void FormTest::timerRefusedBySystemIsOutOfResources() {
  const auto form = CreateMainForm();
  form->Timer1.SetInterval(-1);  // a period the system refuses
  try {
    form->Timer1.SetEnabled(true);
    QFAIL("no failure");
  } catch (const EOutOfResources& error) {
    QCOMPARE(Q(error.Message()), u"タイマーを取得できません"_qs);
  }
  QVERIFY(!form->Timer1.Enabled());
}

void FormTest::errorBoxText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  for (const ErrorBoxTextCase& c : kErrorBoxTextCases) QTest::newRow(c.name) << Q(c.message) << Q(c.shown);
}

void FormTest::errorBoxText() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(Q(ErrorBoxText(U(message))), shown);
}

void FormTest::errorBoxShowsTheFailure() {
  ModalWatcher watcher;
  Application->ShowException(EOutOfResources(u"タイマーを取得できません"));
  Application->ShowException(EFOpenError(u"<b>not markup</b>"));
  Application->ShowException(EReadError(u""));
  QCOMPARE(watcher.Seen().size(), 3u);
  const BoxSeen& box = watcher.Seen()[0];
  QCOMPARE(box.caption, u"Orvanta"_qs);
  QCOMPARE(box.text, u"タイマーを取得できません."_qs);
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.buttons, QStringList{u"OK"_qs});
  QCOMPARE(watcher.Seen()[1].textFormat, Qt::PlainText);
  QCOMPARE(watcher.Seen()[2].text, QString());
}

void FormTest::messageBoxHasOneOkButton() {
  ModalWatcher watcher;
  ShowMessage(kRefusalMessage);
  QCOMPARE(watcher.Seen().size(), 1u);
  const BoxSeen& box = watcher.Seen()[0];
  QCOMPARE(box.caption, u"Orvanta"_qs);
  QCOMPARE(box.text, Q(kRefusalMessage));
  QCOMPARE(box.icon, QMessageBox::NoIcon);
  QCOMPARE(box.buttons, QStringList{u"OK"_qs});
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

void FormTest::styleIsFoundInAnyLetterCase() {
  qApp->setStyleSheet(QString());
  ModalWatcher watcher;
  QVERIFY(TStyleManager::TrySetStyle(u"aqua LIGHT slate"));
  QVERIFY(watcher.Seen().empty());
  QVERIFY(qApp->styleSheet().startsWith(u"/* Aqua Light Slate */"_qs));
  // The sheet reaches the widgets: a box takes its background from it.
  const auto form = CreateMainForm();
  ChildOf<QLineEdit>(*form, "E_fn")->ensurePolished();
  QCOMPARE(ChildOf<QLineEdit>(*form, "E_fn")->palette().color(QPalette::Base), QColor(0xfb, 0xfd, 0xfe));
  qApp->setStyleSheet(QString());
}

void FormTest::missingStyleSaysSoAndKeepsTheSystemLook() {
  qApp->setStyleSheet(QString());
  ModalWatcher watcher;
  QVERIFY(!TStyleManager::TrySetStyle(u"Aqua Light"));
  QCOMPARE(watcher.Seen().size(), 1u);
  const BoxSeen& box = watcher.Seen()[0];
  QCOMPARE(box.caption, u"エラー"_qs);
  QCOMPARE(box.text, u"スタイル 'Aqua Light' が見つかりません"_qs);
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.buttons, QStringList{u"閉じる(&C)"_qs});
  QVERIFY(qApp->styleSheet().isEmpty());
  QVERIFY(!TStyleManager::TrySetStyle(u"Aqua Light", false));
  QCOMPARE(watcher.Seen().size(), 1u);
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
