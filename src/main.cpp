// Зумбарок: bulls and cows, the player against the computer.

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
    Application->SetTitle(QStringLiteral("Зумбарок"));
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
