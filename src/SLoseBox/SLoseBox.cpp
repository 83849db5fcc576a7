// SPDX-License-Identifier: GPL-3.0-or-later
#include "SLoseBox.h"

// Supplies the defeat dialog's texts and positions; TOutcomeBox builds the controls and handles
// both buttons.
TLooseBox* LooseBox = nullptr;

// The buttons differ in width but stay centred as a pair: they span 57 to 234 of 292, leaving 57
// and 58 beside them.
TLooseBox::TLooseBox()
    : TOutcomeBox(
          {.context = "TLooseBox",
           .caption = QT_TRANSLATE_NOOP("TLooseBox", "Поражение..."),
           .label1 = {QT_TRANSLATE_NOOP("TLooseBox", "К сожалению, Вы проиграли."), 72, 8, 148},
           .label2 = {QT_TRANSLATE_NOOP("TLooseBox", "Приходится признать, что компьютер умнее"),
                      33, 32, 226},
           .label3 = {QT_TRANSLATE_NOOP("TLooseBox", "Хотите отомстить железяке?"), 71, 56, 150},
           .button1 = {QT_TRANSLATE_NOOP("TLooseBox", "Да-а-а-а!"), 57, 84},
           .button2 = {QT_TRANSLATE_NOOP("TLooseBox", "Пусть живет"), 154, 80}}) {}
