#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The game, started on X11 (a virtual X server, Xvfb), shows its window and
# ends cleanly when it is asked to (SIGTERM).  Run in the sanitizer build
# (scripts/test --sanitize), it shows that nothing on the way through X11's
# libraries is reported.  Without Xvfb or xdotool it is skipped.
#   starts-on-x11.sh GAME
game=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
. "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cd "$work" || exit 1

# An X server of the test's own, on a display it picks itself (xvfb-run -a
# guesses one, and two runs at once could guess the same).
start_xvfb "$work" || exit 1

XDG_CONFIG_HOME=$work QT_QPA_PLATFORM=xcb timeout 100 "$game" >game.log 2>&1 &
pid=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --classname "^zumbarok\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || echo "starts-on-x11: no window of the game appeared"
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
cat game.log
echo "starts-on-x11: the game ended with status $status"
[ -n "$window" ] && [ "$status" -eq 0 ]
