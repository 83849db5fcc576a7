// SPDX-License-Identifier: GPL-3.0-or-later
// Help documents made to freeze or break the viewer, each within the help's
// size limit, with what the viewer must make of them.  Shared by the help
// tests and by HelpTiming, which measures how long each leaves the game dead.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include "Help.h"

struct THostileHelp {
  QString Name;
  QByteArray Bytes;  // the document
  // A phrase of the viewer's refusal; empty when the document is shown.
  QString Refused;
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

// The documents.  Each of the freezes is also made as large as the limits
// let a document be that is still shown: those must be shown, and quickly.
inline QList<THostileHelp> HostileHelps() {
  // Three elements before the hostile part and one after it (<html>, <body>
  // and a paragraph; a paragraph, which goes inside open inline elements).
  const QByteArray head = "<html><body><p>Начало</p>";
  const QByteArray tail = "<p>Конец</p></body></html>";
  const QString end = QStringLiteral("Конец");
  const auto pictures = [&](int n) {
    QByteArray page = head;
    for (int i = 0; i < n; ++i) page += "<img src=\"s.png?" + QByteArray::number(i) + "\">";
    return page + tail;
  };
  const QString tooMany = QStringLiteral("в нем больше");
  const QString tooDeep = QStringLiteral("вложены глубже");
  const int items = kHelpElementLimit - 5;  // with <ul> or <table><tr>, at the limit
  return {
      {QStringLiteral("3,000 pictures"), pictures(3000), tooMany, {}},
      {QStringLiteral("pictures at the limit"), pictures(kHelpPictureLimit), {}, end},
      {QStringLiteral("20,000 nested <b>"),
       head + Repeated("<b>", 20000) + "x" + tail,
       tooDeep,
       {}},
      {QStringLiteral("<b> nested at the limit"),
       head + Repeated("<b>", kHelpDepthLimit - 3) + "x" + tail,
       {},
       end},
      {QStringLiteral("a list of 12,000 items"),
       head + "<ul>" + Repeated("<li>x", 12000) + tail,
       tooMany,
       {}},
      {QStringLiteral("a list at the limit"),
       head + "<ul>" + Repeated("<li>x", items) + tail,
       {},
       end},
      {QStringLiteral("10,000 <span>"), head + Repeated("<span>", 10000) + "x" + tail, tooDeep, {}},
      {QStringLiteral("4,500 closed <span>"),
       head + Repeated("<span>a</span>", 4500) + tail,
       tooMany,
       {}},
      {QStringLiteral("a table of 10,000 cells"),
       head + "<table><tr>" + Repeated("<td>x", 10000) + "</table>" + tail,
       tooMany,
       {}},
      {QStringLiteral("a table at the limit"),
       head + "<table>" + Repeated("<tr>" + Repeated("<td>x", 9), (items - 1) / 10) + "</table>" +
           tail,
       {},
       end},
      {QStringLiteral("a Markdown list of 12,000 items"), Repeated("- x\n", 12000), tooMany, {}},
      {QStringLiteral("picture 2000000000 wide"),
       head + "<img src=\"s.png\" width=\"2000000000\">" + tail,
       {},
       end},
      {QStringLiteral("picture 1e300 wide and high"),
       head + "<img src=\"s.png\" width=\"1e300\" height=\"1e300\">" + tail,
       {},
       end},
      {QStringLiteral("picture 2000000000 high"),
       head + "<img src=\"s.png\" height=\"2000000000\">" + tail,
       {},
       end},
      {QStringLiteral("picture of negative and NaN size"),
       head + "<img src=\"s.png\" width=\"-5\" height=\"nan\"><img src=\"s.png?2\" width=\"inf\">" +
           tail,
       {},
       end},
  };
}
