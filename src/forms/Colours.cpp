// SPDX-License-Identifier: GPL-3.0-or-later
#include "Colours.h"

#include <cmath>

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor Mix(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                          float(from.greenF() + (to.greenF() - from.greenF()) * t),
                          float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

}  // namespace

double RelativeLuminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
         0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background) {
  if (ContrastRatio(wanted, background) >= kReadableContrast) return wanted;
  // Towards whichever of white and black stands further from the background;
  // that end reads on any background.
  const QColor white(Qt::white), black(Qt::black);
  const QColor end =
      ContrastRatio(white, background) > ContrastRatio(black, background) ? white : black;
  double low = 0;
  double high = 1;
  for (int i = 0; i < 20; ++i) {
    const double mid = (low + high) / 2;
    // A little above the level, so that it holds after rounding to 8 bits.
    if (ContrastRatio(Mix(wanted, end, mid), background) >= kReadableContrast + 0.1)
      high = mid;
    else
      low = mid;
  }
  return Mix(wanted, end, high).toRgb();
}
