// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long the game is dead after F1 opens a help document: the time
// from F1 until F2 is answered (the new game dialog is on the screen), for
// each of a set of hostile documents (HostileHelp.h) and for the help that
// ships.  Not a test: it prints its figures, one line a document.
//   HelpTiming            every document
//   HelpTiming NAME...    the documents whose names contain one of NAME
// Run offscreen: QT_QPA_PLATFORM=offscreen tests/windows/HelpTiming

#include <QElapsedTimer>
#include <QImage>
#include <QTextStream>

#include <cstdio>

#include "Help.h"
#include "HostileHelp.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

namespace {

// Milliseconds from F1 until the new game dialog that F2 opens is shown.
qint64 F1ToF2(const THostileHelp& help) {
  WindowFixture fx;
  if (!fx.Show()) return -1;
  if (!help.Write()) return -2;
  QElapsedTimer clock;
  qint64 answered = -3;
  ModalDriver driver;
  driver.WhenActive(
      NewBox,
      [&] {
        answered = clock.elapsed();
        NewBox->Close();
      },
      600000);
  clock.start();
  Press(Qt::Key_F1);
  // The player goes back to the game and asks for a new one.
  Form1->activateWindow();
  (void)QTest::qWaitFor([] { return QGuiApplication::focusWindow() == Form1->windowHandle(); },
                        600000);
  Press(Qt::Key_F2);
  return answered;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList wanted = app.arguments().mid(1);
  QTextStream out(stdout);
  QList<THostileHelp> helps = HostileHelps();
  // And the help documents that ship, for comparison.
  for (const char* name : {"zumbhelp.hlp", "zumbhelp.en.hlp"}) {
    QFile shipped(QStringLiteral(ZUMBAROK_HELP_DIR "/") + QLatin1String(name));
    if (shipped.open(QIODevice::ReadOnly))
      helps.append({QStringLiteral("shipped ") + QLatin1String(name), shipped.readAll(), {}, {}});
  }
  for (const THostileHelp& help : helps) {
    if (!wanted.isEmpty() && std::none_of(wanted.begin(), wanted.end(),
                                          [&](const QString& w) { return help.Name.contains(w); }))
      continue;
    const qint64 ms = F1ToF2(help);
    out << QStringLiteral("%1 ms\t%2 (%3 bytes)\n")
               .arg(ms, 7)
               .arg(help.Name)
               .arg(help.Bytes.size());
    out.flush();
  }
  return 0;
}
