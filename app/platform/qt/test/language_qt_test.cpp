// The toolkit's own texts in the user's language: started once per language by the test suite.
#include "support_qt.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <map>
#include <string>

using namespace orvanta;
using namespace orvanta::platform;
using namespace orvanta::test;

namespace {

// The language the suite was started for, given as the first argument ("ja" or "en").
QString g_language;

// The actions of a read-only box's context menu, in each language.
const std::map<QString, QStringList> kReadOnlyMenu = {
    {u"ja"_qs, {u"コピー(&C)"_qs, u"すべてを選択"_qs}},
    {u"en"_qs, {u"&Copy"_qs, u"Select All"_qs}},
};

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void boxMenuSpeaksTheUsersLanguage();
};

void LanguageTest::boxMenuSpeaksTheUsersLanguage() {
  const auto expected = kReadOnlyMenu.find(g_language);
  QVERIFY2(expected != kReadOnlyMenu.end(), qPrintable(u"no texts for the language "_qs + g_language));
  const auto form = CreateMainForm();
  const std::unique_ptr<QMenu> menu(ChildOf<QLineEdit>(*form, "E_fn")->createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);
  }
  QCOMPARE(texts, expected->second);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_language = QString::fromUtf8(argv[1]);
  argv[1] = argv[0];
  ApplicationHost host(argc - 1, argv + 1);
  LanguageTest test;
  return QTest::qExec(&test, argc - 1, argv + 1);
}

#include "language_qt_test.moc"
