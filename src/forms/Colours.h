// SPDX-License-Identifier: GPL-3.0-or-later
// Colours that stay readable in the desktop's colour scheme (design rule 15):
// a colour the game gives a text is kept where it reads well on its
// background, and otherwise moved just far enough towards the background's
// opposite to read.  Readable means a contrast of at least 4.5:1, the WCAG
// level for normal text, by the WCAG relative-luminance formula.
#pragma once

#include <QColor>

inline constexpr double kReadableContrast = 4.5;

// WCAG relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor& c);
// WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` itself when it reads on `background`; else `wanted` mixed with
// white (on a dark background) or black (on a light one), as little as
// needed to reach kReadableContrast: the same hue, lighter or darker.
QColor ReadableOn(const QColor& wanted, const QColor& background);
