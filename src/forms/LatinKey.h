// SPDX-License-Identifier: GPL-3.0-or-later
// What differs between the platforms in naming a key by its Latin letter
// (KeyOf) and in telling a key let go from one released only to repeat
// (TKeyRepeats).  LatinKeyWindows.cpp implements it on Windows;
// LatinKeyPosition.cpp on the others, with the display's keymap from
// KeymapX11.cpp (or KeymapNone.cpp, without Xlib).
#pragma once

#include <QtGlobal>

class QKeyEvent;

// The Latin letter ('A' to 'Z', which are Qt::Key_A to Qt::Key_Z) that the
// key of `e` carries, for a key that Qt names otherwise; 0 when it carries
// none, or is not a letter's key.
int LatinLetterOf(const QKeyEvent* e);

// Whether the key of the release `e` is still held down: the release is
// only the window system's repeat.
bool KeyStillDown(const QKeyEvent* e);

// Elsewhere than on Windows: the Latin letter that the key with this code
// (an X keycode) carries in the display's keymap; 0 when the keymap has none
// there or is not at hand.
int KeymapLatinLetter(quint32 code);
