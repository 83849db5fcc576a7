// Typing a number of distinct digits on a keypad and the keyboard.
//
// The rules live in the keys' enabled states: a digit key is disabled while
// its digit stands in the entry, the 0 key also while the entry is empty, and
// the keyboard types a digit only while its key is enabled.  The main window
// and the new game dialog each give these rules their own keys and state.
#pragma once

#include <QChar>

#include <array>

#include "Forms.h"
#include "GameEngine.h"

struct TDigitKeypad {
  std::array<TButton*, 10> Keys;  // Keys[d] types digit d
  TButton* Backspace;             // "<-"
  TButton* Enter;                 // "Ввод": gets the focus when the entry is complete
  TRichEdit* Edit;                // the entry, display only
  TCell* Entered;                 // digits in the entry
  bool* ZeroUnused;               // 0 not typed into the current entry
};

// The length limit is the engine's digit count at the moment of the key.

// A click on digit key d (0 to 9).
void TypeDigit(const TDigitKeypad& keypad, int d);
// A click on "<-" (fromKeyboard false) or Backspace typed (true).
void DeleteDigit(const TDigitKeypad& keypad, bool fromKeyboard);
// A typed character: digits and Backspace, each only while its key is enabled.
void TypeKey(const TDigitKeypad& keypad, QChar key);
