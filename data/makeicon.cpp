// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time helper: makes the game's PNG icons.
//   zumbarok-makeicon INPUT.xpm OUTPUT.png         the XPM as it is
//   zumbarok-makeicon INPUT.svg OUTPUT.png SIZE    the SVG drawn at SIZE x SIZE
// QImage and QSvgRenderer work without an application object or a windowing
// platform, so this runs on a machine with no display.
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// The drawing at size x size pixels, transparent where it leaves the
// background bare; a null image when the file is not a valid SVG.
QImage RenderSvg(const QString& path, int size) {
  QSvgRenderer svg(path);
  if (!svg.isValid() || size <= 0) return {};
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT.xpm OUTPUT.png | INPUT.svg OUTPUT.png SIZE\n", argv[0]);
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);

  QImage image;
  if (argc == 4) {
    image = RenderSvg(input, QString::fromLocal8Bit(argv[3]).toInt());
  } else if (!image.load(input, "XPM")) {
    image = QImage();
  }
  if (image.isNull()) {
    std::fprintf(stderr, "%s: cannot read image %s\n", argv[0], argv[1]);
    return 1;
  }
  // Keep the transparent pixels transparent in the PNG, unpremultiplied.
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (!image.save(output, "PNG")) {
    std::fprintf(stderr, "%s: cannot write PNG image %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
