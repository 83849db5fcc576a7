// SPDX-License-Identifier: GPL-3.0-or-later
// The reveal chord on real keyboard layouts: an X server's keymap set with
// setxkbmap, the keys pressed through the server (xdotool, by key code, as a
// keyboard presses them), the game on Qt's X11 platform.  Run by
// under-openbox.sh; elsewhere skipped.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "WindowFixture.h"

namespace {

// What Qt names the keys of the Russian layout: their capital letters.
constexpr int kCyrillicEr = 0x0420;  // Р, on the US H
constexpr int kCyrillicO = 0x041E;   // О, on the US J

// The X key code of the key that carries H on a US keyboard.
constexpr int kUsH = 43;

// Runs xdotool with these arguments; false when it failed.
bool XDoTool(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// What Qt made of the presses of the H key: its key and whether it was a
// repeat.
class KeyWatch : public QObject {
 public:
  explicit KeyWatch(int code) : code_(code) { qApp->installEventFilter(this); }
  ~KeyWatch() override { qApp->removeEventFilter(this); }
  QList<int> keys;
  int repeats = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && watched == Form1) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->nativeScanCode() == static_cast<quint32>(code_)) {
        if (k->isAutoRepeat())
          ++repeats;
        else
          keys << k->key();
      }
    }
    return false;
  }

 private:
  int code_;
};

}  // namespace

class KeyboardLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void chordByTheKeyOnEveryLayout_data();
  void chordByTheKeyOnEveryLayout();
};

void KeyboardLayoutTest::initTestCase() {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    QSKIP("needs an X server (run by under-openbox.sh)");
  for (const char* tool : {"setxkbmap", "xdotool"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      QSKIP(qPrintable(QStringLiteral("no %1").arg(QLatin1String(tool))));
}

// A case that failed half-way leaves no key held for the next.
void KeyboardLayoutTest::cleanup() {
  XDoTool({QStringLiteral("keyup"), QStringLiteral("shift"), QStringLiteral("alt"),
           QString::number(kUsH), QString::number(kUsH + 1)});
}

void KeyboardLayoutTest::chordByTheKeyOnEveryLayout_data() {
  QTest::addColumn<QString>("layouts");   // as setxkbmap takes them
  QTest::addColumn<QString>("variants");
  QTest::addColumn<int>("code");          // the X key code of the key with H
  QTest::addColumn<int>("qtKey");         // what Qt names that key there
  QTest::newRow("ru") << "ru" << "" << kUsH << kCyrillicEr;
  QTest::newRow("ru,us") << "ru,us" << "," << kUsH << kCyrillicEr;
  QTest::newRow("us,ru") << "us,ru" << "," << kUsH << int(Qt::Key_H);
  QTest::newRow("de") << "de" << "" << kUsH << int(Qt::Key_H);
  // Dvorak's H is on the key right of the US H: that key, not the US
  // position, is the chord's under the Russian layout.  (The first layout is
  // the active one: xdotool makes it so for each key it presses by code.)
  QTest::newRow("ru,us(dvorak)") << "ru,us" << ",dvorak" << kUsH + 1 << kCyrillicO;
}

void KeyboardLayoutTest::chordByTheKeyOnEveryLayout() {
  QFETCH(QString, layouts);
  QFETCH(QString, variants);
  QFETCH(int, code);
  QFETCH(int, qtKey);
  QVERIFY(QProcess::execute(QStringLiteral("setxkbmap"),
                            {QStringLiteral("-layout"), layouts, QStringLiteral("-variant"),
                             variants}) == 0);

  WindowFixture fx;
  QVERIFY(fx.Show());
  QCOMPARE(QApplication::focusWidget(), Form1);
  KeyWatch watch(code);
  const QString key = QString::number(code);
  // The game has heard of the keymap and its active layout once the key,
  // pressed alone, is the layout's own (the window ignores it).
  QTRY_VERIFY_WITH_TIMEOUT(
      (XDoTool({QStringLiteral("key"), key}), QTest::qWait(50),
       !watch.keys.isEmpty() && watch.keys.back() == qtKey),
      5000);
  watch.keys.clear();
  SpokenLog spoken;
  const QString hint = QStringLiteral("Кряк! ") +
                       QString::number(FormNumber(Engine->ComputerSecret, Engine->Digits));

  // A press, held past the keyboard's repeat delay (660 ms on an X server),
  // then let go.
  QVERIFY(XDoTool({QStringLiteral("keydown"), QStringLiteral("shift+alt+") + key}));
  QTRY_COMPARE(Form1->Label1->Caption(), hint);
  QTRY_VERIFY_WITH_TIMEOUT(watch.repeats >= 3, 5000);
  QVERIFY(XDoTool({QStringLiteral("keyup"), key}));
  QTRY_COMPARE(Form1->Label1->Caption(), QString());
  QVERIFY(XDoTool({QStringLiteral("keyup"), QStringLiteral("shift+alt")}));
  // The key was the layout's own, not a letter xdotool mapped for itself.
  // (A key pressed alone above may still arrive now: each press counts.)
  QVERIFY(!watch.keys.isEmpty());
  for (int seen : watch.keys) QCOMPARE(seen, qtKey);
  QCOMPARE(spoken.Texts().filter(QStringLiteral("Кряк")).size(), 1);

  // A second press is announced again.
  QVERIFY(XDoTool({QStringLiteral("keydown"), QStringLiteral("shift+alt+") + key,
                   QStringLiteral("keyup"), key, QStringLiteral("keyup"),
                   QStringLiteral("shift+alt")}));
  QTRY_COMPARE(spoken.Texts().filter(QStringLiteral("Кряк")).size(), 2);
  QCOMPARE(Form1->Label1->Caption(), QString());
}

QTEST_MAIN(KeyboardLayoutTest)
#include "KeyboardLayoutTest.moc"
