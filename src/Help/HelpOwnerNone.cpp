// SPDX-License-Identifier: GPL-3.0-or-later
// A POSIX build without xcb: no window system the game knows how to ask to
// keep the viewer's window above the game's.
#include "HelpProcess.h"

void PutInKeepingOf(WId, quint64) {}
