// SPDX-License-Identifier: GPL-3.0-or-later
// A build without Xlib: no display's keymap to ask, and no key known to be
// held down but by Qt's events.
#include "LatinKey.h"

int KeymapLatinLetter(quint32) {
  return 0;
}

bool KeyStillDown(const QKeyEvent*) {
  return false;
}
