// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file: one 21-byte record holding the name in Windows-1251
// (at most 20 bytes), a 0x00 terminator and 0x00 filler up to the record's
// end.  Readers take the bytes before the first 0x00 as the name.  This unit
// owns the file: its name, the record, the reader and the writer.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The player-name file's name.
inline const QString kPlayerNameFile = QStringLiteral("bulls.cfg");

// Where the player's name is kept: bulls.cfg in the current directory when
// one stands there (whatever it is: the reader and the writer say why they
// cannot use something that is not a regular file), so that existing files
// keep working; otherwise zumbarok/bulls.cfg in the folder where the desktop
// keeps settings ($XDG_CONFIG_HOME, or ~/.config when that is unset).
QString PlayerNameFilePath();

inline constexpr int kNameRecordSize = 21;
inline constexpr int kMaxNameLength = 20;

// True when a name may hold c: it has a byte in Windows-1251 and is not a
// control character (0x00 would even end the name early).
bool IsStorableNameCharacter(QChar c);

// The name held by a record.  Only the first kNameRecordSize bytes count; the
// name is the bytes before the first 0x00 among them (all of them when there
// is none), at most kMaxNameLength.  A byte that stands for no character or
// for a control character becomes U+FFFD, so the result never holds a
// control character.
QString NameFromRecord(QByteArrayView bytes);

// The name in the record at the start of the file at path.  nullopt when the
// file is missing, is not a regular file, cannot be opened for reading or a
// read fails (an error is never taken for a short or empty file).  A
// file shorter than a record yields the name among the bytes it has; an empty
// file yields an empty name.
std::optional<QString> ReadPlayerName(const QString& path);

// The kNameRecordSize-byte record of name.  nullopt when the name is longer
// than kMaxNameLength or holds a character that is not storable.
std::optional<QByteArray> RecordFromName(QStringView name);

// Writes the record of name to the file at path, replacing it whole or not
// at all: the old file stays as it was unless the new one was written in
// full.  A missing folder is made (the settings folder, on the first save).
// A symbolic link at path is followed, and the file it leads to is
// replaced; only a regular file is ever replaced: when path is, or leads to,
// a directory, a device, a FIFO or a socket, nothing is written.  nullopt on
// success, otherwise why nothing was saved, in the game's language whatever
// the process's locale.
std::optional<QString> SavePlayerName(const QString& path, const QString& name);

// For tests: when set, SavePlayerName calls it once the record stands in the
// temporary file, just before that file is checked and renamed over the old
// one.
extern std::function<void()> BeforePlayerNameCommit;
