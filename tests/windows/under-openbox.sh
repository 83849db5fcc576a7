#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a window test on X11 under a real window manager: an X server of its
# own (Xvfb) and Openbox on it, started here and ended with the test.  What
# the offscreen platform only simulates (activation, minimising, a dialog's
# owner) is then done by Openbox.  Without Xvfb or Openbox it is skipped.
#   under-openbox.sh TEST [ARGUMENTS...]
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
xvfb=
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

. "$(dirname "$0")/xvfb.sh"
start_xvfb "$work" || exit 1

start_openbox "$work" || exit 1

# A test may hold the window manager still a moment, as a busy one is.
status=0
ZUMBAROK_TEST_WM_PID=$wm QT_QPA_PLATFORM=xcb "$@" || status=$?
exit $status
