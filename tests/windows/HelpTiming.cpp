// SPDX-License-Identifier: GPL-3.0-or-later
// Measures, for each of a set of hostile help documents (HostileHelp.h) and
// for the help that ships, how long F1 leaves the game dead (the longest
// time its event loop did not answer from F1 on) and how long the viewer's
// process takes to answer that it is shown (it lays the page out first),
// waited for at most a minute.  Not a test: it prints its figures, one line
// a document.
//   HelpTiming            every document
//   HelpTiming NAME...    the documents whose names contain one of NAME
// Run offscreen: QT_QPA_PLATFORM=offscreen tests/windows/HelpTiming

#include <QImage>
#include <QSignalSpy>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include "Help.h"
#include "HostileHelp.h"
#include "WindowFixture.h"

namespace {

struct TTiming {
  qint64 Dead = -1;   // ms
  qint64 Shown = -1;  // ms; -1: no answer within the minute
};

TTiming Measure(const THostileHelp& help) {
  TTiming timing;
  WindowFixture fx;
  if (!fx.Show() || !help.Write()) return timing;
  const TDeadTime dead;
  Press(Qt::Key_F1);
  THelpLauncher* launcher = Form1->findChild<THelpLauncher*>();
  if (launcher == nullptr) return timing;
  QSignalSpy shown(launcher, &THelpLauncher::ViewerShown);
  if (shown.wait(60000)) timing.Shown = dead.Elapsed();
  timing.Dead = dead.Longest();
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  THelpLauncher::Program() = QStringLiteral(ZUMBAROK_GAME);
  const QStringList wanted = app.arguments().mid(1);
  QTextStream out(stdout);
  QList<THostileHelp> helps = HostileHelps();
  // And the help documents that ship, for comparison.
  for (const char* name : {"zumbhelp.hlp", "zumbhelp.en.hlp"}) {
    QFile shipped(QStringLiteral(ZUMBAROK_HELP_DIR "/") + QLatin1String(name));
    if (shipped.open(QIODevice::ReadOnly))
      helps.append({QStringLiteral("shipped ") + QLatin1String(name), shipped.readAll(), false, {}});
  }
  out << "game dead\tviewer shown\tdocument\n";
  for (const THostileHelp& help : helps) {
    if (!wanted.isEmpty() && std::none_of(wanted.begin(), wanted.end(),
                                          [&](const QString& w) { return help.Name.contains(w); }))
      continue;
    const TTiming t = Measure(help);
    out << QStringLiteral("%1 ms\t%2\t%3 (%4 bytes)\n")
               .arg(t.Dead, 5)
               .arg(t.Shown < 0 ? QStringLiteral("  > 60 s") : QStringLiteral("%1 ms").arg(t.Shown, 5))
               .arg(help.Name)
               .arg(help.Bytes.size());
    out.flush();
  }
  return 0;
}
