// SPDX-License-Identifier: GPL-3.0-or-later
// Typing a number of distinct digits on a keypad and the keyboard.
//
// The rules live in the keys' enabled states: a digit key is disabled while
// its digit stands in the entry, the 0 key also while the entry is empty, and
// the keyboard types a digit only while its key is enabled.  The main window
// and the new game dialog each give these rules their own keys and state,
// and share their wiring (TKeypadWindow).
//
// Every key these rules handle is also heard (Spoken.h has the words): the
// entry as it now stands, digit by digit, or why the key was refused.
#pragma once

#include <QChar>
#include <QObject>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "Controls.h"
#include "Form.h"

// One window's keys and entry state, gathered afresh for every key press.
struct TDigitKeypad {
  std::array<TButton*, 10> Keys;  // Keys[d] types digit d
  TButton* Backspace;             // "<-"
  TButton* Enter;                 // "Ввод": gets the focus when the entry is complete
  TRichEdit* Edit;                // the entry, display only
  std::int32_t* Entered;          // digits in the entry
  bool* ZeroUnused;               // 0 not typed into the current entry
  int Limit;                      // the longest entry: the game's digit count now
};

// A click on digit key d (0 to 9).
void TypeDigit(const TDigitKeypad& keypad, int d);
// A click on "<-" (fromKeyboard false) or Backspace typed (true).
void DeleteDigit(const TDigitKeypad& keypad, bool fromKeyboard);
// A typed character: digits and Backspace, each only while its key is enabled.
void TypeKey(const TDigitKeypad& keypad, QChar key);
// A key press that the window or one of its controls routes to the keypad
// (its OnKeyPress): typed as TypeKey says, but Return, which a focused push
// button takes as its click, from anywhere else says the entry's count.
void KeyPressed(const TDigitKeypad& keypad, QObject* sender, QChar key);
// Return that "Ввод" does not take (it is not focused, or the entry is not
// whole): says how many digits stand of how many.
void SayEntryCount(const TDigitKeypad& keypad);
// The entry was emptied at once ("Очистить").
void SayCleared(const TDigitKeypad& keypad);

// Watches controls that type no digits: a digit typed there is still not
// typed, but the player hears where digits are typed; Return there (other
// than on a push button, which takes it as a click) says the entry's count.
class TStrayDigits : public QObject {
 public:
  TStrayDigits(QObject* parent, std::function<TDigitKeypad()> keypad)
      : QObject(parent), keypad_(std::move(keypad)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  std::function<TDigitKeypad()> keypad_;
};

// The keypad wiring of a window (CRTP: TWindow derives from TForm and from
// TKeypadWindow<TWindow>).  TWindow's keys are Button1..Button9 ("1".."9"),
// Button10 ("0"), Button11 ("<-") and Button12 ("Ввод"), and its entry field
// is Edit.  This gives the window the handlers of its keys, under their
// designed names (Button1Click..Button11Click), and FormKeyPress, the
// keyboard's typing; the window keeps its entry state where it likes.
template <class TWindow>
class TKeypadWindow {
 public:
  std::array<TButton*, 10> KeypadKeys() const {  // [d] types digit d
    const TWindow& w = static_cast<const TWindow&>(*this);
    return {w.Button10, w.Button1, w.Button2, w.Button3, w.Button4,
            w.Button5,  w.Button6, w.Button7, w.Button8, w.Button9};
  }
  TButton* DigitKey(int d) const { return KeypadKeys()[static_cast<std::size_t>(d)]; }
  // The keys with the window's entry state, as the rules above take them.
  TDigitKeypad Keypad() {
    TWindow& w = static_cast<TWindow&>(*this);
    return {.Keys = KeypadKeys(),
            .Backspace = w.Button11,
            .Enter = w.Button12,
            .Edit = w.Edit,
            .Entered = entered_,
            .ZeroUnused = zeroUnused_,
            .Limit = limit_()};
  }

  void Button1Click(QObject*) { TypeDigit(Keypad(), 1); }
  void Button2Click(QObject*) { TypeDigit(Keypad(), 2); }
  void Button3Click(QObject*) { TypeDigit(Keypad(), 3); }
  void Button4Click(QObject*) { TypeDigit(Keypad(), 4); }
  void Button5Click(QObject*) { TypeDigit(Keypad(), 5); }
  void Button6Click(QObject*) { TypeDigit(Keypad(), 6); }
  void Button7Click(QObject*) { TypeDigit(Keypad(), 7); }
  void Button8Click(QObject*) { TypeDigit(Keypad(), 8); }
  void Button9Click(QObject*) { TypeDigit(Keypad(), 9); }
  void Button10Click(QObject*) { TypeDigit(Keypad(), 0); }
  void Button11Click(QObject*) { DeleteDigit(Keypad(), false); }
  void FormKeyPress(QObject* sender, QChar& key) { KeyPressed(Keypad(), sender, key); }

 protected:
  // entered, zeroUnused: the window's entry state; limit: the longest entry,
  // asked at each key.
  TKeypadWindow(std::int32_t* entered, bool* zeroUnused, std::function<int()> limit)
      : entered_(entered), zeroUnused_(zeroUnused), limit_(std::move(limit)) {}

  // Connects Button1..Button11 to their handlers, and routes the key presses
  // of the window and of Button1..Button12 to FormKeyPress (rule 2 of the
  // form layer: a control passes its keys on only where told to).
  void ConnectKeypad() {
    TWindow& w = static_cast<TWindow&>(*this);
    using Handler = void (TKeypadWindow::*)(QObject*);
    const std::pair<TButton*, Handler> keys[] = {
        {w.Button1, &TKeypadWindow::Button1Click},  {w.Button2, &TKeypadWindow::Button2Click},
        {w.Button3, &TKeypadWindow::Button3Click},  {w.Button4, &TKeypadWindow::Button4Click},
        {w.Button5, &TKeypadWindow::Button5Click},  {w.Button6, &TKeypadWindow::Button6Click},
        {w.Button7, &TKeypadWindow::Button7Click},  {w.Button8, &TKeypadWindow::Button8Click},
        {w.Button9, &TKeypadWindow::Button9Click},  {w.Button10, &TKeypadWindow::Button10Click},
        {w.Button11, &TKeypadWindow::Button11Click}};
    for (const auto& [button, handler] : keys)
      button->OnClick = [this, handler](QObject* sender) { (this->*handler)(sender); };
    w.OnKeyPress = [this](QObject* sender, QChar& key) { FormKeyPress(sender, key); };
    for (const auto& [button, handler] : keys) button->OnKeyPress = w.OnKeyPress;
    w.Button12->OnKeyPress = w.OnKeyPress;
  }

  // Controls of the window where digits go nowhere (TStrayDigits).
  void ListenForStrayDigits(std::initializer_list<QWidget*> controls) {
    TWindow& w = static_cast<TWindow&>(*this);
    auto* listener = new TStrayDigits(&w, [this] { return Keypad(); });
    for (QWidget* c : controls) c->installEventFilter(listener);
  }

 private:
  std::int32_t* entered_;
  bool* zeroUnused_;
  std::function<int()> limit_;
};
