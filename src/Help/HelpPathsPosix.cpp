// SPDX-License-Identifier: GPL-3.0-or-later
// The help's paths on POSIX systems: bytes in the system's own encoding,
// the system asked directly.
#include "HelpPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Converts paths with QFile's name encoding and asks the system for the rest; the two directory
// lookups fall back to Qt's answer, in the same encoding, when the system call gives nothing
// usable.
QByteArray PathBytes(const QString& path) {
  return QFile::encodeName(path);
}

QString PathText(const QByteArray& path) {
  return QFile::decodeName(path);
}

QByteArray CurrentDir() {
  QByteArray dir(PATH_MAX, '\0');
  if (::getcwd(dir.data(), dir.size()) != nullptr) return QByteArray(dir.constData());
  return PathBytes(QDir::currentPath());
}

QByteArray ExecutableDir() {
  QByteArray exe(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  // readlink adds no NUL and cuts a long target silently: a count equal to the buffer's size may
  // be a cut path, so only a smaller one is used.
  if (n > 0 && n < exe.size()) {
    exe.truncate(n);
    const qsizetype slash = exe.lastIndexOf('/');
    if (slash > 0) return exe.left(slash);
  }
  return PathBytes(QCoreApplication::applicationDirPath());
}

bool PathExists(const QByteArray& path) {
  struct stat st {};
  // stat follows links, so a link to nothing counts as absent.
  return ::stat(path.constData(), &st) == 0;
}

QByteArray SystemRealPath(const QByteArray& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                         &std::free);
  return real ? QByteArray(real.get()) : QByteArray();
}
