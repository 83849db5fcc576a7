// SPDX-License-Identifier: GPL-3.0-or-later
// What a player who cannot see the windows hears of numbers and of the digit
// entry: every phrase the screen reader is given is worded here, once.
//
// Numbers are always spoken digit by digit ("4 3 9 7"): a screen reader reads
// "4397" as four thousand three hundred ninety-seven, which tells nothing of
// the digits' places.  Nothing here is ever shown on the screen.
#pragma once

#include <QString>

// "4397" -> "4 3 9 7".
QString SpokenDigits(const QString& digits);
// n with the noun in its plural form: "1 цифра", "3 цифры", "5 цифр" (in
// English "1 digit", "3 digits").
QString DigitCount(int n);

// The entry as it stands after a key: its digits, or "пусто".
QString SpokenEntry(const QString& entry);
// A digit that the entry refuses, and why.
QString SpokenRepeatedDigit(int d);  // "3 уже есть"
QString SpokenZeroFirst();           // "первая цифра не 0"
QString SpokenEntryFull(int limit);  // "уже 4 цифры"
QString SpokenNoGame();              // the keypad is off: no game is on
// Backspace or "<-": what was erased and what is left.
QString SpokenErased(const QString& left);  // "стерто, осталось 1 2" / "стерто, пусто"
QString SpokenNothingToErase();  // "пусто"
QString SpokenCleared();         // "Очистить" in the new game dialog
// Return while "Ввод" cannot take the entry: how many digits stand of how many.
QString SpokenEntryCount(int entered, int limit);  // "набрано 3 цифры из 4"
// A digit typed on a control that does not type digits.
QString SpokenDigitsGoElsewhere();
// The digit count chosen in the new game dialog.
QString SpokenCountChosen(int n);  // "выбрано 6 цифр"
// An arrow key once the focus has left the chosen count: the count, and
// how to choose another.
// "выбрано 6 цифр; другая разрядность — Tab, затем стрелки"
QString SpokenCountHowToChange(int n);
