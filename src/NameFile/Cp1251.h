// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251, the Cyrillic code page of the player-name file: one byte per
// character.  Bytes 0x00..0x7F are ASCII; bytes 0x80..0xFF come from a fixed
// table.  Byte 0x98 is the one byte without a character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

// One character per byte; byte 0x98 becomes U+FFFD.  Control bytes decode to
// the control characters of the same value.
QString DecodeCp1251(QByteArrayView bytes);

// True when c has a byte in Windows-1251.  Never true for U+FFFD, surrogates
// or anything else outside the 255 characters of the code page.
bool IsCp1251Encodable(QChar c);

// One byte per character, or nullopt when any character has no byte.
std::optional<QByteArray> EncodeCp1251(QStringView text);
