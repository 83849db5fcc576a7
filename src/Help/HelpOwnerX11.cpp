// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's window kept by the game's on X11: marked transient for it
// (WM_TRANSIENT_FOR), through the xcb connection Qt opened.  On another
// window system (Wayland) nothing is done.
#include "HelpProcess.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

void PutInKeepingOf(WId viewer, quint64 owner) {
  if (QGuiApplication::platformName() != u"xcb") return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  const xcb_window_t game = xcb_window_t(owner);
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(viewer),
                      XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &game);
  xcb_flush(x11->connection());
}
