// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs show a caption and a close box, never a minimise or maximise
// button: under a Wayland compositor that leaves decorations to the client,
// the game draws the dialogs' title bars itself instead of Qt.

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "TitleBar.h"
#include "WindowFixture.h"

class TitleBarTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogsCarryOnlyACloseBox();
  void theCaptionFollowsTheWindow();
};

void TitleBarTest::dialogsCarryOnlyACloseBox() {
  WindowFixture fx;
  Form1->show();
  QVERIFY(QTest::qWaitForWindowExposed(Form1));
  const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  // The main window is no dialog: it keeps whatever the platform gives it.
  QVERIFY(Form1->findChild<TTitleBar*>() == nullptr);
  // Where Qt draws the frames itself, the main window has one of Qt's.
  const bool qtDecorates = !Form1->windowHandle()->frameMargins().isNull();
  if (wayland) QVERIFY2(qtDecorates, "weston leaves decorations to its clients");

  for (TForm* dialog : {static_cast<TForm*>(AboutBox), static_cast<TForm*>(PropertiesBox),
                        static_cast<TForm*>(HintBox), static_cast<TForm*>(NewBox)}) {
    // Shown twice, its caption changed between the showings.
    const QString designed = dialog->windowTitle();
    for (const QString& caption : {designed, designed + QStringLiteral(" (2)")}) {
      dialog->setWindowTitle(caption);
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      const QList<TTitleBar*> bars = dialog->findChildren<TTitleBar*>();
      if (wayland) {
        QCOMPARE(bars.size(), qsizetype(1));
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->windowHandle()->frameMargins().isNull());  // no decoration of Qt's
        QCOMPARE(bars[0]->Caption()->text(), caption);
        // The close box and nothing else to press.
        QCOMPARE(bars[0]->findChildren<QAbstractButton*>().size(), qsizetype(1));
        QTest::mouseClick(bars[0]->CloseBox(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
      } else {
        QVERIFY2(bars.isEmpty(), qPrintable(caption));
        QVERIFY(!(dialog->windowFlags() & Qt::FramelessWindowHint));
        dialog->hide();
      }
    }
    dialog->setWindowTitle(designed);
  }
}

// Wherever a bar is used, its caption is the window's at every showing.
void TitleBarTest::theCaptionFollowsTheWindow() {
  QWidget window;
  auto* bar = new TTitleBar(&window);
  for (const QString& caption : {QStringLiteral("Первый показ"), QStringLiteral("Второй показ")}) {
    window.setWindowTitle(caption);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(bar->Caption()->text(), caption);
    window.hide();
  }
}

QTEST_MAIN(TitleBarTest)
#include "TitleBarTest.moc"
