// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, the state all windows share, start-up and the game's
// lifecycle.
#pragma once

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QTimer;

#include "Controls.h"
#include "DigitEntry.h"
#include "Form.h"
#include "GameEngine.h"

// Shared state.  Engine is created before any window exists and deleted with
// the main window.
extern TGameEngine* Engine;
extern TCell Entered;        // digits in the main window's entry field
extern bool ZeroUnused;      // 0 not yet typed into the current entry
extern bool DialogAccepted;  // the new game dialog accepted a number
extern QString PlayerName;
// The name a player has before choosing one: "Игрок", in the game's language.
QString DefaultPlayerName();

class TForm1 : public TForm, public TKeypadWindow<TForm1> {
  Q_OBJECT

 public:
  TForm1();
  ~TForm1() override;

  // Gives the logs and names their colours for the current colour scheme;
  // runs again whenever the scheme changes.
  void ApplyColours();

  // The windows' parts keep the names of the design the game was drawn
  // with; what each one is:
  TMemo* Memo;  // the player's log: the player's guesses and their scores
  // The keypad: Button1..Button9 type the digits 1 to 9, Button10 types 0,
  // Button11 ("<-") erases the last digit, Button12 ("Ввод") enters the
  // guess and plays the turn.
  TButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9,
      *Button10, *Button11, *Button12;
  TRichEdit* Edit;  // the guess being typed
  QMenuBar* MainMenu1;
  QMenu* Games;  // "Игра"
  // "Новая" (F2), a separator, "Сдаться" (F3), "Настройки" (F4), a separator.
  QAction *New, *N, *Hint, *Properties, *N3;
  QMenu* Help;  // "Справка"
  // "Вызов справки" (F1), a separator, and "Выход" (in the "Игра" menu).
  QAction *CallHelp, *N10, *Exit;
  TStatusBar* StatusBar;  // whose move it is, or that no game is on
  QAction* About;         // "О программе", the About box
  TLabel* Label1;         // the hint: the computer's number while Shift+Alt+H is held
  TMemo* Memo1;           // the computer's log: its guesses and the scores they got
  TLabel* Label2;         // "Компьютер", over the computer's log
  TLabel* Label3;         // the player's name, over the player's log

  // The keypad's handlers Button1Click..Button11Click, FormKeyPress, and
  // DigitKey / KeypadKeys / Keypad come from TKeypadWindow, on the main
  // window's entry state (Entered, ZeroUnused).

  void FormCreate(QObject* sender);
  void FormDestroy(QObject* sender);
  void FormKeyDown(QObject* sender, int key, TShiftState shift);
  void FormKeyUp(QObject* sender, int key, TShiftState shift);
  void ExitClick(QObject* sender);
  void Button12Click(QObject* sender);  // the turn
  void NewClick(QObject* sender);
  void HintClick(QObject* sender);
  void PropertiesClick(QObject* sender);
  void CallHelpClick(QObject* sender);
  void AboutClick(QObject* sender);

  // Why the player's name was not read at start, as the player is told;
  // empty when it was, or once a name has been saved since.
  QString NameFileProblem;
  // Shows in the status bar's notice what stands in the way of the
  // player-name file: a disk that has not answered (for as long as it does
  // not), or the problem of the start.
  void ShowNameFileState();

 protected:
  void changeEvent(QEvent* e) override;

 private:
  QTimer* nameFileWatch_;  // while the disk does not answer
};

extern TForm1* Form1;

// One line of a log: the move, the guess, its bulls and its cows.
QString LogLine(TCell move, const QString& guess, TCell bulls, TCell cows);

// Lays the main window out for n digits: both logs widen with n and the
// keypad moves right with them.
void LayoutForDigits(TCell n);
// Puts the keypad into its playing state with an empty entry.
void EnableKeypadForGame();
// Makes the keypad ready for the next guess.
void ResetKeypadAfterMove();
// Starts a game with the digit count and secret the new game dialog left in
// the engine.
void StartNewGame();
// Ends play: the keypad, the logs and the surrender command are disabled, the
// logs keep their lines.
void EnterGameOverState();
// Shows a dialog that can lead to a new game (the new game dialog itself, or
// a surrender or ending dialog whose first button opens it), then starts the
// game it accepted or ends play.
void OfferNewGame(TForm* dialog);
