// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpFind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "Language.h"

QString HelpFileInLanguage(const QString& helpFile, const QString& language) {
  if (helpFile.isEmpty() || language == kSourceLanguage) return helpFile;
  const qsizetype slash = helpFile.lastIndexOf(u'/');
  const qsizetype dot = helpFile.lastIndexOf(u'.');
  if (dot <= slash + 1) return helpFile + u'.' + language;
  return helpFile.left(dot) + u'.' + language + helpFile.mid(dot);
}

namespace {

QByteArray Bytes(const QString& path) {
#ifdef Q_OS_WIN
  return path.toUtf8();
#else
  return QFile::encodeName(path);
#endif
}

// The current directory and the executable's, as the system has them.
QByteArray CurrentDir() {
#ifndef Q_OS_WIN
  QByteArray dir(PATH_MAX, '\0');
  if (::getcwd(dir.data(), dir.size()) != nullptr) return QByteArray(dir.constData());
#endif
  return Bytes(QDir::currentPath());
}

QByteArray ExecutableDir() {
#ifndef Q_OS_WIN
  QByteArray exe(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n > 0 && n < exe.size()) {
    exe.truncate(n);
    const qsizetype slash = exe.lastIndexOf('/');
    if (slash > 0) return exe.left(slash);
  }
#endif
  return Bytes(QCoreApplication::applicationDirPath());
}

QByteArray Join(const QByteArray& dir, const QByteArray& name) {
  return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

// The places of one file name, in the order of the lookup.
QList<QByteArray> PlacesOf(const QString& helpName) {
  const QByteArray name = Bytes(helpName);
  const QByteArray exe = ExecutableDir();
  // ".." taken away as the shell's cd does, by the name alone.
  const qsizetype up = exe.lastIndexOf('/');
  const QByteArray share = (up > 0 ? exe.left(up) : QByteArray()) + "/share/zumbarok";
  QList<QByteArray> places = {Join(CurrentDir(), name), Join(exe, name), Join(share, name)};
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    places << Join(Bytes(data), "zumbarok/" + name);
#ifdef ZUMBAROK_DATADIR
  places << Join(Bytes(QStringLiteral(ZUMBAROK_DATADIR)), name);
#endif
  return places;
}

bool Exists(const QByteArray& path) {
#ifdef Q_OS_WIN
  return QFileInfo::exists(QString::fromUtf8(path));
#else
  struct stat st {};
  return ::stat(path.constData(), &st) == 0;
#endif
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
    if (Exists(place)) return place;
  return {};
}
