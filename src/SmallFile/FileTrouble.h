// SPDX-License-Identifier: GPL-3.0-or-later
// What the small-file reader of every platform shares: the game's own words
// for the troubles a file operation meets, whatever error code the system
// gives them (SystemErrorText), and the making of a successful read's
// result.  Each platform's file maps its own error codes onto the troubles.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "SmallFile.h"

enum class TFileTrouble {
  NoSpace,
  QuotaExceeded,
  NoPermission,
  ReadOnlyFileSystem,
  WriteProtected,
  InputOutput,
  NoSuchFile,
  PathNotADirectory,
  IsADirectory,
  InvalidName,
  NameTooLong,
  TooManyLinks,
  TooManyOpenFiles,
  OutOfMemory,
  FileTooLarge,
  FileBusy,
  OpenInAnotherProgram,
  DeviceNotReady,
  OtherFileSystem,
  Interrupted,
  TemporarilyUnavailable,
  StaleNetworkFile,
  NetworkDriveUnavailable,
};

// The trouble a system error code stands for, where the game has words for
// it (defined once per platform).
std::optional<TFileTrouble> TroubleOf(int error);

// The system's own text for an error code, never decoded wrongly (defined
// once per platform); SystemErrorText gives it for a code that TroubleOf
// has no trouble for.
QString SystemText(int error);

// The game's words for a trouble.
QString FileTroubleText(TFileTrouble trouble);

// A path as the player reads it in the game's texts: in the platform's own
// form (on Windows with backslashes, C:\Users\…).  Every path the game shows
// goes through here.
QString ShownPath(const QString& path);

// A read that ended well: the first `limit` of the `got` bytes in buffer,
// and whether the file had more.
TSmallFile ReadResult(QByteArray buffer, qsizetype got, qint64 limit);
