// SPDX-License-Identifier: GPL-3.0-or-later
#include "SDrawBox.h"

// Supplies the draw dialog's texts and positions; TOutcomeBox does the rest.
TDrawBox* DrawBox = nullptr;

// The context must match the one in each QT_TRANSLATE_NOOP, or the lookup at run time misses the
// translations.
TDrawBox::TDrawBox()
    : TOutcomeBox(
          {.context = "TDrawBox",
           .caption = QT_TRANSLATE_NOOP("TDrawBox", "Ничья."),
           .label1 = {QT_TRANSLATE_NOOP("TDrawBox", "Ничейный исход."), 103, 8, 86},
           .label2 = {QT_TRANSLATE_NOOP("TDrawBox", "А Вы соображаете не хуже компьютера!"), 43, 32,
                      206},
           .label3 = {QT_TRANSLATE_NOOP("TDrawBox", "Хотите сыграть еще раз?"), 80, 56, 131},
           .button1 = {QT_TRANSLATE_NOOP("TDrawBox", "Да"), 64, 75},
           .button2 = {QT_TRANSLATE_NOOP("TDrawBox", "Выход"), 152, 75}}) {}
