// SPDX-License-Identifier: GPL-3.0-or-later
// The game's texts read in any colour scheme: the windows are drawn with a
// light, a dark and a high-contrast palette, changed while the game runs,
// and the contrast of each text's drawn pixels against its background is
// measured by the WCAG formula.

#include <QApplication>
#include <QHash>
#include <QStyle>
#include <QTest>

#include "Colours.h"
#include "WindowFixture.h"

namespace {

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
  p.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
  p.setColor(QPalette::AlternateBase, QColor(0x3a, 0x3a, 0x3a));
  p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xec));
  p.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
  p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
  p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x91, 0x91, 0x90));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x91, 0x91, 0x90));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x91, 0x91, 0x90));
  return p;
}

QPalette HighContrastPalette() {
  QPalette p(Qt::white, Qt::black);  // white text, black surfaces
  p.setColor(QPalette::Base, Qt::black);
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::Button, Qt::black);
  p.setColor(QPalette::ButtonText, Qt::white);
  p.setColor(QPalette::Highlight, QColor(0x1a, 0xeb, 0xff));
  p.setColor(QPalette::HighlightedText, Qt::black);
  return p;
}

// The contrast of a widget's text as drawn: its background is the colour
// most of its pixels have, its text the pixel that stands furthest from it.
double DrawnContrast(QWidget* w, QColor* textColour = nullptr) {
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> count;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y)];
  QRgb background = 0;
  int most = -1;
  for (auto it = count.cbegin(); it != count.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      background = it.key();
    }
  double best = 1;
  for (auto it = count.cbegin(); it != count.cend(); ++it) {
    const double c = ContrastRatio(QColor(it.key()), QColor(background));
    if (c > best) {
      best = c;
      if (textColour != nullptr) *textColour = QColor(it.key());
    }
  }
  return best;
}

enum class Scheme { Light, Dark, HighContrast };

}  // namespace

Q_DECLARE_METATYPE(Scheme)

class ColourSchemeTest : public QObject {
  Q_OBJECT

 private slots:
  void everyTextReads_data();
  void everyTextReads();
  void lightSchemeKeepsTheDesignedColours();
  void readableOnKeepsWhatReads();
};

void ColourSchemeTest::everyTextReads_data() {
  QTest::addColumn<Scheme>("scheme");
  QTest::newRow("light") << Scheme::Light;
  QTest::newRow("dark") << Scheme::Dark;
  QTest::newRow("high contrast") << Scheme::HighContrast;
}

// Set while the game runs, as a desktop switches its scheme: every text of
// the main window, the entry field's disabled digits included, reads.
void ColourSchemeTest::everyTextReads() {
  QFETCH(Scheme, scheme);
  const QPalette original = QApplication::palette();
  WindowFixture fx;
  QVERIFY(fx.Show());
  WindowFixture::Play(4);
  Type(QStringLiteral("12"));
  Form1->Memo->Append(QStringLiteral("1  5678  Быков: 0  Коров: 2"));
  Form1->Memo1->Append(QStringLiteral("1  1234  Быков: 1  Коров: 1"));
  Form1->Label1->SetCaption(QStringLiteral("Кряк! 9876"));
  Form1->Label3->SetCaption(QStringLiteral("Игрок"));
  Form1->StatusBar->SetSimpleText(QStringLiteral("Игрок загадал число 1234"));

  switch (scheme) {
    case Scheme::Light:
      QApplication::setPalette(QApplication::style()->standardPalette());
      break;
    case Scheme::Dark:
      QApplication::setPalette(DarkPalette());
      break;
    case Scheme::HighContrast:
      QApplication::setPalette(HighContrastPalette());
      break;
  }
  QCoreApplication::processEvents();

  const struct {
    const char* name;
    QWidget* widget;
  } texts[] = {
      {"the player's log", Form1->Memo->viewport()},
      {"the computer's log", Form1->Memo1->viewport()},
      {"the player's name", Form1->Label3},
      {"the computer's name", Form1->Label2},
      {"the hint", Form1->Label1},
      {"the entry field", Form1->Edit},
      {"the status bar", Form1->StatusBar},
      {"a digit key", Form1->Button5},
      {"Ввод", Form1->Button12},
  };
  for (const auto& t : texts) {
    QColor drawn;
    const double contrast = DrawnContrast(t.widget, &drawn);
    QVERIFY2(contrast >= kReadableContrast,
             qPrintable(QStringLiteral("%1: %2:1 (text %3)")
                            .arg(QString::fromLatin1(t.name))
                            .arg(contrast, 0, 'f', 2)
                            .arg(drawn.name())));
  }
  // The two logs still tell the player from the computer.
  QVERIFY(Form1->Memo->palette().color(QPalette::Text) !=
          Form1->Memo1->palette().color(QPalette::Text));
  QApplication::setPalette(original);
}

// In the default light scheme the game looks as designed: blue for the
// player, the scheme's text colour (black) for the computer.
void ColourSchemeTest::lightSchemeKeepsTheDesignedColours() {
  const QPalette original = QApplication::palette();
  QApplication::setPalette(QApplication::style()->standardPalette());
  {
    WindowFixture fx;
    QVERIFY(fx.Show());
    QCOMPARE(Form1->Memo->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::blue));
    QCOMPARE(Form1->Label3->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(Form1->Memo1->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    QCOMPARE(Form1->Label2->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Dark and back: the designed colours return.
    QApplication::setPalette(DarkPalette());
    QCoreApplication::processEvents();
    QVERIFY(Form1->Memo->palette().color(QPalette::Active, QPalette::Text) != QColor(Qt::blue));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QCoreApplication::processEvents();
    QCOMPARE(Form1->Memo->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::blue));
  }
  QApplication::setPalette(original);
}

void ColourSchemeTest::readableOnKeepsWhatReads() {
  const struct {
    QColor wanted, background;
    bool kept;
  } cases[] = {
      {Qt::blue, Qt::white, true},
      {Qt::blue, QColor(0x2d, 0x2d, 0x2d), false},
      {Qt::blue, Qt::black, false},
      {Qt::yellow, Qt::white, false},
      {Qt::black, Qt::white, true},
  };
  for (const auto& c : cases) {
    const QColor got = ReadableOn(c.wanted, c.background);
    QVERIFY2(ContrastRatio(got, c.background) >= kReadableContrast, qPrintable(got.name()));
    QCOMPARE(got == c.wanted, c.kept);
    if (!c.kept) {
      // The same hue, only lighter or darker.
      QCOMPARE(got.toHsv().hue(), c.wanted.toHsv().hue());
    }
  }
  QVERIFY(ContrastRatio(Qt::white, Qt::black) > 20.9);
  QCOMPARE(ContrastRatio(Qt::blue, Qt::blue), 1.0);
}

QTEST_MAIN(ColourSchemeTest)
#include "ColourSchemeTest.moc"
