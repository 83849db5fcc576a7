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

# The prefix holds Windows-like fonts, as every Windows does (a bitmap "MS
# Sans Serif", Tahoma, Marlett...): wine's own, from Debian's fonts-wine,
# copied into its Fonts folder (the package must be installed).  Without
# them the game would be tested where no system font of its designed names
# exists, which no player's Windows is.
wine_prefix_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  [ -d "$fonts" ] || wine wineboot --init >/dev/null 2>&1
  cp -u /usr/share/wine/fonts/* "$fonts/"
}

# The screen's resolution in dots per inch that the prefix's programs see
# (96, 144, 192: Windows' 100 %, 150 %, 200 %); wine reads it as each
# program starts.
wine_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
