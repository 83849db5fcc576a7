// SPDX-License-Identifier: GPL-3.0-or-later
// What the start loads: nothing the first window does not need.  A process
// of its own, so that nothing an earlier test did is loaded already.
#include <QFile>
#include <QtTest>

#include "WindowFixture.h"

class StartTest : public QObject {
  Q_OBJECT

 private slots:
  void loadsNoImageFormatNorIconEngine();
};

// Reading an image file (an icon from a file, one of the style's standard
// icons) loads every image format plugin Qt has, and an icon from a file of
// the scalable kind its SVG icon engine; the game's windows draw their icons
// from pixels compiled in, and the style's icons are read when first drawn
// (the menu bar asks for one as it is made, and seldom shows it).
void StartTest::loadsNoImageFormatNorIconEngine() {
#ifndef Q_OS_LINUX
  QSKIP("the loaded libraries are read from /proc/self/maps");
#endif
  WindowFixture fx;
  QVERIFY(fx.Show());
  // The first window drawn whole, as the screen shows it; the game's other
  // windows are made as well, as at every start.
  Form1->grab();
  QFile maps(QStringLiteral("/proc/self/maps"));
  QVERIFY(maps.open(QIODevice::ReadOnly));
  const QByteArray loaded = maps.readAll();
  for (const char* library : {"/imageformats/", "/iconengines/", "libQt6Svg"})
    QVERIFY2(!loaded.contains(library), library);
}

QTEST_MAIN(StartTest)
#include "StartTest.moc"
