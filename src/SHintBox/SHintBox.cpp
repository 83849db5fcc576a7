#include "SHintBox.h"

#include "MainBox.h"
#include "Spoken.h"

THintBox* HintBox = nullptr;

THintBox::THintBox()
    : TOutcomeBox({.caption = "Поражение...",
                   .label1 = {"", 144, 32, 3},
                   .label2 = {"Хотите сыграть еще раз?", 80, 56, 131},
                   .label3 = {"Для самых нетерпеливых.", 79, 8, 135},
                   .button1 = {"Конечно", 64, 75},
                   .button2 = {"Выход", 152, 75}}) {
  OnActivate = [this](QObject* s) { FormActivate(s); };
}

void THintBox::FormActivate(QObject*) {
  const TCell secret = FormNumber(Engine->ComputerSecret, Engine->Digits);
  const QString digits = QString::number(secret);
  Label1->SetCaption(QStringLiteral("Компьютер задумал число ") + digits);
  Label1->SetLeft((Width() - Label1->width()) / 2);
  // Heard digit by digit, not as a number of thousands.
  Label1->setAccessibleName(QStringLiteral("Компьютер задумал число ") + SpokenDigits(digits));
  DescribeTexts();
}
