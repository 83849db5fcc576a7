// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time helper: makes the game's font files from the originals.
//   zumbarok-renamefont INPUT.ttf OUTPUT.ttf
//       a copy of the TrueType file INPUT whose naming table calls it by the
//       game's own family (FontFile.h), its style kept
// The game registers the copies as its resources hold them.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

#include "FontFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zumbarok-renamefont INPUT.ttf OUTPUT.ttf\n");
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]), output = QString::fromLocal8Bit(argv[2]);
  QFile in(input);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "zumbarok-renamefont: cannot read %s\n", argv[1]);
    return 1;
  }
  const QByteArray renamed = RenamedFont(in.readAll(), QString::fromLatin1(kGameFontFamily));
  if (renamed.isEmpty()) {
    std::fprintf(stderr, "zumbarok-renamefont: %s is not a TrueType file that can be renamed\n",
                 argv[1]);
    return 1;
  }
  QFile out(output);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(renamed) != renamed.size() ||
      !out.flush()) {
    std::fprintf(stderr, "zumbarok-renamefont: cannot write %s\n", argv[2]);
    out.remove();
    return 1;
  }
  return 0;
}
