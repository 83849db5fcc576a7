#include "SHintBox.h"

#include "MainBox.h"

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
  Label1->SetCaption(QStringLiteral("Компьютер задумал число ") + QString::number(secret));
  Label1->SetLeft((Width() - Label1->width()) / 2);
}
