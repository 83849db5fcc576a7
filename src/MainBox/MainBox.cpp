// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainBox.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QTimer>

#include "Accessibility.h"
#include "Application.h"
#include "Colours.h"
#include "Help.h"
#include "InputBox.h"
#include "PlayerNameFile.h"
#include "SAbutBox.h"
#include "SDrawBox.h"
#include "SHintBox.h"
#include "SLoseBox.h"
#include "SPropBox.h"
#include "SWinBox.h"
#include "Spoken.h"

// Created before the entry point runs, before any window exists.
TGameEngine* Engine = new TGameEngine;
TCell Entered = 0;
bool ZeroUnused = true;
bool DialogAccepted = false;
QString PlayerName;

TForm1* Form1 = nullptr;

namespace {

// What the status bar says while no game is on.
QString NoGameText() {
  return TForm1::tr("Выберите в меню 'Игра' пункт 'Новая'");
}

// The player's colour.  Blue reads on the white of a light scheme; on a dark
// one it becomes a light blue (ReadableOn).
const QColor kPlayerColour = Qt::blue;

// Sets a label's text colour when it differs (setting it sends a palette
// change, which sets the colours again).
void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  if (p.color(QPalette::WindowText) == colour) return;
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

// Only the text of a log takes the colour, and only while the log is
// enabled: its scroll bar and frame keep the style's colours (they draw with
// the window text colour) and a disabled log is greyed.
void SetTextColour(TMemo* memo, const QColor& colour) {
  QPalette p = memo->palette();
  if (p.color(QPalette::Active, QPalette::Text) == colour &&
      p.color(QPalette::Inactive, QPalette::Text) == colour)
    return;
  p.setColor(QPalette::Active, QPalette::Text, colour);
  p.setColor(QPalette::Inactive, QPalette::Text, colour);
  memo->setPalette(p);
}

}  // namespace

TForm1::TForm1()
    : TForm(tr("Зумбарок"), 573, 186),
      TKeypadWindow(&Entered, &ZeroUnused, [] { return Engine->Digits; }) {
  // The bull's head, for this window and every other one of the game.
  QApplication::setWindowIcon(ZumbarokIcon());
  // The desktop entry the windows belong to (on Wayland their app id).
  QGuiApplication::setDesktopFileName(QStringLiteral(ZUMBAROK_APP_ID));
  setWindowIcon(ZumbarokIcon());
  QWidget* c = Client();

  Memo = new TMemo(c, 0, 16, 225, 153);
  Memo->setFont(DesignFont(true));
  Memo->setAccessibleName(tr("Ходы игрока"));
  Memo->setEnabled(false);

  auto key = [c](const QString& caption, int left, int top, int width) {
    auto* b = new TButton(c, caption, left, top, width, 25);
    b->setEnabled(false);
    return b;
  };
  Button1 = key(QStringLiteral("1"), 456, 48, 33);
  Button2 = key(QStringLiteral("2"), 496, 48, 33);
  Button3 = key(QStringLiteral("3"), 536, 48, 33);
  Button4 = key(QStringLiteral("4"), 456, 80, 33);
  Button5 = key(QStringLiteral("5"), 496, 80, 33);
  Button6 = key(QStringLiteral("6"), 536, 80, 33);
  Button7 = key(QStringLiteral("7"), 456, 112, 33);
  Button8 = key(QStringLiteral("8"), 496, 112, 33);
  Button9 = key(QStringLiteral("9"), 536, 112, 33);
  Button10 = key(QStringLiteral("0"), 456, 144, 33);
  Button11 = key(QStringLiteral("<-"), 536, 16, 33);
  Button11->setAccessibleName(tr("Стереть последнюю цифру"));
  Button12 = key(tr("Ввод"), 496, 144, 73);
  Button12->setAccessibleDescription(tr("Ввести число"));

  Edit = new TRichEdit(c, 456, 16, 73, 25);
  Edit->setAccessibleName(tr("Набранное число"));

  MainMenu1 = MenuBar();
  Games = MainMenu1->addMenu(tr("&Игра"));
  New = Games->addAction(tr("&Новая"));
  New->setShortcut(Qt::Key_F2);
  N = Games->addSeparator();
  Hint = Games->addAction(tr("С&даться"));
  Hint->setShortcut(Qt::Key_F3);
  Hint->setEnabled(false);
  Properties = Games->addAction(tr("Н&астройки"));
  Properties->setShortcut(Qt::Key_F4);
  N3 = Games->addSeparator();
  Exit = Games->addAction(tr("В&ыход"));
  Help = MainMenu1->addMenu(tr("&Справка"));
  CallHelp = Help->addAction(tr("&Вызов справки"));
  CallHelp->setShortcut(Qt::Key_F1);
  N10 = Help->addSeparator();
  About = Help->addAction(tr("&О программе"));

  StatusBar = new TStatusBar(c, 0, 169, 573, 17);
  StatusBar->SetSimpleText(NoGameText());
  StatusBar->setAccessibleDescription(tr("Строка состояния"));
  // Looks again, while the disk does not answer, whether it has.
  nameFileWatch_ = new QTimer(this);
  nameFileWatch_->setInterval(250);
  connect(nameFileWatch_, &QTimer::timeout, this, [this] { ShowNameFileState(); });

  Label1 = new TLabel(c, QString(), 456, 0, 3, 13, true);
  Label1->setAccessibleDescription(tr("Подсказка"));

  Memo1 = new TMemo(c, 224, 16, 225, 153);
  Memo1->setFont(DesignFont(true));
  Memo1->setAccessibleName(tr("Ходы компьютера"));
  Memo1->setEnabled(false);

  Label2 = new TLabel(c, tr("Компьютер"), 232, 0, 58, 13, false);
  Label3 = new TLabel(c, QString(), 8, 0, 3, 13, true);
  Label3->setAccessibleDescription(tr("Имя игрока"));
  ApplyColours();

  // Tab order: the player's log, the keys "1" to "9", "0", "<-" and "Ввод",
  // then the computer's log.  The entry field takes no focus.
  QWidget* order[] = {Memo,    Button1, Button2, Button3,  Button4,  Button5,  Button6,
                      Button7, Button8, Button9, Button10, Button11, Button12, Memo1};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Events.
  OnCreate = [this](QObject* s) { FormCreate(s); };
  OnDestroy = [this](QObject* s) { FormDestroy(s); };
  OnKeyDown = [this](QObject* s, int k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnKeyUp = [this](QObject* s, int k, TShiftState sh) { FormKeyUp(s, k, sh); };
  ConnectKeypad();  // the keys, and OnKeyPress of the window and the keys
  Memo->OnKeyPress = OnKeyPress;
  // Keys typed while a finished game's log is read: no game is on, which the
  // window's handler says of a digit or Return.
  Memo->OnReaderKeyPress = OnKeyPress;
  Memo1->OnReaderKeyPress = OnKeyPress;
  ListenForStrayDigits({Memo1});  // the computer's log types nothing
  Button12->OnClick = [this](QObject* s) { Button12Click(s); };
  connect(New, &QAction::triggered, this, [this] { NewClick(New); });
  connect(Hint, &QAction::triggered, this, [this] { HintClick(Hint); });
  connect(Exit, &QAction::triggered, this, [this] { ExitClick(Exit); });
  connect(Properties, &QAction::triggered, this, [this] { PropertiesClick(Properties); });
  connect(CallHelp, &QAction::triggered, this, [this] { CallHelpClick(CallHelp); });
  connect(About, &QAction::triggered, this, [this] { AboutClick(About); });
}

// The player's log and name in the player's colour, readable on the scheme's
// base and window colours; the computer's log and name, like every other
// control, in the scheme's own text colour (black in a light scheme).
void TForm1::ApplyColours() {
  // The window's palette, which has changed by now; its controls take the
  // change after it.
  SetTextColour(Memo, ReadableOn(kPlayerColour, palette().color(QPalette::Base)));
  SetTextColour(Label3, ReadableOn(kPlayerColour, palette().color(QPalette::Window)));
}

void TForm1::changeEvent(QEvent* e) {
  TForm::changeEvent(e);
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ThemeChange) ApplyColours();
}

TForm1::~TForm1() {
  OnDestroy(this);  // runs while the controls still exist
  OnDestroy = nullptr;
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormKeyDown(QObject*, int key, TShiftState shift) {
  const TCell secret = FormNumber(Engine->ComputerSecret, Engine->Digits);
  if (shift.Shift && shift.Alt && key == Qt::Key_H) {
    const QString digits = QString::number(secret);
    const QString hint = tr("Кряк! %1").arg(digits);
    // Spoken once as it appears, not again for each repeat of the held key.
    if (Label1->Caption() != hint) Announce(this, tr("Кряк! %1").arg(SpokenDigits(digits)));
    Label1->SetCaption(hint);
  }
}

void TForm1::FormKeyUp(QObject*, int, TShiftState) {
  Label1->SetCaption(QString());
}

void TForm1::FormCreate(QObject*) {
  Application->HelpFile = QStringLiteral("zumbhelp.hlp");
  Randomize();
  Engine->ResetCandidates();
  Engine->GenerateSecret();
  PlayerName = DefaultPlayerName();
  // A disk that does not answer holds the start up for a second at most;
  // the game then goes on with the default name.
  const TNameLoad load = LoadPlayerName();
  switch (load.state) {
    case TNameLoad::State::Read:
      PlayerName = load.name;
      break;
    case TNameLoad::State::Missing:
      break;
    case TNameLoad::State::Failed:
      //: %1: the file; %2: why it could not be read; %3: the name the game uses.
      NameFileProblem = tr("Имя игрока не прочитано из файла %1: %2. В игре имя %3.")
                            .arg(load.path.isEmpty() ? kPlayerNameFile : DisplayPath(load.path),
                                 load.problem, PlayerName);
      break;
    case TNameLoad::State::NotAnswering:
      //: %1: the name the game uses.
      NameFileProblem =
          tr("Диск не отвечает: имя игрока не прочитано. В игре имя %1.").arg(PlayerName);
      break;
  }
  Label3->SetCaption(PlayerName);
  LayoutForDigits(Engine->Digits);
  ShowNameFileState();
  if (!NameFileProblem.isEmpty()) Announce(this, NameFileProblem);
}

void TForm1::ShowNameFileState() {
  if (PlayerNameFileBusy()) {
    StatusBar->SetNotice(
        tr("Диск не отвечает"),
        //: %1: the name the game uses.
        tr("Диск с файлом имени игрока не отвечает больше секунды. Игра идёт с именем %1.")
            .arg(PlayerName));
    nameFileWatch_->start();
    return;
  }
  nameFileWatch_->stop();
  if (NameFileProblem.isEmpty())
    StatusBar->SetNotice(QString(), QString());
  else
    StatusBar->SetNotice(tr("Имя не прочитано"), NameFileProblem);
}

void TForm1::FormDestroy(QObject*) {
  delete Engine;
  Engine = nullptr;
}

QString DefaultPlayerName() {
  return TForm1::tr("Игрок");
}

void TForm1::ExitClick(QObject*) {
  Application->Terminate();
}

QString LogLine(TCell move, const QString& guess, TCell bulls, TCell cows) {
  return QString::number(move) + QStringLiteral("  ") + guess + QStringLiteral("  ") +
         TForm1::tr("Быков:") + u' ' + QString::number(bulls) + QStringLiteral("  ") +
         TForm1::tr("Коров:") + u' ' + QString::number(cows);
}

namespace {

// A side's half of a move as it is spoken: who, the guess digit by digit,
// its bulls and its cows.
QString SpokenGuess(const QString& who, const QString& guess, TCell bulls, TCell cows) {
  return TForm1::tr("%1: %2, быков %3, коров %4.")
      .arg(who, SpokenDigits(guess), QString::number(bulls), QString::number(cows));
}

}  // namespace

void TForm1::Button12Click(QObject*) {
  const TCell n = Engine->Digits;
  if (Entered != n) {
    SayEntryCount(Keypad());
    return;
  }
  ++Engine->Move;
  const TCell move = Engine->Move;
  SplitNumber(Edit->Text().toInt(), n, Engine->PlayerGuess);
  Engine->ScorePlayerGuess();
  const QString playerGuess = Edit->Text();
  const QString playerLine =
      LogLine(move, playerGuess, Engine->PlayerBulls(), Engine->PlayerCows());
  Memo->Append(playerLine);
  Edit->SetText(QString());
  Memo1->Append(tr("Я думаю"));
  Engine->ComputerMove();
  const TCell guess = FormNumber(Engine->ComputerGuesses[move], n);
  const QString computerLine =
      LogLine(move, QString::number(guess), Engine->ComputerBulls(), Engine->ComputerCows());
  Memo1->ReplaceLine(move - 1, computerLine);
  ResetKeypadAfterMove();
  TakeFocusOff(Button12);
  // A screen reader speaks neither log while it does not hold the focus:
  // the move is read out, each guess after the name above its log and with
  // its digits apart, once the focus has moved (a focus change cuts short
  // what is being spoken).
  Announce(this,
           tr("Ход %1.").arg(move) + u' ' +
               SpokenGuess(PlayerName, playerGuess, Engine->PlayerBulls(), Engine->PlayerCows()) +
               u' ' +
               SpokenGuess(Label2->Caption(), QString::number(guess), Engine->ComputerBulls(),
                           Engine->ComputerCows()));

  // The ending of this move shows its dialog.
  switch (Engine->Outcome()) {
    case TMoveOutcome::PlayOn:
      break;
    case TMoveOutcome::Victory:
      OfferNewGame(WinBox);
      break;
    case TMoveOutcome::Defeat:
      OfferNewGame(LooseBox);
      break;
    case TMoveOutcome::Draw:
      OfferNewGame(DrawBox);
      break;
  }
}

void TForm1::NewClick(QObject*) {
  OfferNewGame(NewBox);
}

void TForm1::HintClick(QObject*) {
  OfferNewGame(HintBox);
}

void TForm1::PropertiesClick(QObject*) {
  PropertiesBox->ShowModal();
  // However the dialog closed; after a cancel the name is simply the same.
  Label3->SetCaption(PlayerName);
}

// The help opens beside the game, without blocking it.
void TForm1::CallHelpClick(QObject*) {
  ShowHelp(this, Application->HelpFile);
}

void TForm1::AboutClick(QObject*) {
  AboutBox->ShowModal();
}

void OfferNewGame(TForm* dialog) {
  DialogAccepted = false;
  dialog->ShowModal();
  if (DialogAccepted)
    StartNewGame();
  else
    EnterGameOverState();
}

void StartNewGame() {
  TForm1* f = Form1;
  Randomize();
  Engine->ResetCandidates();
  Engine->GenerateSecret();
  const TCell secret = FormNumber(Engine->PlayerSecret, Engine->Digits);
  f->StatusBar->SetSimpleText(TForm1::tr("Игрок загадал число %1").arg(secret));
  // The status bar is not spoken as it changes; the game's start is, once
  // the window is the player's again.
  Announce(f, TForm1::tr("Новая игра, %1. Вы загадали %2. Ваш ход.")
                  .arg(DigitCount(Engine->Digits), SpokenDigits(QString::number(secret))));
  f->Memo->Clear();
  f->Memo1->Clear();
  f->Edit->SetText(QString());
  Engine->Move = 0;
  Entered = 0;
  LayoutForDigits(Engine->Digits);
  EnableKeypadForGame();
}

namespace {

// The keys 1..9, "0", "<-" and "Ввод", then both logs, in that order; none of
// them keeps the focus.
void DisableKeypadAndLogs(TForm1* f) {
  for (int d = 1; d <= 9; ++d) SetEnabled(f->DigitKey(d), false);
  SetEnabled(f->Button10, false);
  SetEnabled(f->Button11, false);
  SetEnabled(f->Button12, false);
  SetEnabled(f->Memo, false);
  SetEnabled(f->Memo1, false);
}

}  // namespace

void EnterGameOverState() {
  TForm1* f = Form1;
  DisableKeypadAndLogs(f);
  f->Hint->setEnabled(false);
  f->StatusBar->SetSimpleText(NoGameText());
}

void LayoutForDigits(TCell n) {
  TForm1* f = Form1;
  const int w = 8 * n + 155;
  f->Memo->resize(w, f->Memo->height());
  f->Memo1->move(w - 1, f->Memo1->y());
  f->Memo1->resize(w, f->Memo1->height());
  for (QWidget* c : {static_cast<QWidget*>(f->Edit), static_cast<QWidget*>(f->Button1),
                     static_cast<QWidget*>(f->Button4), static_cast<QWidget*>(f->Button7),
                     static_cast<QWidget*>(f->Button10), static_cast<QWidget*>(f->Label1)})
    c->move(2 * w + 6, c->y());
  f->Label2->move(w + 6, f->Label2->y());
  // The player's name ends at the right edge of the player's log.
  f->Label3->SetMaxWidth(w - f->Label3->x());
  for (QWidget* c : {f->Button2, f->Button5, f->Button8, f->Button12}) c->move(2 * w + 46, c->y());
  for (QWidget* c : {f->Button3, f->Button6, f->Button9, f->Button11}) c->move(2 * w + 86, c->y());
  f->StatusBar->resize(2 * w + 124, f->StatusBar->height());
  f->SetWidth(2 * w + 132);
}

void EnableKeypadForGame() {
  TForm1* f = Form1;
  DisableKeypadAndLogs(f);
  SetEnabled(f->Button1, true);
  SetEnabled(f->Memo, true);
  SetEnabled(f->Memo1, true);
  for (int d = 2; d <= 9; ++d) SetEnabled(f->DigitKey(d), true);
  SetEnabled(f->Button11, true);
  SetEnabled(f->Button12, true);
  f->Hint->setEnabled(true);
  ZeroUnused = true;
}

void ResetKeypadAfterMove() {
  TForm1* f = Form1;
  for (int d = 1; d <= 9; ++d) SetEnabled(f->DigitKey(d), true);
  SetEnabled(f->Button10, false);
  SetEnabled(f->Button11, true);
  ZeroUnused = true;
  Entered = 0;
}
