// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpFind.h"

#include <QStandardPaths>

#include "HelpPaths.h"
#include "Language.h"

QString HelpFileInLanguage(const QString& helpFile, const QString& language) {
  if (helpFile.isEmpty() || language == kSourceLanguage) return helpFile;
  const qsizetype slash = helpFile.lastIndexOf(u'/');
  const qsizetype dot = helpFile.lastIndexOf(u'.');
  if (dot <= slash + 1) return helpFile + u'.' + language;
  return helpFile.left(dot) + u'.' + language + helpFile.mid(dot);
}

namespace {

QByteArray Join(const QByteArray& dir, const QByteArray& name) {
  return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

// The places of one file name, in the order of the lookup.
QList<QByteArray> PlacesOf(const QString& helpName) {
  const QByteArray name = PathBytes(helpName);
  const QByteArray exe = ExecutableDir();
  // ".." taken away as the shell's cd does, by the name alone.
  const qsizetype up = exe.lastIndexOf('/');
  const QByteArray share = (up > 0 ? exe.left(up) : QByteArray()) + "/share/zumbarok";
  QList<QByteArray> places = {Join(CurrentDir(), name), Join(exe, name), Join(share, name)};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    places << Join(PathBytes(data), "zumbarok/" + name);
#ifdef ZUMBAROK_DATADIR
  places << Join(PathBytes(QStringLiteral(ZUMBAROK_DATADIR)), name);
#endif
  return places;
}

}  // namespace

QList<QByteArray> HelpFileCandidates(const QString& helpFile) {
  // The help in the game's language wherever it is, before the Russian one
  // anywhere: a player reads the help in the language the game speaks when
  // it has been written.
  QList<QByteArray> places;
  const QString translated = HelpFileInLanguage(helpFile, GameLanguage());
  if (translated != helpFile) places = PlacesOf(translated);
  QList<QByteArray> unique;
  for (const QByteArray& place : places << PlacesOf(helpFile))
    if (!unique.contains(place)) unique << place;
  return unique;
}

QByteArray FindHelpFile(const QString& helpFile) {
  if (helpFile.isEmpty()) return {};
  for (const QByteArray& place : HelpFileCandidates(helpFile))
    if (PathExists(place)) return place;
  return {};
}
