// SPDX-License-Identifier: GPL-3.0-or-later
// What the start loads: nothing the first window does not need.  A process
// of its own, so that nothing an earlier test did is loaded already.
#include <QFile>
#include <QStyle>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

#include "WindowFixture.h"

class StartTest : public QObject {
  Q_OBJECT

 private slots:
  void loadsNoImageFormatNorIconEngine();
  void standardIconsAreTheStylesAtEveryScale();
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

// The icons read when first drawn are the style's own, at every scale of the
// screen: as large in device pixels, and as sharp.
void StartTest::standardIconsAreTheStylesAtEveryScale() {
  WindowFixture fx;
  // The style the game's own rules are drawn over: Fusion, or the native
  // one on Windows.
  const auto* game = qobject_cast<const QProxyStyle*>(QApplication::style());
  QVERIFY(game != nullptr && game->baseStyle() != nullptr);
  std::unique_ptr<QStyle> base(QStyleFactory::create(game->baseStyle()->name()));
  QVERIFY(base != nullptr);
  for (const QStyle::StandardPixmap which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning,
        QStyle::SP_DialogOkButton, QStyle::SP_TitleBarCloseButton})
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
      const QPixmap game = QApplication::style()->standardIcon(which).pixmap(QSize(32, 32), scale);
      const QPixmap own = base->standardIcon(which).pixmap(QSize(32, 32), scale);
      const QByteArray where = QByteArray::number(int(which)) + " at " + QByteArray::number(scale);
      QVERIFY2(!game.isNull(), where);
      QCOMPARE(game.size(), own.size());
      QCOMPARE(game.devicePixelRatio(), own.devicePixelRatio());
      QCOMPARE(game.toImage().convertToFormat(QImage::Format_ARGB32),
               own.toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

QTEST_MAIN(StartTest)
#include "StartTest.moc"
