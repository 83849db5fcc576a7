// SPDX-License-Identifier: GPL-3.0-or-later
// The game's windows, made in one place for the game and its tests.
#pragma once

class TApplication;

// Creates every window of the game, the main window first (it becomes the
// application's main form), then the dialogs: the new game dialog, the
// surrender, victory, defeat and draw dialogs, the About box and the
// settings.  The current directory and the settings folder must be the
// game's by then: the main window reads the player's name as it is made.
void CreateGameWindows(TApplication& application);
