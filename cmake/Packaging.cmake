# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of the game, made by `cpack -G DEB` in the build
# directory.  Its contents are exactly what the install rules install: the
# game (src/) and its data (data/).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zumbarok)
set(CPACK_PACKAGE_VENDOR "Zumbarok team")
set(CPACK_PACKAGE_CONTACT "Zumbarok team <team@zumbarok.ru>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulls and cows duel against the computer")
set(CPACK_PACKAGE_DESCRIPTION
  "Зумбарок (Zumbarok) is a desktop game of bulls and cows in Russian and
English, following the desktop's language: you and the
computer each hide a number of distinct digits and take turns guessing
each other's number. Every guess is answered with its bulls (right digit,
right place) and cows (right digit, wrong place).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zumbarok team <team@zumbarok.ru>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the shared libraries that dpkg-shlibdeps finds (the font the
# windows are measured in is inside the executable): Qt's Wayland plugin
# lets the game run natively in a Wayland session (without it Qt falls back
# to XWayland); Qt's GTK platform theme gives it the desktop's colour
# scheme, dark ones included, on GNOME-like desktops.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-gtk-platformtheme")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
