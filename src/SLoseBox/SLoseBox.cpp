#include "SLoseBox.h"

TLooseBox* LooseBox = nullptr;

TLooseBox::TLooseBox()
    : TOutcomeBox({.caption = "Поражение...",
                   .label1 = {"К сожалению, Вы проиграли.", 72, 8, 148},
                   .label2 = {"Приходится признать, что компьютер умнее", 33, 32, 226},
                   .label3 = {"Хотите отомстить железяке?", 71, 56, 150},
                   .button1 = {"Да-а-а-а!", 57, 84},
                   .button2 = {"Пусть живет", 154, 80}}) {}
