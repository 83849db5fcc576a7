// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time helper: makes the game's PNG icons.
//   zumbarok-makeicon INPUT.xpm OUTPUT.png         the XPM as it is
//   zumbarok-makeicon INPUT.svg OUTPUT.png SIZE    the SVG drawn at SIZE x SIZE
//   zumbarok-makeicon --ico OUTPUT.ico INPUT.xpm INPUT.svg
//       the Windows icon: 32x32 the XPM as drawn, 16, 24, 48, 64 and 256
//       the SVG drawn at that size
//   zumbarok-makeicon --pixels OUTPUT.h INPUT.xpm INPUT.svg
//       the window icon's pixels as C++ arrays for the game to compile in:
//       32x32 the XPM as drawn, 64 and 128 the SVG; the game makes its icon
//       from them without reading an image file, so that it loads no image
//       format and no icon engine to start
// QImage and QSvgRenderer work without an application object or a windowing
// platform, so this runs on a machine with no display.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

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

// The icon at one size: 32x32 the XPM as drawn, any other the SVG drawn at
// that size; a null image when the file cannot be read.
QImage IconImage(const QString& xpm, const QString& svg, int size) {
  QImage image;
  if (size == 32)
    image.load(xpm, "XPM");
  else
    image = RenderSvg(svg, size);
  return image;
}

void PutLittleEndian(QByteArray& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

// An .ico file holding each image as a PNG (every Windows since Vista reads
// those): the header, one 16-byte entry per image, then the images.
bool WriteIco(const QString& path, const std::vector<QImage>& images) {
  std::vector<QByteArray> pngs;
  for (const QImage& image : images) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) ||
        !image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
      return false;
    pngs.push_back(std::move(png));
  }
  QByteArray out;
  PutLittleEndian(out, 0, 2);  // reserved
  PutLittleEndian(out, 1, 2);  // an icon, not a cursor
  PutLittleEndian(out, std::uint32_t(images.size()), 2);
  std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].width();
    out.append(char(size >= 256 ? 0 : size));  // 0 stands for 256
    out.append(char(size >= 256 ? 0 : size));
    out.append(char(0));          // no palette
    out.append(char(0));          // reserved
    PutLittleEndian(out, 1, 2);   // colour planes
    PutLittleEndian(out, 32, 2);  // bits per pixel
    PutLittleEndian(out, std::uint32_t(pngs[i].size()), 4);
    PutLittleEndian(out, offset, 4);
    offset += std::uint32_t(pngs[i].size());
  }
  for (const QByteArray& png : pngs) out.append(png);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.flush();
}

int MakeIco(const char* program, const QString& output, const QString& xpm, const QString& svg) {
  std::vector<QImage> images;
  for (const int size : {16, 24, 32, 48, 64, 256}) {
    const QImage image = IconImage(xpm, svg, size);
    if (image.isNull()) {
      std::fprintf(stderr, "%s: cannot make the %dx%d image\n", program, size, size);
      return 1;
    }
    images.push_back(image);
  }
  if (!WriteIco(output, images)) {
    std::fprintf(stderr, "%s: cannot write icon %s\n", program, qPrintable(output));
    return 1;
  }
  return 0;
}

// The images as premultiplied ARGB32 words, one array a size, and the table
// of them that ZumbarokIcon reads.
int MakePixels(const char* program, const QString& output, const QString& xpm,
               const QString& svg) {
  QByteArray out =
      "// Made at build time by zumbarok-makeicon --pixels: the window icon's pixels,\n"
      "// premultiplied ARGB32, row by row.\n"
      "#pragma once\n\n";
  QByteArray table = "inline constexpr ZumbarokIconPixels kZumbarokIconPixels[] = {\n";
  out += "struct ZumbarokIconPixels {\n  int size;\n  const unsigned int* argb;\n};\n\n";
  for (const int size : {32, 64, 128}) {
    const QImage image =
        IconImage(xpm, svg, size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
      std::fprintf(stderr, "%s: cannot make the %dx%d image\n", program, size, size);
      return 1;
    }
    const QByteArray name = "kZumbarokIcon" + QByteArray::number(size);
    out += "inline constexpr unsigned int " + name + "[] = {";
    for (int y = 0; y < size; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < size; ++x) {
        out += (x % 8 == 0 ? "\n   " : "") + QByteArray(" 0x") +
               QByteArray::number(row[x], 16).rightJustified(8, '0') + ',';
      }
    }
    out += "\n};\n";
    table += "    {" + QByteArray::number(size) + ", " + name + "},\n";
  }
  out += "\n" + table + "};\n";
  QFile file(output);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, qPrintable(output));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && QByteArray(argv[1]) == "--pixels")
    return MakePixels(argv[0], QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                      QString::fromLocal8Bit(argv[4]));
  if (argc == 5 && QByteArray(argv[1]) == "--ico")
    return MakeIco(argv[0], QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                   QString::fromLocal8Bit(argv[4]));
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
