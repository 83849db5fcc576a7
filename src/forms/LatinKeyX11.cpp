// SPDX-License-Identifier: GPL-3.0-or-later
// The Latin letter an X11 key carries, read from the server's keymap.  Kept
// apart from the Qt code: Xlib's headers define names (None, KeyPress, Bool)
// that Qt's use too.
#include "LatinKeyX11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

int X11LatinLetter(Display* display, unsigned keycode) {
  if (display == nullptr || keycode < 8 || keycode > 255) return 0;
  // Read anew for each key: the keymap may have been changed (setxkbmap)
  // since the last one, and Xlib, which does not see the game's events,
  // would not know.
  XkbDescPtr keymap = XkbGetMap(display, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd);
  if (keymap == nullptr) return 0;
  int letter = 0;
  const auto code = static_cast<KeyCode>(keycode);
  if (code >= keymap->min_key_code && code <= keymap->max_key_code) {
    // The first layout (group) in which the key's first level is a Latin
    // letter: the Latin layout of a Russian and English keymap, whichever
    // of them is active.
    const int groups = XkbKeyNumGroups(keymap, code);
    for (int group = 0; group < groups && letter == 0; ++group) {
      const KeySym sym = XkbKeySymEntry(keymap, code, 0, group);
      if (sym >= XK_a && sym <= XK_z) letter = static_cast<int>(sym - XK_a + 'A');
      if (sym >= XK_A && sym <= XK_Z) letter = static_cast<int>(sym - XK_A + 'A');
    }
  }
  XkbFreeKeyboard(keymap, 0, True);
  return letter;
}

bool X11KeyIsDown(Display* display, unsigned keycode) {
  if (display == nullptr || keycode > 255) return false;
  char keys[32];
  XQueryKeymap(display, keys);
  return (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}
