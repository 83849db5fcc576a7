// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameWindows.h"

#include "Application.h"
#include "InputBox.h"
#include "MainBox.h"
#include "SAbutBox.h"
#include "SDrawBox.h"
#include "SHintBox.h"
#include "SLoseBox.h"
#include "SPropBox.h"
#include "SWinBox.h"

// Makes all the windows up front through one application object, in a fixed sequence.
void CreateGameWindows(TApplication& application) {
  // Must stay ahead of the dialogs: a form created before it would become the main form instead.
  application.CreateForm(Form1);
  application.CreateForm(NewBox);
  application.CreateForm(HintBox);
  application.CreateForm(WinBox);
  application.CreateForm(LooseBox);
  application.CreateForm(DrawBox);
  application.CreateForm(AboutBox);
  application.CreateForm(PropertiesBox);
}
