// SPDX-License-Identifier: GPL-3.0-or-later
// Зумбарок: bulls and cows, the player against the computer.

#include <QCoreApplication>

#include "Application.h"
#include "Deadline.h"
#include "GameWindows.h"
#include "Guards.h"
#include "PlayerNameFile.h"
#include "Running.h"
#include "Help.h"

int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  const TRunningMark running;
  TQtApplication qt(argc, argv);
  // The same executable is the help viewer, in a process of its own.
  if (IsHelpViewerCall(argc, argv)) return RunHelpViewer();
  TApplication application;
  try {
    Application->Initialize();
    //: The game's name: the main window's caption and the error box's.
    Application->SetTitle(QCoreApplication::translate("Application", "Зумбарок"));
    CreateGameWindows(application);
    FinishFileWork = [] { WaitForPlayerNameFile(FileDeadline()); };
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  // A save that outlived its deadline and still runs is given that long
  // once more to end, rather than cut short with its temporary file left.
  if (FinishFileWork) FinishFileWork();
  return 0;
}
