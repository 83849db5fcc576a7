# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests' and the scripts' X11 code: start_xvfb WORK [SIZE]
# starts an X server of the caller's own (Xvfb), of SIZE (1280x1024 unless
# told), on a display it picks itself, free whatever else runs at the same
# time, and exports DISPLAY once the server accepts clients; its process is
# $xvfb, its log WORK/xvfb.log.  It returns 1 when the server does not
# start.
# The server never resets (-noreset).  By default an X server resets itself
# each time its last client leaves, and a client that connects during the
# reset is turned away ("could not connect to display"): a program started
# while a poller (xdotool) is just ending its own connection could fail to
# start: one connection in about 700 was turned away when one client
# connected and left over and over, one in four when two did.  The reset would also undo a
# keyboard layout set before the first lasting client came.
start_xvfb() {
  Xvfb -displayfd 3 -noreset -screen 0 "${2:-1280x1024}x24" -nolisten tcp \
    3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    [ -s "$1/display" ] && break
    sleep 0.05
  done
  [ -s "$1/display" ] || { cat "$1/xvfb.log"; echo "Xvfb did not start"; return 1; }
  DISPLAY=:$(cat "$1/display")
  export DISPLAY
}

# start_openbox WORK starts Openbox on that display and returns once it
# manages the screen (it runs its start-up command then); its process is
# $wm, its log WORK/openbox.log.  It returns 1 when Openbox does not start.
start_openbox() {
  HOME=$1 XDG_CONFIG_HOME=$1 openbox --sm-disable --startup "touch $1/wm-ready" \
    >"$1/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 200); do
    [ -e "$1/wm-ready" ] && break
    sleep 0.05
  done
  [ -e "$1/wm-ready" ] || { cat "$1/openbox.log"; echo "Openbox did not start"; return 1; }
}
