// Typing a number of distinct digits on a keypad and the keyboard.
//
// The rules live in the keys' enabled states: a digit key is disabled while
// its digit stands in the entry, the 0 key also while the entry is empty, and
// the keyboard types a digit only while its key is enabled.  The main window
// and the new game dialog each give these rules their own keys and state.
#pragma once

#include <QChar>

#include <array>
#include <cstdint>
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

// Connects the keys "1".."9", "0" and "<-" (Button1..Button11) of a window to
// its handlers of the same names.
template <class TWindow>
void ConnectKeypad(TWindow* w) {
  using Handler = void (TWindow::*)(QObject*);
  const std::pair<TButton*, Handler> keys[] = {
      {w->Button1, &TWindow::Button1Click},  {w->Button2, &TWindow::Button2Click},
      {w->Button3, &TWindow::Button3Click},  {w->Button4, &TWindow::Button4Click},
      {w->Button5, &TWindow::Button5Click},  {w->Button6, &TWindow::Button6Click},
      {w->Button7, &TWindow::Button7Click},  {w->Button8, &TWindow::Button8Click},
      {w->Button9, &TWindow::Button9Click},  {w->Button10, &TWindow::Button10Click},
      {w->Button11, &TWindow::Button11Click}};
  for (const auto& [button, handler] : keys)
    button->OnClick = [w, handler](QObject* sender) { (w->*handler)(sender); };
}
