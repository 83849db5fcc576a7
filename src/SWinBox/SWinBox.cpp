// SPDX-License-Identifier: GPL-3.0-or-later
#include "SWinBox.h"

// Supplies the victory dialog's texts and positions to TOutcomeBox, which builds and runs it.
TWinBox* WinBox = nullptr;

// Each label's left and width centre it in the 292 wide form: 25 + 243 / 2 is about 146.
TWinBox::TWinBox()
    : TOutcomeBox(
          {.context = "TWinBox",
           .caption = QT_TRANSLATE_NOOP("TWinBox", "Победа!"),
           .label1 = {QT_TRANSLATE_NOOP("TWinBox", "Ура! Вы победили."), 98, 8, 95},
           .label2 = {QT_TRANSLATE_NOOP("TWinBox", "Искусственному интеллекту далеко до Вашего."),
                      25, 32, 243},
           .label3 = {QT_TRANSLATE_NOOP("TWinBox", "Хотите сыграть еще раз?"), 81, 56, 131},
           .button1 = {QT_TRANSLATE_NOOP("TWinBox", "Угу"), 64, 75},
           .button2 = {QT_TRANSLATE_NOOP("TWinBox", "Выход"), 152, 75}}) {}
