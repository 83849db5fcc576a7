#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, and
# nothing else.  Only what is missing is installed; sudo is used when not root.
set -euo pipefail

# `file` is what cpack -G DEB inspects the installed files with;
# qt6-svg-dev renders the larger icons at build time; qt6-wayland lets the
# game run natively in a Wayland session; the windows are measured in
# Liberation Sans; qt6-tools-dev and qt6-l10n-tools (lupdate, lrelease) build
# the game's translations, qt6-translations-l10n holds Qt's own; fuse3 and
# libfuse3-dev build and mount zumbarok-faultfs, the tests' file system that
# hangs or fails on demand.
packages=(cmake make g++ pkg-config libgl-dev qt6-base-dev qt6-svg-dev qt6-translations-l10n
          qt6-tools-dev qt6-l10n-tools
          qt6-wayland libgtest-dev dpkg-dev file fonts-liberation qt6-base-private-dev
          fuse3 libfuse3-dev)
# Extra packages for a caller that needs them (screenshots, the fuzzer,
# the Wayland compositor).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Through sudo the environment is reset: env carries the frontend across.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
