// SPDX-License-Identifier: GPL-3.0-or-later
// Help documents made to freeze or break the viewer, each within the help's
// size limit.  Shared by the help tests (the game answers whatever the
// viewer does with them; those that do not freeze the viewer are shown
// whole) and by HelpTiming, which measures how long each takes the viewer.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>

#include "HelpRead.h"

// How long the event loop went without answering, at the longest, since
// this was made: a timer of 10 ms is watched for the gaps between its ticks.
class TDeadTime {
 public:
  TDeadTime() {
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, clock_.elapsed() - last_);
      last_ = clock_.elapsed();
    });
    tick_.start(10);
    clock_.start();
  }
  qint64 Longest() const { return std::max(longest_, clock_.elapsed() - last_); }
  qint64 Elapsed() const { return clock_.elapsed(); }

 private:
  QElapsedTimer clock_;
  QTimer tick_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

struct THostileHelp {
  QString Name;
  QByteArray Bytes;  // the document
  // Qt lays it out for seconds or for ever: the viewer freezes on it.
  bool Freezes = false;
  // The page shows this text when it is shown.
  QString Shows;

  // Writes the document as zumbhelp.hlp into the current directory, with the
  // 16 x 16 picture s.png that some of them show.
  bool Write() const {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QFile f(QStringLiteral("zumbhelp.hlp"));
    return picture.save(QStringLiteral("s.png"), "PNG") && f.open(QIODevice::WriteOnly) &&
           f.write(Bytes) == Bytes.size();
  }
};

inline QByteArray Repeated(const QByteArray& piece, int times) {
  QByteArray all;
  all.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

// `piece` repeated to fill the help's size limit.
inline QByteArray Filling(const QByteArray& piece) {
  return Repeated(piece, int(kHelpSizeLimit / piece.size()));
}

// The documents.
inline QList<THostileHelp> HostileHelps() {
  const QByteArray head = "<html><body><p>Начало</p>";
  const QByteArray tail = "<p>Конец</p></body></html>";
  const QString end = QStringLiteral("Конец");
  // A paragraph of Latin and Hebrew letters by turns, as long as the limit
  // lets it be.
  QByteArray mixed = head;
  while (mixed.size() + 3 + tail.size() <= kHelpSizeLimit) mixed += "a\xD7\x90";
  mixed += tail;
  return {
      // Each of these took Qt seconds or longer than anyone waits.
      {QStringLiteral("2,000 @import rules"),
       "<html><head><style>" + Repeated("@import url(s.css);", 2000) +
           "</style></head><body><p>x</p></body></html>",
       true,
       {}},
      {QStringLiteral("line-height 9000000px"),
       "<html><body><p style=\"line-height: 9000000px\">x<br>y</p></body></html>", true, {}},
      {QStringLiteral("a picture 9,000,000 px high"),
       "<html><body><p><img src=\"s.png\" height=\"9000000\"></p></body></html>", true, {}},
      {QStringLiteral("three lines at line-height 60000000%"),
       "<p style=\"line-height: 60000000%\">a<br>b<br>c</p>", true, {}},
      {QStringLiteral("Markdown *a to the limit"), Filling("*a"), true, {}},
      {QStringLiteral("Markdown [_ to the limit"), Filling("[_"), true, {}},
      {QStringLiteral("Latin and Hebrew by turns to the limit"), mixed, true, {}},
      {QStringLiteral("20 tables nested by cells left open"),
       Repeated("<td></tr>", 2) + Repeated("<td></table>", 20), true, {}},
      // Sizes that overflow a picture's arithmetic (width="2000000000" was
      // undefined behaviour, which the sanitizer build aborts on).
      {QStringLiteral("picture 2000000000 wide"),
       head + "<img src=\"s.png\" width=\"2000000000\">" + tail, false, end},
      {QStringLiteral("picture 1e300 wide and high"),
       head + "<img src=\"s.png\" width=\"1e300\" height=\"1e300\">" + tail, false, end},
      {QStringLiteral("picture of negative and NaN size"),
       head + "<img src=\"s.png\" width=\"-5\" height=\"nan\"><img src=\"s.png?2\" width=\"inf\">" +
           tail,
       false, end},
  };
}
