// SPDX-License-Identifier: GPL-3.0-or-later
// A key's Latin letter on Windows: its virtual key.
#include "LatinKey.h"

#include <QKeyEvent>

int LatinLetterOf(const QKeyEvent* e) {
  // A virtual key names the key by its Latin letter on every layout.
  const quint32 vk = e->nativeVirtualKey();
  if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk);  // Qt::Key_A is 'A'
  return 0;
}

bool KeyStillDown(const QKeyEvent*) {
  return false;
}
