#include "SWinBox.h"

TWinBox* WinBox = nullptr;

TWinBox::TWinBox()
    : TOutcomeBox({.caption = "Победа!",
                   .label1 = {"Ура! Вы победили.", 98, 8, 95},
                   .label2 = {"Искусственному интеллекту далеко до Вашего.", 25, 32, 243},
                   .label3 = {"Хотите сыграть еще раз?", 81, 56, 131},
                   .button1 = {"Угу", 64, 75},
                   .button2 = {"Выход", 152, 75}}) {}
