#include "SDrawBox.h"

TDrawBox* DrawBox = nullptr;

TDrawBox::TDrawBox()
    : TOutcomeBox({.caption = "Ничья.",
                   .label1 = {"Ничейный исход.", 103, 8, 86},
                   .label2 = {"А Вы соображаете не хуже компьютера!", 43, 32, 206},
                   .label3 = {"Хотите сыграть еще раз?", 80, 56, 131},
                   .button1 = {"Да", 64, 75},
                   .button2 = {"Выход", 152, 75}}) {}
