# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests' X11 scripts: start_xvfb WORK starts an X server of
# the test's own (Xvfb) on a display it picks itself, free whatever else
# runs at the same time, and exports DISPLAY once the server accepts
# clients; its process is $xvfb, its log WORK/xvfb.log.  It returns 1 when
# the server does not start.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    [ -s "$1/display" ] && break
    sleep 0.05
  done
  [ -s "$1/display" ] || { cat "$1/xvfb.log"; echo "Xvfb did not start"; return 1; }
  DISPLAY=:$(cat "$1/display")
  export DISPLAY
}
