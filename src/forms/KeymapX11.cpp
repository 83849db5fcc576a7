// SPDX-License-Identifier: GPL-3.0-or-later
// The keymap of the X11 display Qt opened, asked through Xlib
// (LatinKeyX11.cpp, which keeps Xlib's headers away from Qt's).  Under
// another window system (Wayland) there is no such display: nothing is
// known from it.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtGui/qguiapplication_platform.h>

#include "LatinKey.h"
#include "LatinKeyX11.h"

int KeymapLatinLetter(quint32 code) {
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    return X11LatinLetter(x11->display(), code);
  return 0;
}

bool KeyStillDown(const QKeyEvent* e) {
  if (e->nativeScanCode() == 0) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr && X11KeyIsDown(x11->display(), e->nativeScanCode());
}
