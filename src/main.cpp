// SPDX-License-Identifier: GPL-3.0-or-later
// Зумбарок: bulls and cows, the player against the computer.

#include <QCoreApplication>

#include "Application.h"
#include "Guards.h"
#include "InputBox.h"
#include "MainBox.h"
#include "SAbutBox.h"
#include "SDrawBox.h"
#include "SHintBox.h"
#include "SLoseBox.h"
#include "SPropBox.h"
#include "SWinBox.h"

int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  TQtApplication qt(argc, argv);
  TApplication application;
  try {
    Application->Initialize();
    //: The game's name: the main window's caption and the error box's.
    Application->SetTitle(QCoreApplication::translate("Application", "Зумбарок"));
    Application->CreateForm(Form1);
    Application->CreateForm(NewBox);
    Application->CreateForm(HintBox);
    Application->CreateForm(WinBox);
    Application->CreateForm(LooseBox);
    Application->CreateForm(DrawBox);
    Application->CreateForm(AboutBox);
    Application->CreateForm(PropertiesBox);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  return 0;
}
