#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and running the game need, and
# nothing else.  Only what is missing is installed; sudo is used when not root.
#   scripts/deps.sh                  what the game needs (scripts/run)
#   scripts/deps.sh --tests          that and what its tests need (scripts/test)
#   scripts/deps.sh [--tests] PKG…   and these packages too (screenshots, the
#                                    Wayland compositor, the install check)
#   scripts/deps.sh --tests --missing  only prints what it would install
set -euo pipefail

# dpkg-dev and `file` are what the Debian package's build inspects the game with;
# qt6-svg-dev renders the larger icons at build time; qt6-wayland lets the
# game run natively in a Wayland session; qt6-tools-dev and qt6-l10n-tools
# (lupdate, lrelease) build the game's translations, qt6-translations-l10n
# holds Qt's own; libx11-dev reads a key's Latin letter from the X server's
# keymap.  (The font the windows are measured in comes with the game's
# source.)
packages=(cmake make g++ pkg-config libgl-dev libx11-dev qt6-base-dev qt6-svg-dev qt6-translations-l10n
          qt6-tools-dev qt6-l10n-tools qt6-wayland dpkg-dev file)
# The tests: GoogleTest, Qt's private headers for the accessibility test,
# fuse3 and libfuse3-dev, which build and mount zumbarok-faultfs, the
# tests' file system that hangs or fails on demand, and an X server of
# their own (Xvfb) for the start on X11, with a window manager (Openbox) for
# the window tests that also run under a real one; DejaVu, wider than the
# game's font, which the test that no text is clipped makes the system's
# own fonts of the designed names; setxkbmap (x11-xkb-utils) sets the
# keyboard layouts the reveal chord is tried on; libxcb1-dev, with which the
# window tests ask the real window manager when it has answered them.
if [ "${1:-}" = --tests ]; then
  shift
  packages+=(libgtest-dev qt6-base-private-dev fuse3 libfuse3-dev xvfb xauth xdotool openbox
             fonts-dejavu-core x11-xkb-utils libxcb1-dev)
fi
list_only=
if [ "${1:-}" = --missing ]; then
  shift
  list_only=1
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
if [ -n "$list_only" ]; then
  echo "${missing[*]}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

# Through sudo the environment is reset: env carries the frontend across.
# Another apt (an unattended upgrade, a second script) is waited for.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
apt=(apt-get -o DPkg::Lock::Timeout=900)
echo "Installing: ${missing[*]}"
"${as_root[@]}" "${apt[@]}" update -qq
"${as_root[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
