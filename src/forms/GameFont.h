// SPDX-License-Identifier: GPL-3.0-or-later
// The font the game's windows are laid out in, carried in its resources:
// Liberation Sans, which has the metrics of the designed MS Sans Serif.
//
// It is registered under a family name of its own, which no system font
// has.  Under its own name it could lose to a system font of that name: Qt
// keeps one face per family and style, and which of two faces of the same
// family and style it keeps (the system's Liberation Sans 1.07 on Debian,
// or a font a desktop calls so) depends on the order in which its font
// database happens to be filled.  The files in data/fonts/ are the
// originals; the build renames them (FontFile.h, data/renamefont.cpp) and
// the resources hold the renamed copies, so the start registers them as
// they are stored, without copying or rewriting 800 KB first.
#pragma once

#include <QString>

// The family of the game's font, registered with the font database at the
// first call (TApplication::Initialize makes it before any window exists).
QString GameFontFamily();

// The game's font files in the resources, regular and bold.
inline constexpr const char* kGameFontFiles[] = {":/fonts/ZumbarokSans-Regular.ttf",
                                                 ":/fonts/ZumbarokSans-Bold.ttf"};
