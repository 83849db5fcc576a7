// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpFind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#include "Deadline.h"
#include "Language.h"

QString HelpFileInLanguage(const QString& helpFile, const QString& language) {
  if (helpFile.isEmpty() || language == kSourceLanguage) return helpFile;
  const qsizetype slash = helpFile.lastIndexOf(u'/');
  const qsizetype dot = helpFile.lastIndexOf(u'.');
  if (dot <= slash + 1) return helpFile + u'.' + language;
  return helpFile.left(dot) + u'.' + language + helpFile.mid(dot);
}

namespace {

// The places of one file name, in the order of the lookup.
QStringList PlacesOf(const QString& name) {
  const QDir exe(QCoreApplication::applicationDirPath());
  QStringList places = {
      QDir::current().absoluteFilePath(name), exe.absoluteFilePath(name),
      QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/zumbarok/") + name))};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    places << QDir(data).absoluteFilePath(QStringLiteral("zumbarok/") + name);
#ifdef ZUMBAROK_DATADIR
  places << QDir(QStringLiteral(ZUMBAROK_DATADIR)).absoluteFilePath(name);
#endif
  return places;
}

}  // namespace

QStringList HelpFileCandidates(const QString& helpFile) {
  // The help in the game's language wherever it is, before the Russian one
  // anywhere: a player reads the help in the language the game speaks when
  // it has been written.
  QStringList places;
  const QString translated = HelpFileInLanguage(helpFile, GameLanguage());
  if (translated != helpFile) places = PlacesOf(translated);
  places << PlacesOf(helpFile);
  places.removeDuplicates();
  return places;
}

QString FindHelpFile(const QString& helpFile, bool* notAnswering) {
  if (notAnswering != nullptr) *notAnswering = false;
  if (helpFile.isEmpty()) return {};
  // Looked for in one go, waited for at most kFileDeadline: a place on a disk
  // that does not answer holds up the lookup, never the window.
  const QStringList places = HelpFileCandidates(helpFile);
  const std::optional<QString> found = WithinDeadline([places] {
    for (const QString& place : places)
      if (QFileInfo::exists(place)) return place;
    return QString();
  });
  if (!found.has_value()) {
    if (notAnswering != nullptr) *notAnswering = true;
    return {};
  }
  return *found;
}
