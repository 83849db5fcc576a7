// Build-time helper: converts an XPM image into a PNG file.
//   zumbarok-xpm2png INPUT.xpm OUTPUT.png
// QImage reads and writes images without an application object or a
// windowing platform, so this runs on a machine with no display.
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT.xpm OUTPUT.png\n", argv[0]);
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);

  QImage image;
  if (!image.load(input, "XPM") || image.isNull()) {
    std::fprintf(stderr, "%s: cannot read XPM image %s\n", argv[0], argv[1]);
    return 1;
  }
  // Keep the transparent pixels of the XPM ("None") transparent in the PNG.
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (!image.save(output, "PNG")) {
    std::fprintf(stderr, "%s: cannot write PNG image %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
