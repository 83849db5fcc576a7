// SPDX-License-Identifier: GPL-3.0-or-later
// Зумбарок: bulls and cows, the player against the computer.

#include <QCoreApplication>

#include "Application.h"
#include "GameWindows.h"
#include "Guards.h"
#include "Help.h"

int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  TQtApplication qt(argc, argv);
  // The same executable is the help viewer, in a process of its own.
  if (IsHelpViewerCall(argc, argv)) return RunHelpViewer();
  TApplication application;
  try {
    Application->Initialize();
    //: The game's name: the main window's caption and the error box's.
    Application->SetTitle(QCoreApplication::translate("Application", "Зумбарок"));
    CreateGameWindows(application);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  return 0;
}
