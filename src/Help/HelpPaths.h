// SPDX-License-Identifier: GPL-3.0-or-later
// What differs between the platforms in the help's paths: how a path's
// bytes are made (the system's own encoding on POSIX systems, UTF-8 on
// Windows) and how the system is asked where things are.  One file a
// platform implements it: HelpPathsPosix.cpp, HelpPathsWindows.cpp.
#pragma once

#include <QByteArray>
#include <QString>

// A path's bytes, as the system has them, and back.
QByteArray PathBytes(const QString& path);
QString PathText(const QByteArray& path);

// The current directory and the executable's, as the system has them.
QByteArray CurrentDir();
QByteArray ExecutableDir();

// Whether anything is at `path` (whatever it is).
bool PathExists(const QByteArray& path);

// The real place of `path`, links followed and ".." resolved; empty when
// nothing is there.  `path` is not empty and holds no NUL.
QByteArray SystemRealPath(const QByteArray& path);
