// SPDX-License-Identifier: GPL-3.0-or-later
// A key's Latin letter elsewhere than on Windows, by the key's code: the
// display's keymap asked first, and the key's place on a US keyboard after.
#include "LatinKey.h"

#include <QKeyEvent>

#include <iterator>
#include <string>

namespace {

// The letters of the keys where a US keyboard has them, by the key's code
// on Linux (its evdev code plus 8, which is also its X keycode): Q W E R T
// Y U I O P from 24, A S D F G H J K L from 38, Z X C V B N M from 52.
int LetterAtUsPosition(quint32 code) {
  static constexpr char kRows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr quint32 kFirst[] = {24, 38, 52};
  for (std::size_t row = 0; row < std::size(kRows); ++row) {
    const std::size_t length = std::char_traits<char>::length(kRows[row]);
    if (code >= kFirst[row] && code < kFirst[row] + length)
      return kRows[row][code - kFirst[row]];
  }
  return 0;
}

}  // namespace

int LatinLetterOf(const QKeyEvent* e) {
  // Only a key that types a letter of another script is looked up: the
  // others (digits, arrows, F-keys) keep their names.
  const int key = e->key();
  const quint32 code = e->nativeScanCode();
  if (key <= Qt::Key_AsciiTilde || key >= Qt::Key_Escape || code == 0) return 0;
  // A keymap without a Latin layout, or a display whose keymap is not at
  // hand (Wayland, whose key codes are X11's): the key is named as on a US
  // keyboard.
  const int letter = KeymapLatinLetter(code);
  return letter != 0 ? letter : LetterAtUsPosition(code);
}
