// The player-name file: one 21-byte record holding the name in Windows-1251
// (at most 20 bytes), a 0x00 terminator and 0x00 filler up to the record's
// end.  Readers take the bytes before the first 0x00 as the name.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

inline constexpr int kNameRecordSize = 21;
inline constexpr int kMaxNameLength = 20;

// The name held by a record.  Only the first kNameRecordSize bytes count; the
// name is the bytes before the first 0x00 among them (all of them when there
// is none), at most kMaxNameLength.  A byte that stands for no character or
// for a control character becomes U+FFFD, so the result never holds a
// control character.
QString NameFromRecord(QByteArrayView bytes);

// The name in the record at the start of the file at path.  nullopt when the
// file is missing, is not a regular file or cannot be opened for reading.  A
// file shorter than a record yields the name among the bytes it has; an empty
// file yields an empty name.
std::optional<QString> ReadPlayerName(const QString& path);

// The kNameRecordSize-byte record of name.  nullopt when the name is longer
// than kMaxNameLength, holds a character that Windows-1251 cannot encode, or
// holds a control character (NameFromRecord would not give it back).
std::optional<QByteArray> RecordFromName(QStringView name);
