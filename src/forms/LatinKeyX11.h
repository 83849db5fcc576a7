// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

typedef struct _XDisplay Display;

// The Latin letter ('A' to 'Z') that the key with this X keycode carries in
// the first layout of the display's keymap that has one, or 0 when none
// does (a keymap of the Russian layout alone).
int X11LatinLetter(Display* display, unsigned keycode);

// Whether the key with this X keycode is held down now.
bool X11KeyIsDown(Display* display, unsigned keycode);
