// SPDX-License-Identifier: GPL-3.0-or-later
// The new game dialog: the digit count and the player's secret number.
#pragma once

#include "Controls.h"
#include "DigitEntry.h"
#include "Form.h"
#include "GameEngine.h"

extern TCell NewEntered;    // digits in the dialog's entry field
extern bool NewZeroUnused;  // 0 not yet typed into the dialog's entry

class TNewBox : public TForm, public TKeypadWindow<TNewBox> {
  Q_OBJECT

 public:
  TNewBox();

  TRadioGroup* RadioGroup1;  // "Разрядность": the number of digits, 3 to 9
  TButton* Button12;         // "Ввод": accepts the player's secret number
  TGroupBox* GroupBox1;      // "Ввод числа", around the keypad
  TButton* Button14;         // "Отмена"
  TRichEdit* Edit;           // the secret number being typed
  // The keypad as the main window's: Button1..Button9 type 1 to 9, Button10
  // types 0, Button11 ("<-") erases the last digit, Button13 ("Очистить")
  // erases them all.
  TButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9,
      *Button10, *Button11, *Button13;

  // The keypad's handlers Button1Click..Button11Click, FormKeyPress, and
  // DigitKey / KeypadKeys / Keypad come from TKeypadWindow, on the dialog's
  // entry state (NewEntered, NewZeroUnused).

  void FormActivate(QObject* sender);
  void RadioGroup1Click(QObject* sender);
  void Button12Click(QObject* sender);
  void Button13Click(QObject* sender);
  void Button14Click(QObject* sender);

 private:
  // Tells the digit count and what to do in the dialog's description.
  void Describe();
  bool activating_ = false;  // FormActivate sets the count the dialog opens with
};

extern TNewBox* NewBox;

// Empties the dialog's entry and makes its keys ready.
void ResetNewBoxEntry();
