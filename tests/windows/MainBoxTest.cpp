// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, the player-name file, the layout, the keyboard
// rules and the reveal chord, on real widgets.  The keypad's rules are in
// DigitEntryTest, run on this window too.

#include <QAccessible>
#include <QAction>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "GameFont.h"
#include "Accessibility.h"
#include "PlayerNameFile.h"
#include "WindowFixture.h"

#ifdef ZUMBAROK_FAULTFS
#include "FaultFs.h"
#endif

namespace {

QByteArray Record(const QByteArray& name) {
  QByteArray r = name;
  r.append('\0');
  while (r.size() < 21) r.append('\x55');
  return r;
}

}  // namespace

class MainBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithNoGame();
  void menuAsDesigned();
  void layoutForEveryDigitCount_data();
  void layoutForEveryDigitCount();
  void playerNameFromFile_data();
  void playerNameFromFile();
  void returnEntersOnlyFromCompleteEntry();
  void logsRouteKeysAsDesigned();
  void keysIgnoredWithoutGame();
  void revealChord_data();
  void revealChord();
  void revealChordByTheKey_data();
  void revealChordByTheKey();
  void loneAltLosesNoDigit();
  void f10SelectsTheMenuBar_data();
  void f10SelectsTheMenuBar();
  void textsFitTheirControls_data();
  void textsFitTheirControls();
  void longNameEndsAtTheLogEdge_data();
  void longNameEndsAtTheLogEdge();
  void logColoursOnlyItsText();
  void disabledEntryKeepsFullContrast();
  void everyControlHasAnAccessibleName();
  void exitAndCloseBoxTerminate();
  void nameFileThatHangsOrFailsAtStart_data();
  void nameFileThatHangsOrFailsAtStart();
};

void MainBoxTest::startsWithNoGame() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(!Form1->StatusBar->SimpleText().isEmpty());
  QCOMPARE(Form1->StatusBar->currentMessage(), Form1->StatusBar->SimpleText());
  QCOMPARE(Form1->Label1->Caption(), QString());
  QCOMPARE(EnabledDigits(Form1->KeypadKeys()), QString());
  QVERIFY(!Form1->Button11->isEnabled());
  QVERIFY(!Form1->Button12->isEnabled());
  QVERIFY(!Form1->Memo->isEnabled());
  QVERIFY(!Form1->Memo1->isEnabled());
  QVERIFY(!Form1->Edit->isEnabled());
  QVERIFY(Form1->Edit->isReadOnly());
  QVERIFY(!Form1->Hint->isEnabled());
  // The 4-digit layout is in place before the window is first shown.
  QCOMPARE(Form1->Width(), 506);
  QCOMPARE(Form1->Client()->width(), 498);
  // A computer secret exists already: 4 distinct digits, not starting with 0.
  QCOMPARE(Engine->Move, 0);
  QCOMPARE(Engine->Digits, 4);
  const QString secret = ComputerSecret();
  QVERIFY(secret[0] != u'0');
  QCOMPARE(QSet<QChar>(secret.begin(), secret.end()).size(), 4);
  QCOMPARE(Engine->Candidates[0][1][0], 0);
  QCOMPARE(Entered, 0);
  QVERIFY(ZeroUnused);
}

// The function keys reach the commands they are designed for; surrender
// only once a game is on.
void MainBoxTest::menuAsDesigned() {
  WindowFixture fx;
  struct Item {
    QAction* action;
    Qt::Key key;
    bool enabled;
  };
  const Item items[] = {
      {Form1->CallHelp, Qt::Key_F1, true},
      {Form1->New, Qt::Key_F2, true},
      {Form1->Hint, Qt::Key_F3, false},
      {Form1->Properties, Qt::Key_F4, true},
  };
  for (const Item& item : items) {
    QCOMPARE(item.action->shortcut(), QKeySequence(item.key));
    QCOMPARE(item.action->isEnabled(), item.enabled);
  }
}

void MainBoxTest::layoutForEveryDigitCount_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<QList<int>>("expected");  // W, Memo1, Label2, columns 1-3, status, window
  QTest::newRow("3") << 3 << QList<int>{179, 178, 185, 364, 404, 444, 482, 490};
  QTest::newRow("4") << 4 << QList<int>{187, 186, 193, 380, 420, 460, 498, 506};
  QTest::newRow("5") << 5 << QList<int>{195, 194, 201, 396, 436, 476, 514, 522};
  QTest::newRow("6") << 6 << QList<int>{203, 202, 209, 412, 452, 492, 530, 538};
  QTest::newRow("7") << 7 << QList<int>{211, 210, 217, 428, 468, 508, 546, 554};
  QTest::newRow("8") << 8 << QList<int>{219, 218, 225, 444, 484, 524, 562, 570};
  QTest::newRow("9") << 9 << QList<int>{227, 226, 233, 460, 500, 540, 578, 586};
}

void MainBoxTest::layoutForEveryDigitCount() {
  QFETCH(int, n);
  QFETCH(QList<int>, expected);
  WindowFixture fx;
  QVERIFY(fx.Show());
  const int left = Form1->x();
  for (int round = 0; round < 2; ++round) {  // applying it twice changes nothing
    LayoutForDigits(n);
    QCOMPARE(Form1->Memo->width(), expected[0]);
    QCOMPARE(Form1->Memo1->width(), expected[0]);
    QCOMPARE(Form1->Memo1->x(), expected[1]);
    QCOMPARE(Form1->Label2->x(), expected[2]);
    for (QWidget* w :
         {static_cast<QWidget*>(Form1->Edit), static_cast<QWidget*>(Form1->Button1),
          static_cast<QWidget*>(Form1->Button4), static_cast<QWidget*>(Form1->Button7),
          static_cast<QWidget*>(Form1->Button10), static_cast<QWidget*>(Form1->Label1)})
      QCOMPARE(w->x(), expected[3]);
    for (QWidget* w : {Form1->Button2, Form1->Button5, Form1->Button8, Form1->Button12})
      QCOMPARE(w->x(), expected[4]);
    for (QWidget* w : {Form1->Button3, Form1->Button6, Form1->Button9, Form1->Button11})
      QCOMPARE(w->x(), expected[5]);
    QCOMPARE(Form1->StatusBar->width(), expected[6]);
    QCOMPARE(Form1->Width(), expected[7]);
    QCOMPARE(Form1->Client()->width(), expected[7] - 8);
    // Nothing else moves: tops, heights and the player's name label.
    QCOMPARE(Form1->Memo->geometry().topLeft(), QPoint(0, 16));
    QCOMPARE(Form1->Button12->geometry(), QRect(expected[4], 144, 73, 25));
    QCOMPARE(Form1->Label3->x(), 8);
    QCOMPARE(Form1->Client()->height(), 186);
  }
  QTest::qWait(0);
  QCOMPARE(Form1->x(), left);  // the window grows and shrinks to the right
}

void MainBoxTest::playerNameFromFile_data() {
  QTest::addColumn<bool>("present");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("label");
  // How a record is read is the name file's own concern; here only that
  // start-up shows what it reads, and the default name without a file.
  QTest::newRow("no file") << false << QByteArray() << QStringLiteral("Игрок");
  QTest::newRow("a name") << true << Record("\xCF\xE5\xF2\xFF") << QStringLiteral("Петя");
  QTest::newRow("an empty name") << true << Record("") << QString();
}

void MainBoxTest::playerNameFromFile() {
  QFETCH(bool, present);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, label);
  WindowFixture fx(present ? &bytes : nullptr);
  QCOMPARE(PlayerName, label);
  QCOMPARE(Form1->Label3->Caption(), label);
}

void MainBoxTest::returnEntersOnlyFromCompleteEntry() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(3);
  // The move entered below finds neither number: no ending dialog opens.
  SplitNumber(987, 3, Engine->ComputerSecret);
  SplitNumber(456, 3, Engine->PlayerSecret);
  RandomSeed(1);
  QSignalSpy entered(Form1->Button12, &QPushButton::clicked);
  Type(QStringLiteral("10\n"));  // incomplete: nothing holds the focus, Return does nothing
  QCOMPARE(entered.count(), 0);
  Type(QStringLiteral("2"));
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  Press(Qt::Key_Return, Qt::ShiftModifier);  // a modifier: not a press of the button
  QCOMPARE(entered.count(), 0);
  Type(QStringLiteral("\n"));
  QCOMPARE(entered.count(), 1);
  Type(QStringLiteral("<\n"));  // Backspace took the focus off "Ввод"
  QCOMPARE(entered.count(), 1);
}

void MainBoxTest::logsRouteKeysAsDesigned() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  Type(QStringLiteral("12"));
  Form1->Memo1->setFocus();
  Type(QStringLiteral("34<"));  // the computer's log types nothing
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
  QCOMPARE(FocusName(), QStringLiteral("Memo1"));
  Form1->Memo->setFocus();
  Type(QStringLiteral("34<5"));  // the player's log types as the window does
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("1235"));
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  // A key that holds the focus types too, and Backspace there deletes once.
  QTest::mouseClick(Form1->Button11, Qt::LeftButton);
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("123"));
  Form1->Button9->setFocus();
  Type(QStringLiteral("<"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
}

void MainBoxTest::keysIgnoredWithoutGame() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  Type(QStringLiteral("123<\n"));
  QCOMPARE(Form1->Edit->Text(), QString());
  QCOMPARE(Entered, 0);
  QCOMPARE(EnabledDigits(Form1->KeypadKeys()), QString());
  QVERIFY(!Form1->Button11->isEnabled());
}

void MainBoxTest::revealChord_data() {
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("keyFocused");  // "Ввод" holds the focus, after a whole entry
  QTest::addColumn<bool>("shows");
  const int shiftAlt = int(Qt::ShiftModifier | Qt::AltModifier);
  QTest::newRow("Shift+Alt+H") << shiftAlt << false << true;
  QTest::newRow("Ctrl+Shift+Alt+H") << (shiftAlt | int(Qt::ControlModifier)) << false << true;
  QTest::newRow("Shift+Meta+H (X11 Alt)")
      << int(Qt::ShiftModifier | Qt::MetaModifier) << false << true;
  QTest::newRow("Shift+H") << int(Qt::ShiftModifier) << false << false;
  QTest::newRow("Alt+H") << int(Qt::AltModifier) << false << false;
  QTest::newRow("Shift+Alt+H while a key has the focus") << shiftAlt << true << false;
}

void MainBoxTest::revealChord() {
  QFETCH(int, modifiers);
  QFETCH(bool, keyFocused);
  QFETCH(bool, shows);
  WindowFixture fx;
  QVERIFY(fx.Show());
  if (keyFocused) {
    WindowFixture::Play(3);
    Type(QStringLiteral("123"));
    QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  }
  const auto mods = Qt::KeyboardModifiers(modifiers);
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, mods);
  const QString expected = QStringLiteral("Кряк! ") + QString::number(ComputerSecret().toInt());
  QCOMPARE(Form1->Label1->Caption(), shows ? expected : QString());
  // Releasing any key clears it; so does a modifier's release.
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_Shift, mods);
  QCOMPARE(Form1->Label1->Caption(), QString());
  if (shows) {
    QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, mods);
    QVERIFY(Form1->Label1->width() >= Form1->Label1->fontMetrics().horizontalAdvance(expected));
    QTest::keyRelease(ActiveWindowHandle(), Qt::Key_H, mods);
    QCOMPARE(Form1->Label1->Caption(), QString());
  }
}

// The chord is the key that carries H on a Latin layout, whatever layout is
// active: what the key types under a Russian layout (Qt names it by its
// Cyrillic letter) does not matter, the key's code does.  (On X11 the
// keymap's own Latin layout is asked first: KeyboardLayoutTest.)
void MainBoxTest::revealChordByTheKey_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  QTest::addColumn<quint32>("code");  // the key's code: X11's and Wayland's, or Windows' virtual key
  QTest::addColumn<bool>("shows");
#ifdef Q_OS_WIN
  const quint32 h = 'H', j = 'J';
#else
  const quint32 h = 43, j = 44;
#endif
  QTest::newRow("Р on the H key") << 0x420 << QStringLiteral("Р") << h << true;
  QTest::newRow("H on the H key") << int(Qt::Key_H) << QStringLiteral("H") << h << true;
  QTest::newRow("О on the J key") << 0x41E << QStringLiteral("О") << j << false;
  // An event the program made up carries no key code.
  QTest::newRow("Р with no key code") << 0x420 << QStringLiteral("Р") << quint32(0) << false;
}

void MainBoxTest::revealChordByTheKey() {
  QFETCH(int, key);
  QFETCH(QString, text);
  QFETCH(quint32, code);
  QFETCH(bool, shows);
  WindowFixture fx;
  QVERIFY(fx.Show());
  const auto chord = Qt::ShiftModifier | Qt::AltModifier;
#ifdef Q_OS_WIN
  const quint32 scan = 0, virtualKey = code;
#else
  const quint32 scan = code, virtualKey = 0;
#endif
  QKeyEvent press(QEvent::KeyPress, key, chord, scan, virtualKey, 0, text);
  QApplication::sendEvent(Form1, &press);
  const QString hint = QStringLiteral("Кряк! ") + QString::number(ComputerSecret().toInt());
  QCOMPARE(Form1->Label1->Caption(), shows ? hint : QString());
  QKeyEvent release(QEvent::KeyRelease, key, chord, scan, virtualKey, 0, text);
  QApplication::sendEvent(Form1, &release);
  QCOMPARE(Form1->Label1->Caption(), QString());
}

// A lone Alt does not carry the focus off to the menu bar: the next digit is
// typed as usual.
void MainBoxTest::loneAltLosesNoDigit() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_Alt, Qt::NoModifier);
  Type(QStringLiteral("7"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("7"));
}

void MainBoxTest::f10SelectsTheMenuBar_data() {
  QTest::addColumn<Qt::Key>("open");  // the key that opens the selected menu
  QTest::newRow("Return") << Qt::Key_Return;
  QTest::newRow("Down") << Qt::Key_Down;
}

// F10 selects "Игра" on the menu bar without opening it; Return or Down
// opens it; Escape closes it and leaves the menu bar, and the digits typed
// then reach the game again.  F10 pressed twice leaves the menu bar as well,
// and a lone Alt afterwards still selects nothing.
void MainBoxTest::f10SelectsTheMenuBar() {
  QFETCH(Qt::Key, open);
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  Type(QStringLiteral("12"));
  const QRect games = Form1->MainMenu1->actionGeometry(Form1->Games->menuAction());
  const QImage unselected = Form1->MainMenu1->grab(games).toImage();
  Press(Qt::Key_F10);
  QCOMPARE(QApplication::focusWidget(), Form1->MainMenu1);
  QCOMPARE(Form1->MainMenu1->activeAction(), Form1->Games->menuAction());
  QVERIFY(!Form1->Games->isVisible());
  QVERIFY(Form1->MainMenu1->grab(games).toImage() != unselected);  // drawn selected
  QTest::keyClick(ActiveWindowHandle(), open);
  QVERIFY(QTest::qWaitFor([] { return Form1->Games->isVisible(); }, 2000));
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);  // the menu closes
  QVERIFY(QTest::qWaitFor([] { return !Form1->Games->isVisible(); }, 2000));
  Press(Qt::Key_Escape);  // and the menu bar is left
  QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 2000));
  QCOMPARE(FocusName(), QStringLiteral("window"));
  Type(QStringLiteral("3"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("123"));

  Press(Qt::Key_F10);
  QCOMPARE(QApplication::focusWidget(), Form1->MainMenu1);
  Press(Qt::Key_F10);
  QCOMPARE(FocusName(), QStringLiteral("window"));
  QCOMPARE(Form1->MainMenu1->activeAction(), nullptr);
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_Alt, Qt::NoModifier);
  Type(QStringLiteral("4"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("1234"));
}

// In both languages: the words the player reads in them, which tell that the
// language is the one meant.
void MainBoxTest::textsFitTheirControls_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("enter");
  QTest::addColumn<QString>("bulls");
  QTest::addColumn<QString>("cows");
  QTest::addColumn<QString>("quack");
  QTest::newRow("Russian") << QStringLiteral("ru") << QStringLiteral("Ввод")
                           << QStringLiteral("Быков:") << QStringLiteral("Коров:")
                           << QStringLiteral("Кряк! ");
  QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("Enter")
                           << QStringLiteral("Bulls:") << QStringLiteral("Cows:")
                           << QStringLiteral("Quack! ");
}

void MainBoxTest::textsFitTheirControls() {
  QFETCH(QString, language);
  QFETCH(QString, enter);
  QFETCH(QString, bulls);
  QFETCH(QString, cows);
  QFETCH(QString, quack);
  WindowFixture fx(nullptr, language);
  QVERIFY(fx.Show());
  QCOMPARE(QFontInfo(Form1->font()).family(), GameFontFamily());
  QCOMPARE(Form1->Button12->text(), enter);
  const auto fits = [](QWidget* w, const QString& text, int room) {
    const int advance = w->fontMetrics().horizontalAdvance(text);
    return std::pair{advance <= room,
                     QStringLiteral("%1: %2 > %3").arg(text).arg(advance).arg(room)};
  };
  for (int d = 0; d <= 9; ++d) {
    TButton* b = Form1->DigitKey(d);
    QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width());
  }
  for (TButton* b : {Form1->Button11, Form1->Button12}) {
    const auto [ok, why] = fits(b, b->text(), b->width() - 8);
    QVERIFY2(ok, qPrintable(why));
  }
  {
    const auto [ok, why] = fits(Form1->Label2, Form1->Label2->text(), Form1->Label2->width());
    QVERIFY2(ok, qPrintable(why));
  }
  // Every menu and every item of a menu has its own mnemonic letter.
  const auto mnemonics = [](const QList<QAction*>& actions) {
    QStringList letters;
    for (const QAction* a : actions) {
      if (a->isSeparator()) continue;
      const qsizetype amp = a->text().indexOf(u'&');
      letters << (amp < 0 ? QString() : a->text().mid(amp + 1, 1).toLower());
    }
    return letters;
  };
  QList<QList<QAction*>> menus = {Form1->MainMenu1->actions()};
  for (QAction* menu : Form1->MainMenu1->actions()) menus << menu->menu()->actions();
  for (const QList<QAction*>& actions : menus) {
    const QStringList letters = mnemonics(actions);
    QVERIFY2(!letters.contains(QString()), qPrintable(letters.join(u',')));
    QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
  }

  const QString nine = QStringLiteral("987654321");
  for (int n = 3; n <= 9; ++n) {
    const QString row = QStringLiteral("%1 digits").arg(n);
    const QString number = nine.right(n);
    // The status bar in a game, with the player's number, and after it.
    Engine->Digits = n;
    SplitNumber(number.toInt(), n, Engine->PlayerSecret);
    StartNewGame();
    QVERIFY2(Form1->StatusBar->SimpleText().endsWith(number), qPrintable(row));
    const int statusRoom = Form1->StatusBar->width() - 8;
    auto [ok, why] = fits(Form1->StatusBar, Form1->StatusBar->SimpleText(), statusRoom);
    QVERIFY2(ok, qPrintable(row + u' ' + why));
    EnterGameOverState();
    std::tie(ok, why) = fits(Form1->StatusBar, Form1->StatusBar->SimpleText(), statusRoom);
    QVERIFY2(ok, qPrintable(row + u' ' + why));

    // The widest log line of this digit count, in the logs' bold font.
    const QString line =
        QStringLiteral("63  %1  %2 %3  %4 0").arg(number, bulls, QString::number(n), cows);
    for (TMemo* memo : {Form1->Memo, Form1->Memo1}) {
      const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
      std::tie(ok, why) = fits(memo, line, room);
      QVERIFY2(ok, qPrintable(row + u' ' + why));
    }
    // The digit entry shows the whole number.
    Form1->Edit->SetText(number);
    QVERIFY(Form1->Edit->fontMetrics().horizontalAdvance(Form1->Edit->Text()) + 6 <=
            Form1->Edit->width());
    Form1->Edit->SetText(QString());

    // The computer's number, revealed, ends inside the window.
    SplitNumber(number.toInt(), n, Engine->ComputerSecret);
    // Sent to the window itself: under Wayland's test compositor no window
    // ever has the keyboard.
    const auto chord = Qt::ShiftModifier | Qt::AltModifier;
    QTest::keyPress(Form1, Qt::Key_H, chord);
    TLabel* hint = Form1->Label1;
    QCOMPARE(hint->Caption(), quack + number);
    QVERIFY2(hint->width() >= hint->fontMetrics().horizontalAdvance(hint->Caption()),
             qPrintable(row));
    QVERIFY2(hint->x() + hint->width() <= Form1->Client()->width(), qPrintable(row));
    QTest::keyRelease(Form1, Qt::Key_H, chord);
  }
}

void MainBoxTest::longNameEndsAtTheLogEdge_data() {
  QTest::addColumn<QByteArray>("record");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QList<int>>("elidedAt");  // the digit counts that elide it
  QTest::newRow("short") << Record("\xC8\xE3\xF0\xEE\xEA") << QStringLiteral("Игрок")
                         << QList<int>{};
  // 20 wide letters: too wide for the narrower layouts, whole from 7 digits.
  QTest::newRow("20 x Ш") << Record(QByteArray(20, '\xD8')) << QString(20, u'Ш')
                          << QList<int>{3, 4, 5, 6};
}

// The player's name never runs over "Компьютер": it ends at the right edge
// of the player's log, elided there, and the whole name is in its tooltip
// and its accessible name.
void MainBoxTest::longNameEndsAtTheLogEdge() {
  QFETCH(QByteArray, record);
  QFETCH(QString, name);
  QFETCH(QList<int>, elidedAt);
  WindowFixture fx(&record);
  QVERIFY(fx.Show());
  TLabel* label = Form1->Label3;
  for (int n : {4, 9, 3, 7, 6}) {
    WindowFixture::Play(n);
    const QString row = QStringLiteral("%1 digits").arg(n);
    const bool elided = elidedAt.contains(n);
    QCOMPARE(label->Caption(), name);
    QCOMPARE(label->pos(), QPoint(8, 0));
    const int logRight = Form1->Memo->x() + Form1->Memo->width();
    QVERIFY2(label->x() + label->width() <= logRight, qPrintable(row));
    QVERIFY2(label->x() + label->width() < Form1->Label2->x(), qPrintable(row));
    QVERIFY2(label->Elided() == elided, qPrintable(row));
    const QString accessibleName =
        QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    if (elided) {
      QCOMPARE(label->x() + label->width(), logRight);
      QCOMPARE(label->toolTip(), name);
      QCOMPARE(accessibleName, name);
    } else {
      QVERIFY2(label->fontMetrics().horizontalAdvance(name) <= label->width(), qPrintable(row));
      QVERIFY2(label->toolTip().isEmpty(), qPrintable(row));
    }
  }
}

// The player's log is blue in its text only: its scroll bar keeps the
// style's colours, enabled or not, and a disabled log's text is greyed.
void MainBoxTest::logColoursOnlyItsText() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  auto bluePixels = [](QWidget* w) {
    const QImage image = w->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() - std::max(c.red(), c.green()) > 60) ++blue;
      }
    return blue;
  };
  WindowFixture::Play(4);
  Form1->Memo->Append(QStringLiteral("1  1234  Быков: 0  Коров: 2"));
  for (bool enabled : {true, false}) {
    SetEnabled(Form1->Memo, enabled);
    const QString state = enabled ? QStringLiteral("enabled") : QStringLiteral("disabled");
    QVERIFY2(bluePixels(Form1->Memo->verticalScrollBar()) == 0, qPrintable(state));
    QVERIFY2((bluePixels(Form1->Memo->viewport()) > 0) == enabled, qPrintable(state));
  }
}

void MainBoxTest::everyControlHasAnAccessibleName() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QWidget* controls[] = {Form1->Memo,     Form1->Memo1,    Form1->Edit,     Form1->Button1,
                         Form1->Button2,  Form1->Button3,  Form1->Button4,  Form1->Button5,
                         Form1->Button6,  Form1->Button7,  Form1->Button8,  Form1->Button9,
                         Form1->Button10, Form1->Button11, Form1->Button12, Form1->StatusBar};
  for (QWidget* w : controls) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    QVERIFY(a != nullptr);
    QVERIFY2(!a->text(QAccessible::Name).isEmpty(), w->metaObject()->className());
  }
  auto name = [](QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
  };
  QCOMPARE(name(Form1->Button11), QStringLiteral("Стереть последнюю цифру"));
  QCOMPARE(name(Form1->Button12), QStringLiteral("Ввод"));
  QCOMPARE(name(Form1->Button5), QStringLiteral("5"));
  QCOMPARE(name(Form1->Memo), QStringLiteral("Ходы игрока"));
  QCOMPARE(name(Form1->Memo1), QStringLiteral("Ходы компьютера"));
}

void MainBoxTest::exitAndCloseBoxTerminate() {
  {
    WindowFixture fx;
    QVERIFY(fx.Show());
    Form1->Exit->trigger();
    QVERIFY(Application->Terminated());
  }
  {
    WindowFixture fx;
    QVERIFY(fx.Show());
    QVERIFY(!Application->Terminated());
    Form1->close();
    QVERIFY(Application->Terminated());
  }
}

namespace {

// WCAG's relative luminance and contrast ratio.
double Luminance(QColor c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The entry fields are always disabled (display only), yet their digits are
// drawn as an enabled field's are: the strongest contrast a drawn pixel of
// the digits has against the field's background is that of the enabled
// text colour, not a disabled grey's.
void MainBoxTest::disabledEntryKeepsFullContrast() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  Type(QStringLiteral("1840"));
  NewBox->Edit->SetText(QStringLiteral("8403"));
  for (TRichEdit* edit : {Form1->Edit, NewBox->Edit}) {
    QVERIFY(!edit->isEnabled());
    const QImage image = edit->grab().toImage();
    const QColor background = image.pixelColor(image.width() / 2, 3);
    double strongest = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width() * 2 / 3; ++x)  // the digits, not the frame's right edge
        strongest =
            std::max(strongest, Contrast(image.pixelColor(x + image.width() / 3, y), background));
    const QPalette p = edit->palette();
    const double enabled = Contrast(p.color(QPalette::Active, QPalette::Text),
                                    p.color(QPalette::Active, QPalette::Base));
    // Smoothed edges leave some scales without a pixel at the full colour;
    // a disabled grey stays far below (about a tenth of black on white).
    QVERIFY2(strongest >= 0.75 * enabled,
             qPrintable(QStringLiteral("%1 of %2").arg(strongest).arg(enabled)));
  }
}

void MainBoxTest::nameFileThatHangsOrFailsAtStart_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("rule");  // zumbarok-faultfs's, for bulls.cfg
  QTest::addColumn<bool>("hangs");
  QTest::addColumn<QString>("notice");   // in the status bar
  QTest::addColumn<QString>("details");  // part of its tool tip
  QTest::addColumn<QString>("said");     // part of what is announced
  QTest::newRow("looking at it hangs")
      << QStringLiteral("ru") << QStringLiteral("getattr /bulls.cfg hang") << true
      << QStringLiteral("Диск не отвечает") << QStringLiteral("не отвечает больше секунды")
      << QStringLiteral("Диск не отвечает: имя игрока не прочитано. В игре имя Игрок.");
  QTest::newRow("reading it hangs")
      << QStringLiteral("ru") << QStringLiteral("read /bulls.cfg hang") << true
      << QStringLiteral("Диск не отвечает") << QStringLiteral("не отвечает больше секунды")
      << QStringLiteral("Диск не отвечает: имя игрока не прочитано. В игре имя Игрок.");
  QTest::newRow("reading it fails")
      << QStringLiteral("ru") << QStringLiteral("read /bulls.cfg error EIO") << false
      << QStringLiteral("Имя не прочитано") << QStringLiteral("ошибка ввода-вывода")
      << QStringLiteral("Имя игрока не прочитано из файла bulls.cfg: ошибка ввода-вывода.");
  QTest::newRow("looking at it fails")
      << QStringLiteral("ru") << QStringLiteral("getattr /bulls.cfg error EACCES") << false
      << QStringLiteral("Имя не прочитано") << QStringLiteral("нет прав доступа")
      << QStringLiteral("файл bulls.cfg в текущей папке недоступен: нет прав доступа");
  QTest::newRow("English, hangs")
      << QStringLiteral("en") << QStringLiteral("open /bulls.cfg hang") << true
      << QStringLiteral("Disk not responding") << QStringLiteral("has not responded")
      << QStringLiteral("The disk is not responding: the player's name was not read.");
  QTest::newRow("English, fails") << QStringLiteral("en")
                                  << QStringLiteral("read /bulls.cfg error EIO") << false
                                  << QStringLiteral("Name not read")
                                  << QStringLiteral("was not read from bulls.cfg")
                                  << QStringLiteral("input/output error");
}

// A bulls.cfg that hangs holds the window back for a second at most; one
// that fails is told of.  Either way the game starts with the default name,
// the status bar keeps its own text and says, beside it, what happened, and
// a screen reader hears it.
void MainBoxTest::nameFileThatHangsOrFailsAtStart() {
#ifndef ZUMBAROK_FAULTFS
  QSKIP("built without libfuse3: no file system that hangs");
#else
  QFETCH(QString, language);
  QFETCH(QString, rule);
  QFETCH(bool, hangs);
  QFETCH(QString, notice);
  QFETCH(QString, details);
  QFETCH(QString, said);
  QTemporaryDir work;
  FaultFs fs(work.path().toStdString());
  if (!fs.ok()) QSKIP(fs.why().c_str());
  {
    QFile f(QString::fromStdString(fs.Backing()) + QStringLiteral("/bulls.cfg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Record("Old"));
  }
  fs.SetRules(rule.toStdString() + '\n');
  SpokenLog spoken;
  // Short only where the disk hangs: a failure that comes late on a busy
  // machine must not be taken for a hang.
  std::optional<ShortFileDeadline> shortDeadline;
  if (hangs) shortDeadline.emplace();
  QElapsedTimer started;
  started.start();
  WindowFixture fx(nullptr, language, QString::fromStdString(fs.Mount()));
  const qint64 startTook = started.elapsed();
  QVERIFY(fx.Show());
  qInfo("start-up took %lld ms", startTook);
  // Well under the second that the game would wait without the test's
  // deadline.
  if (hangs) QVERIFY2(startTook < 900, qPrintable(QString::number(startTook)));
  if (hangs) QVERIFY(PlayerNameFileBusy());

  QCOMPARE(Form1->Label3->Caption(), DefaultPlayerName());
  TStatusBar* bar = Form1->StatusBar;
  QCOMPARE(bar->SimpleText(), TForm1::tr("Выберите в меню 'Игра' пункт 'Новая'"));
  QCOMPARE(bar->currentMessage(), bar->SimpleText());
  QCOMPARE(bar->Notice(), notice);
  QLabel* label = bar->NoticeLabel();
  QVERIFY2(label->toolTip().contains(details), qPrintable(label->toolTip()));
  QCOMPARE(label->accessibleDescription(), label->toolTip());
  // Both texts whole, side by side, at the widest message and the narrowest
  // bar there can be (3 digits).
  LayoutForDigits(3);
  QCoreApplication::processEvents();
  const QString widest = bar->SimpleText().size() > TForm1::tr("Игрок загадал число %1").size() + 3
                             ? bar->SimpleText()
                             : TForm1::tr("Игрок загадал число %1").arg(123);
  QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
  QVERIFY2(bar->fontMetrics().horizontalAdvance(widest) + 8 < label->geometry().left(),
           qPrintable(QStringLiteral("%1 | %2").arg(widest, label->text())));
  QVERIFY(spoken.WaitFor());
  // Heard in its spoken form, without its colons.
  QVERIFY2(spoken.Texts().join(u' ').contains(SpokenForm(said)),
           qPrintable(spoken.Texts().join(u'|')));

  if (hangs) {
    // The disk answers again: the notice says only that the name was not
    // read, and the game still has the default name.
    fs.SetRules("");
    QTRY_VERIFY_WITH_TIMEOUT(!PlayerNameFileBusy(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(bar->Notice(), TForm1::tr("Имя не прочитано"), 2000);
    QCOMPARE(Form1->Label3->Caption(), DefaultPlayerName());
  }
#endif
}

QTEST_MAIN(MainBoxTest)
#include "MainBoxTest.moc"
