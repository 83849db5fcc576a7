// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games from the keyboard: starting and ending games, the turn with its
// log lines, the three endings and the surrender, each answered every way.

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <memory>

#include "Help.h"
#include "HelpViewer.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

namespace {


QString Line(int move, const QString& guess, const QString& secret) {
  const auto [b, c] = ScoreOf(secret, guess);
  return QStringLiteral("%1  %2  Быков: %3  Коров: %4").arg(move).arg(guess).arg(b).arg(c);
}

// The computer's first guess when the random source starts from seed.
QString FirstGuess(int digits, std::uint32_t seed) {
  auto e = std::make_unique<TGameEngine>();
  e->Digits = digits;
  RandomSeed(seed);
  e->ResetCandidates();
  e->Move = 1;
  e->SearchGuess();
  return Digits(e->ComputerGuesses[1], digits);
}

// Seeds the random source so that the computer's first guess misses the
// player's number: the move about to be entered ends no game, whatever the
// game's own seed would have drawn (one guess in 648 finds a 3-digit number).
void FirstGuessMisses(int digits, const QString& playerSecret) {
  std::uint32_t seed = 1;
  while (FirstGuess(digits, seed) == playerSecret) ++seed;
  RandomSeed(seed);
}

// A number of `digits` distinct digits, not starting with 0, other than `not`.
QString OtherNumber(int digits, const QString& avoid) {
  const QString pool = QStringLiteral("1234567890");
  for (int shift = 0; shift < 10; ++shift) {
    QString s;
    for (int i = 0; i < digits; ++i) s += pool[(i + shift) % 10];
    if (s[0] != u'0' && s != avoid) return s;
  }
  return {};
}

bool InNoGameState() {
  return EnabledDigits(Form1->KeypadKeys()).isEmpty() && !Form1->Button11->isEnabled() &&
         !Form1->Button12->isEnabled() && !Form1->Memo->isEnabled() && !Form1->Memo1->isEnabled() &&
         !Form1->Hint->isEnabled() &&
         Form1->StatusBar->SimpleText() == QStringLiteral("Выберите в меню 'Игра' пункт 'Новая'");
}

bool InFreshGame(const QString& playerSecret) {
  return EnabledDigits(Form1->KeypadKeys()) == QStringLiteral("123456789") &&
         Form1->Button11->isEnabled() && Form1->Button12->isEnabled() && Form1->Memo->isEnabled() &&
         Form1->Memo1->isEnabled() && Form1->Hint->isEnabled() && Form1->Memo->Lines().isEmpty() &&
         Form1->Memo1->Lines().isEmpty() && Form1->Edit->Text().isEmpty() && Engine->Move == 0 &&
         Entered == 0 &&
         Form1->StatusBar->SimpleText() == QStringLiteral("Игрок загадал число ") + playerSecret;
}

enum class Ending { Victory, Defeat, Draw };
enum class Answer { NewGame, NewGameCancelled, CloseBox, Exit };

// Answers an ending or the surrender dialog, which is active, one way: its
// first button, then the new game dialog accepted with newSecret or
// cancelled; the close box; "Выход".  The buttons are pressed with the
// keyboard or clicked with the mouse.  Whether the dialog stayed beneath the
// new game dialog goes to beneath.
void AnswerDialog(ModalDriver& driver, TOutcomeBox* box, Answer answer, bool byKeyboard,
                  const QString& newSecret, bool& beneath) {
  switch (answer) {
    case Answer::NewGame:
    case Answer::NewGameCancelled:
      driver.WhenActive(NewBox, [=, &beneath] {
        beneath = box->isVisible();
        if (answer == Answer::NewGame)
          Type(newSecret + u'\n');
        else if (byKeyboard)
          Press(Qt::Key_Escape);
        else
          QTest::mouseClick(NewBox->Button14, Qt::LeftButton);
      });
      if (byKeyboard)
        Press(Qt::Key_Return);  // the first button holds the focus on first showing
      else
        QTest::mouseClick(box->Button1, Qt::LeftButton);
      break;
    case Answer::CloseBox:
      box->close();
      break;
    case Answer::Exit:
      if (byKeyboard) {
        Press(Qt::Key_Tab);  // from the first button to "Выход"
        Press(Qt::Key_Space);
      } else {
        QTest::mouseClick(box->Button2, Qt::LeftButton);
      }
      break;
  }
}

}  // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Answer)

class GameTest : public QObject {
  Q_OBJECT

 private slots:
  void lifecycleFromBothStates();
  void everyGameDrawsANewComputerNumber();
  void windowsOpenInTheirPlaces();
  void movedDialogOpensCentredAgain();
  void everyWindowIsOnTheScreen();
  void enterNeedsACompleteEntry();
  void aMoveWithoutEndingLeavesNoFocus();
  void endings_data();
  void endings();
  void surrender_data();
  void surrender();
  void outcomeTextsFit_data();
  void outcomeTextsFit();
  void surrenderShowsEveryDigit();
  void surrenderNeedsAGame();
  void surrenderAfterACountChangedInTheDialog();
};

void GameTest::lifecycleFromBothStates() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  // New cancelled before any game: nothing changes.
  ModalDriver driver;
  driver.WhenActive(NewBox, [] { Press(Qt::Key_Escape); });
  Press(Qt::Key_F2);
  QVERIFY(InNoGameState());
  QCOMPARE(Form1->Width(), 506);

  QVERIFY(StartGame(3, QStringLiteral("987")));
  QVERIFY(InFreshGame(QStringLiteral("987")));
  QCOMPARE(Form1->Width(), 490);
  QCOMPARE(FocusName(), QStringLiteral("window"));

  // A move, then two digits typed, then New cancelled: play ends, the lines
  // and the typed digits stay.
  Type(OtherNumber(3, ComputerSecret()));
  FirstGuessMisses(3, QStringLiteral("987"));
  Type(QStringLiteral("\n12"));
  driver.WhenActive(NewBox, [] { Press(Qt::Key_Escape); });
  Press(Qt::Key_F2);
  QVERIFY(InNoGameState());
  QCOMPARE(Form1->Memo->Lines().size(), 1);
  QCOMPARE(Form1->Memo1->Lines().size(), 1);
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));

  // New accepted from the no-game state, then again in the middle of a game.
  QVERIFY(StartGame(5, QStringLiteral("50123")));
  QVERIFY(InFreshGame(QStringLiteral("50123")));
  QCOMPARE(Form1->Width(), 522);
  Type(OtherNumber(5, ComputerSecret()));
  FirstGuessMisses(5, QStringLiteral("50123"));
  Type(QStringLiteral("\n"));
  QCOMPARE(Engine->Move, 1);
  QVERIFY(StartGame(9, QStringLiteral("123456789")));
  QVERIFY(InFreshGame(QStringLiteral("123456789")));
  QCOMPARE(Form1->Width(), 586);
}

// Each game draws a number of its own for the computer: a 9-digit game after
// a 4-digit one must not keep the old number padded with zeros, which nobody
// could guess.
void GameTest::everyGameDrawsANewComputerNumber() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(4, QStringLiteral("1234")));
  QVERIFY(StartGame(9, QStringLiteral("987654321")));
  const QString secret = ComputerSecret();
  QVERIFY2(secret[0] != u'0', qPrintable(secret));
  QVERIFY2(QSet<QChar>(secret.begin(), secret.end()).size() == 9, qPrintable(secret));
}

// The offscreen screen is 800 x 800 pixels and draws frames 2 pixels wide
// around the client area: each window opens with the middle of its frame at
// the middle of the screen, give or take the pixel that halving rounds off.
void GameTest::windowsOpenInTheirPlaces() {
  // The pixels below are those of the default offscreen screen, unscaled;
  // the runs at other scale factors use a screen of their own.
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
    QSKIP("measured on the unscaled offscreen screen");
  if (QGuiApplication::platformName() != u"offscreen")
    QSKIP("measured on the offscreen screen; a real platform draws frames of its own");
  WindowFixture fx;
  QVERIFY(fx.Show());
  QCOMPARE(Form1->screen()->availableGeometry(), QRect(0, 0, 800, 800));
  // 502 wide with its frame; its height follows the menu bar's font.
  QCOMPARE(Form1->frameGeometry().x(), 148);
  ModalDriver driver;
  QRect newBox, hintBox;
  driver.WhenActive(NewBox, [&] {
    newBox = NewBox->frameGeometry();
    Type(QStringLiteral("1234\n"));
  });
  Press(Qt::Key_F2);
  driver.WhenActive(HintBox, [&] {
    hintBox = HintBox->frameGeometry();
    HintBox->close();
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(newBox, QRect(283, 279, 233, 240));   // client 229 x 236
  QCOMPARE(hintBox, QRect(251, 336, 296, 127));  // client 292 x 123

  // The settings and the About box open where they were designed, not
  // centred, and keep the place the player moved them to.
  for (TForm* box : {static_cast<TForm*>(PropertiesBox), static_cast<TForm*>(AboutBox)}) {
    const QPoint designed = box == PropertiesBox ? QPoint(236, 111) : QPoint(215, 135);
    QPoint first, again;
    driver.WhenActive(box, [&] {
      first = box->frameGeometry().topLeft();
      box->move(40, 30);
      box->Close();
    });
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }));
    box->ShowModal();
    driver.WhenActive(box, [&] {
      again = box->frameGeometry().topLeft();
      box->Close();
    });
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }));
    box->ShowModal();
    QCOMPARE(driver.Missed(), 0);
    QCOMPARE(first, designed);
    QCOMPARE(again, QPoint(40, 30));
  }
}

// A centred dialog that the player moved opens centred again at its next
// showing, at any scale: where it opened the first time, not where it was
// left.
void GameTest::movedDialogOpensCentredAgain() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  for (TForm* box :
       {static_cast<TForm*>(NewBox), static_cast<TForm*>(HintBox), static_cast<TForm*>(WinBox),
        static_cast<TForm*>(LooseBox), static_cast<TForm*>(DrawBox)}) {
    ModalDriver driver;
    QPoint first, moved, again;
    driver.WhenActive(box, [&] {
      first = box->frameGeometry().topLeft();
      box->move(box->pos() + QPoint(70, -45));
      moved = box->frameGeometry().topLeft();
      box->Close();
    });
    box->ShowModal();
    QVERIFY2(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }),
             qPrintable(box->windowTitle() + QStringLiteral(" closed, active: ") +
                        (QApplication::activeWindow() != nullptr
                             ? QApplication::activeWindow()->windowTitle()
                             : QStringLiteral("none"))));
    driver.WhenActive(box, [&] {
      again = box->frameGeometry().topLeft();
      box->Close();
    });
    box->ShowModal();
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }));
    QCOMPARE(driver.Missed(), 0);
    QCOMPARE(moved, first + QPoint(70, -45));
    QCOMPARE(again, first);
    // Centred on the screen, give or take the pixel that halving rounds off.
    const QPointF middle = QRectF(box->screen()->availableGeometry()).center();
    const QPointF centre = QRectF(QRect(again, box->frameGeometry().size())).center();
    // (The frame is centred as the client area is, a frame's width off.)
    QVERIFY2(std::abs(centre.x() - middle.x()) <= 4 && std::abs(centre.y() - middle.y()) <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
  }
}

// Every window the game opens lies wholly on the screen's available area,
// the widest main window (9 digits) and the help viewer beside a main
// window the player moved into the screen's corner included.  Run on the
// test screens and on one of 1024 x 768 (tests/windows/CMakeLists.txt).
void GameTest::everyWindowIsOnTheScreen() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(9, QStringLiteral("987654321")));
  const QRect area = Form1->screen()->availableGeometry();
  const auto onScreen = [&area](QWidget* w) {
    const QRect frame = w->frameGeometry();
    return area.contains(frame)
               ? QString()
               : QStringLiteral("%1 at %2,%3 %4x%5 leaves %6x%7")
                     .arg(w->windowTitle())
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(area.width())
                     .arg(area.height());
  };
  QCOMPARE(onScreen(Form1), QString());

  ModalDriver driver;
  QStringList off;
  for (TForm* box :
       {static_cast<TForm*>(NewBox), static_cast<TForm*>(HintBox), static_cast<TForm*>(WinBox),
        static_cast<TForm*>(LooseBox), static_cast<TForm*>(DrawBox),
        static_cast<TForm*>(AboutBox), static_cast<TForm*>(PropertiesBox)}) {
    driver.WhenActive(box, [&] {
      off << onScreen(box);
      box->Close();
    });
    box->ShowModal();
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }));
  }
  QCOMPARE(driver.Missed(), 0);
  off.removeAll(QString());
  QCOMPARE(off, QStringList());

  // The viewer opens down and to the right of the main window, which here
  // leaves no room for it there.
  Form1->move(area.bottomRight() - QPoint(Form1->frameGeometry().width(),
                                          Form1->frameGeometry().height()) +
              QPoint(1, 1));
  QCOMPARE(onScreen(Form1), QString());
  // (The viewer's process opens its window as this one does.)
  THelpViewer help;
  THelpViewer* viewer = &help;
  OpenViewer(viewer, Application->HelpFile, HelpPlace(Form1));
  QVERIFY(QTest::qWaitForWindowExposed(viewer));
  // (Placed again once a window manager tells the frame.)
  (void)QTest::qWaitFor([&] { return onScreen(viewer).isEmpty(); }, 2000);
  QCOMPARE(onScreen(viewer), QString());
}

void GameTest::enterNeedsACompleteEntry() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(4, QStringLiteral("1234")));
  Type(QStringLiteral("56"));
  QTest::mouseClick(Form1->Button12, Qt::LeftButton);
  QCOMPARE(Engine->Move, 0);
  QVERIFY(Form1->Memo->Lines().isEmpty());
  QVERIFY(Form1->Memo1->Lines().isEmpty());
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("56"));
}

void GameTest::aMoveWithoutEndingLeavesNoFocus() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(3, QStringLiteral("123")));
  const std::uint32_t seed = 11;
  // A computer guess that is not the player's secret, so the game goes on.
  QVERIFY(FirstGuess(3, seed) != QStringLiteral("123"));
  const QString guess = OtherNumber(3, ComputerSecret());
  Type(guess);
  RandomSeed(seed);
  Type(QStringLiteral("\n"));
  QCOMPARE(Engine->Move, 1);
  QCOMPARE(Form1->Memo->Lines(), QStringList{Line(1, guess, ComputerSecret())});
  QCOMPARE(Form1->Memo1->Lines(), QStringList{Line(1, FirstGuess(3, seed), QStringLiteral("123"))});
  QCOMPARE(FocusName(), QStringLiteral("window"));
  Type(QStringLiteral("\n"));  // Return does nothing now
  QCOMPARE(Engine->Move, 1);
  // The next entry starts afresh: the 0 key, which the last entry's first
  // digit enabled (it held no 0), is off again until a digit comes first.
  QVERIFY(!guess.contains(u'0'));
  QVERIFY(!Form1->Button10->isEnabled());
  Type(QStringLiteral("0"));
  QCOMPARE(Form1->Edit->Text(), QString());
  Type(QStringLiteral("456"));  // and digits go to the window's handler
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("456"));
  QVERIFY(Form1->Button10->isEnabled());
}

void GameTest::endings_data() {
  QTest::addColumn<Ending>("ending");
  QTest::addColumn<Answer>("answer");
  const std::pair<Ending, const char*> endings[] = {
      {Ending::Victory, "victory"}, {Ending::Defeat, "defeat"}, {Ending::Draw, "draw"}};
  const std::pair<Answer, const char*> answers[] = {{Answer::NewGame, "new game"},
                                                    {Answer::NewGameCancelled, "cancelled"},
                                                    {Answer::CloseBox, "close box"},
                                                    {Answer::Exit, "exit"}};
  for (const auto& [ending, en] : endings)
    for (const auto& [answer, an] : answers)
      QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(en, an))) << ending << answer;
}

// Every ending is forced in move 1: the random source is seeded just before
// Enter, so the computer's first guess is known, and the player knows the
// computer's secret from the engine.
void GameTest::endings() {
  QFETCH(Ending, ending);
  QFETCH(Answer, answer);
  WindowFixture fx;
  QVERIFY(fx.Show());
  const int n = 4;
  const std::uint32_t seed = 2024;
  const QString computerGuess = FirstGuess(n, seed);
  const bool computerFinds = ending != Ending::Victory;
  const QString playerSecret = computerFinds ? computerGuess : OtherNumber(n, computerGuess);
  QVERIFY(StartGame(n, playerSecret));
  const QString computerSecret = ComputerSecret();
  const QString guess = ending == Ending::Defeat ? OtherNumber(n, computerSecret) : computerSecret;

  TOutcomeBox* box = ending == Ending::Victory  ? static_cast<TOutcomeBox*>(WinBox)
                     : ending == Ending::Defeat ? static_cast<TOutcomeBox*>(LooseBox)
                                                : static_cast<TOutcomeBox*>(DrawBox);
  ModalDriver driver;
  QStringList playerLog, computerLog;
  bool boxBeneathNewBox = false;
  driver.WhenActive(box, [&] {
    // The move's lines are written before the dialog shows.
    playerLog = Form1->Memo->Lines();
    computerLog = Form1->Memo1->Lines();
    AnswerDialog(driver, box, answer, true, QStringLiteral("5678"), boxBeneathNewBox);
  });
  Type(guess);
  RandomSeed(seed);
  Type(QStringLiteral("\n"));
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(!box->isVisible());
  QCOMPARE(playerLog, QStringList{Line(1, guess, computerSecret)});
  QCOMPARE(computerLog, QStringList{Line(1, computerGuess, playerSecret)});
  if (answer == Answer::NewGame || answer == Answer::NewGameCancelled) QVERIFY(boxBeneathNewBox);
  QCOMPARE(Application->Terminated(), answer == Answer::Exit);
  if (answer == Answer::NewGame) {
    QVERIFY(InFreshGame(QStringLiteral("5678")));
  } else {
    QVERIFY(InNoGameState());
    QCOMPARE(Form1->Memo->Lines(), playerLog);  // greyed but kept
    QCOMPARE(Form1->Memo1->Lines(), computerLog);
  }
}

void GameTest::surrender_data() {
  QTest::addColumn<Answer>("answer");
  QTest::newRow("new game") << Answer::NewGame;
  QTest::newRow("new game cancelled") << Answer::NewGameCancelled;
  QTest::newRow("close box") << Answer::CloseBox;
  QTest::newRow("exit") << Answer::Exit;
}

void GameTest::surrender() {
  QFETCH(Answer, answer);
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(4, QStringLiteral("1234")));
  Type(QStringLiteral("98"));
  const QString secret = ComputerSecret();
  ModalDriver driver;
  QString shown;
  bool beneath = false;
  driver.WhenActive(HintBox, [&] {
    shown = HintBox->Label1->Caption();
    AnswerDialog(driver, HintBox, answer, false, QStringLiteral("4567"), beneath);
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(shown, QStringLiteral("Компьютер задумал число ") + secret);
  if (answer == Answer::NewGame || answer == Answer::NewGameCancelled) QVERIFY(beneath);
  QCOMPARE(Application->Terminated(), answer == Answer::Exit);
  if (answer == Answer::NewGame) {
    QVERIFY(InFreshGame(QStringLiteral("4567")));
  } else {
    QVERIFY(InNoGameState());
    QCOMPARE(Form1->Edit->Text(), QStringLiteral("98"));
  }
}

// The surrender and ending dialogs keep their designed size in both
// languages; every text fits its control and stays inside the dialog, the
// computer's number at every digit count.
void GameTest::outcomeTextsFit_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QStringList>("captions");  // victory, defeat, draw, surrender
  QTest::addColumn<QString>("revealed");      // the surrender's number, before it
  QTest::newRow("Russian") << QStringLiteral("ru")
                           << QStringList{QStringLiteral("Победа!"), QStringLiteral("Поражение..."),
                                          QStringLiteral("Ничья."), QStringLiteral("Поражение...")}
                           << QStringLiteral("Компьютер задумал число ");
  QTest::newRow("English") << QStringLiteral("en")
                           << QStringList{QStringLiteral("Victory!"), QStringLiteral("Defeat..."),
                                          QStringLiteral("Draw."), QStringLiteral("Defeat...")}
                           << QStringLiteral("The computer's number was ");
}

void GameTest::outcomeTextsFit() {
  QFETCH(QString, language);
  QFETCH(QStringList, captions);
  QFETCH(QString, revealed);
  WindowFixture fx(nullptr, language);
  QVERIFY(fx.Show());
  const QList<TOutcomeBox*> dialogs = {WinBox, LooseBox, DrawBox, HintBox};
  const auto check = [](TOutcomeBox* dialog, const QString& row) {
    const int width = dialog->Client()->width();
    QCOMPARE(dialog->Client()->size(), QSize(292, 123));
    for (TLabel* label : {dialog->Label1, dialog->Label2, dialog->Label3}) {
      const QString text = label->Caption();
      const QString where = QStringLiteral("%1: \"%2\" at %3..%4")
                                .arg(row, text)
                                .arg(label->x())
                                .arg(label->x() + label->width());
      QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(text), qPrintable(where));
      QVERIFY2(label->x() >= 4 && label->x() + label->width() <= width - 4, qPrintable(where));
    }
    for (TButton* b : {dialog->Button1, dialog->Button2})
      QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(),
               qPrintable(row + u' ' + b->text()));
  };
  for (qsizetype i = 0; i < dialogs.size(); ++i) {
    TOutcomeBox* dialog = dialogs[i];
    QCOMPARE(dialog->windowTitle(), captions[i]);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    if (dialog == HintBox) {
      const QString nine = QStringLiteral("987654321");
      for (int n = 3; n <= 9; ++n) {
        Engine->Digits = n;
        SplitNumber(nine.right(n).toInt(), n, Engine->ComputerSecret);
        HintBox->FormActivate(HintBox);
        QCOMPARE(HintBox->Label1->Caption(), revealed + nine.right(n));
        check(dialog, QStringLiteral("%1, %2 digits").arg(captions[i]).arg(n));
      }
    } else {
      check(dialog, captions[i]);
    }
    dialog->hide();
  }
}

void GameTest::surrenderShowsEveryDigit() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(9, QStringLiteral("102345678")));
  SplitNumber(507218349, 9, Engine->ComputerSecret);  // a 0 inside must show too
  ModalDriver driver;
  QString shown;
  bool fits = false;
  driver.WhenActive(HintBox, [&] {
    shown = HintBox->Label1->Caption();
    fits = HintBox->Label1->x() >= 0 &&
           HintBox->Label1->geometry().right() < HintBox->Client()->width() &&
           HintBox->Label1->width() >= HintBox->Label1->fontMetrics().horizontalAdvance(shown);
    HintBox->close();
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(shown, QStringLiteral("Компьютер задумал число 507218349"));
  QVERIFY(fits);
}

void GameTest::surrenderNeedsAGame() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  Press(Qt::Key_F3);  // before the first game: the command is disabled
  QVERIFY(!HintBox->isVisible());
  QVERIFY(InNoGameState());
  Form1->Hint->trigger();  // a disabled action does not run
  QVERIFY(!HintBox->isVisible());
}

// The new game dialog opened from the surrender dialog changes the count and
// is cancelled: the surrender dialog, active again for a moment, reads the
// old secret with the new count, and must show plain digits.
void GameTest::surrenderAfterACountChangedInTheDialog() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(4, QStringLiteral("1234")));
  const QString secret = ComputerSecret();
  ModalDriver driver;
  QStringList shown;
  auto record = [&shown] { shown << HintBox->Label1->Caption(); };
  driver.WhenActive(HintBox, [&] {
    record();
    driver.WhenActive(NewBox, [&] {
      QTest::mouseClick(NewBox->RadioGroup1->Item(6), Qt::LeftButton);
      QCOMPARE(Engine->Digits, 9);
      Press(Qt::Key_Escape);
    });
    QTest::mouseClick(HintBox->Button1, Qt::LeftButton);
    if (QTest::qWaitFor([] { return QApplication::activeWindow() == HintBox; }, 2000)) record();
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(InNoGameState());
  QCOMPARE(shown.size(), 2);
  QCOMPARE(shown[0], QStringLiteral("Компьютер задумал число ") + secret);
  const QRegularExpression digitsOnly(QStringLiteral("^Компьютер задумал число [1-9][0-9]{8}$"));
  QVERIFY2(digitsOnly.match(shown[1]).hasMatch(), qPrintable(shown[1]));
  QVERIFY(shown[1].startsWith(shown[0]));  // the old digits, then zeros
}

QTEST_MAIN(GameTest)
#include "GameTest.moc"
