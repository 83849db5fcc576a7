# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows scripts: wine runs the Windows build's programs
# (the tests, the game) in a prefix of its own inside build-windows/, never
# in the user's ~/.wine, quietly, without offering to install Mono or Gecko
# (the game needs neither), and without winemenubuilder, which would copy
# the installer's Start menu entry into the host's desktop menu.
export WINEPREFIX="${ZUMBAROK_WINEPREFIX:-$PWD/build-windows/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
