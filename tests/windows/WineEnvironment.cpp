// SPDX-License-Identifier: GPL-3.0-or-later
// For the window tests of a Windows build, run under wine: wine passes no
// environment variable whose name starts with QT_ on to the programs it
// starts, so the tests' Qt variables travel in ZUMBAROK_QT_ENV
// ("NAME=value|NAME=value") and are set here, before main and so before
// the QApplication reads them.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace {

const bool applied = [] {
  const QByteArray all = qgetenv("ZUMBAROK_QT_ENV");
  for (const QByteArray& entry : all.split('|')) {
    const qsizetype equals = entry.indexOf('=');
    if (equals > 0) qputenv(entry.left(equals).constData(), entry.mid(equals + 1));
  }
  return true;
}();

}  // namespace
