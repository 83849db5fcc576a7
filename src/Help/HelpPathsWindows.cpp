// SPDX-License-Identifier: GPL-3.0-or-later
// The help's paths on Windows: bytes in UTF-8, the system asked through Qt.
#include "HelpPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QByteArray PathBytes(const QString& path) {
  return path.toUtf8();
}

QString PathText(const QByteArray& path) {
  return QString::fromUtf8(path);
}

QByteArray CurrentDir() {
  return PathBytes(QDir::currentPath());
}

QByteArray ExecutableDir() {
  return PathBytes(QCoreApplication::applicationDirPath());
}

bool PathExists(const QByteArray& path) {
  return QFileInfo::exists(PathText(path));
}

QByteArray SystemRealPath(const QByteArray& path) {
  return PathBytes(QFileInfo(PathText(path)).canonicalFilePath());
}
