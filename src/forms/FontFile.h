// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and renaming TrueType font files.  Used by the build, which makes
// the game's font files from the originals (data/renamefont.cpp), and by
// the tests, which compare the faces the windows are drawn in with them.
// Needs Qt Core only.
#pragma once

#include <QByteArray>
#include <QString>

// The family the game's font is registered under (GameFont.h tells why it
// is not the font's own).
inline constexpr char kGameFontFamily[] = "Zumbarok Sans";

// The table `tag` ("name", "hmtx", …) of a TrueType font file; empty when
// the file has none or is not one.
QByteArray FontTable(const QByteArray& font, const char (&tag)[5]);

// A copy of a TrueType font file whose naming table calls it `family` (its
// style, Regular or Bold, kept); empty when the file is not one that can be
// renamed.
QByteArray RenamedFont(const QByteArray& font, const QString& family);
