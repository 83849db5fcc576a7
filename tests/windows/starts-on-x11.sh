#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The game, started on X11 (a virtual X server, Xvfb), shows its window and
# ends cleanly when it is asked to (SIGTERM).  Run in the sanitizer build
# (scripts/test --sanitize), it shows that nothing on the way through X11's
# libraries is reported.  Without xvfb-run or xdotool it is skipped.
#   starts-on-x11.sh GAME
game=$1
for tool in xvfb-run xauth xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
XDG_CONFIG_HOME=$work QT_QPA_PLATFORM=xcb timeout 100 xvfb-run -a sh -c '
  "$1" >game.log 2>&1 &
  game=$!
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --classname "^zumbarok\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || echo "starts-on-x11: no window of the game appeared"
  kill -TERM "$game" 2>/dev/null
  wait "$game"
  status=$?
  cat game.log
  echo "starts-on-x11: the game ended with status $status"
  [ -n "$window" ] && [ "$status" -eq 0 ]
' sh "$game"
