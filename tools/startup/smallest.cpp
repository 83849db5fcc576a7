// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest Qt Widgets window that shows something: one line of text in
// the default font, what any program on this Qt pays to show a window (text
// brings in the fonts and their shaping).  The yardstick of the game's start
// (scripts/measure-start).
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("Быки и коровы"));
  window.resize(320, 240);
  window.show();
  return app.exec();
}
