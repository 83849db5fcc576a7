// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a small file that anyone may have put in the game's way (the help
// in the current directory, the player-name file) without ever waiting on
// it or reading more than the caller wants.
#pragma once

#include <QByteArray>
#include <QString>

struct TSmallFile {
  enum class Status {
    Ok,          // Bytes holds the file's first bytes, up to the limit
    Missing,     // nothing by that name
    NotRegular,  // a directory, a device, a FIFO or a socket
    OpenFailed,  // the system refused to open it (Error says why)
    ReadFailed,  // reading stopped with an error (Error says why)
  };
  Status State = Status::Missing;
  int Error = 0;           // errno of OpenFailed and ReadFailed
  QByteArray Bytes;        // only with Ok
  bool Truncated = false;  // with Ok: the file has more than the limit
};

// Reads at most `limit` bytes from the start of the regular file at path.
// The file is looked at before it is opened (opening some devices does
// something) and opened without blocking, so that a FIFO or a device in its
// place is turned away at once; what was opened is checked again, in case
// the file was swapped meanwhile.  A read error is reported as such, never
// taken for the end of the file.  One byte more than the limit is read, so
// that Truncated tells a file that is longer, however long it is.
TSmallFile ReadSmallFile(const QString& path, qint64 limit);
// The same for a path as the system has it: bytes on Linux, never decoded
// (a folder whose name is not UTF-8 is found all the same); UTF-8 on
// Windows.
TSmallFile ReadSmallFile(const QByteArray& path, qint64 limit);

// The same from a file already opened (without blocking) on descriptor fd,
// from its current offset: it must still be a regular file.
TSmallFile ReadSmallFileFrom(int fd, qint64 limit);

// The system's reason for errno `error`, in the game's language whatever the
// process's locale: the game's own words for the errors a player meets (no
// space, no permission, a read-only file system, an input/output error, ...),
// and the system's text, correctly decoded, for the rest.
QString SystemErrorText(int error);
