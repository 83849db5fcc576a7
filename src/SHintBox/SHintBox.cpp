// SPDX-License-Identifier: GPL-3.0-or-later
#include "SHintBox.h"

#include "MainBox.h"
#include "Spoken.h"

// Supplies the surrender dialog's design with Label1 left empty, then fills that label from the
// engine's secret number whenever the form is activated.
THintBox* HintBox = nullptr;

THintBox::THintBox()
    : TOutcomeBox(
          {.context = "THintBox",
           .caption = QT_TRANSLATE_NOOP("THintBox", "Поражение..."),
           .label1 = {"", 144, 32, 3},
           .label2 = {QT_TRANSLATE_NOOP("THintBox", "Хотите сыграть еще раз?"), 80, 56, 131},
           .label3 = {QT_TRANSLATE_NOOP("THintBox", "Для самых нетерпеливых."), 79, 8, 135},
           .button1 = {QT_TRANSLATE_NOOP("THintBox", "Конечно"), 64, 75},
           .button2 = {QT_TRANSLATE_NOOP("THintBox", "Выход"), 152, 75}}) {
  // The number is read on activation, not here, so each showing can tell the current one.
  OnActivate = [this](QObject* s) { FormActivate(s); };
}

void THintBox::FormActivate(QObject*) {
  const TCell secret = FormNumber(Engine->ComputerSecret, Engine->Digits);
  const QString digits = QString::number(secret);
  Label1->SetCaption(tr("Компьютер задумал число %1").arg(digits));
  // Centred again because the caption has just changed the width: 180 in a form 292 wide gives 56.
  Label1->SetLeft((Width() - Label1->width()) / 2);
  // Heard digit by digit, not as a number of thousands.
  Label1->setAccessibleName(tr("Компьютер задумал число %1").arg(SpokenDigits(digits)));
  // The base constructor described Label1 while it was still empty.
  DescribeTexts();
}
