// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name record, the same on every system; the file's reading and
// its safe save are in PlayerNameFile.cpp (POSIX) and
// PlayerNameFileWindows.cpp.
#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <optional>

#include "Cp1251.h"
#include "PlayerNameFile.h"

namespace {

constexpr QChar kReplacement = QChar(0xFFFD);

bool IsControl(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

}  // namespace

bool IsStorableNameCharacter(QChar c) {
  return !IsControl(c) && IsCp1251Encodable(c);
}

QString NameFromRecord(QByteArrayView bytes) {
  // QByteArrayView::first() requires a count within the view, so min() lets shorter input, even
  // empty, pass through whole.
  QByteArrayView record = bytes.first(std::min<qsizetype>(bytes.size(), kNameRecordSize));
  const qsizetype terminator = record.indexOf('\0');
  if (terminator >= 0) record = record.first(terminator);
  // This cuts only when no 0x00 was found: 21 nonzero bytes give a 20-byte name, dropping the last
  // byte.
  record = record.first(std::min<qsizetype>(record.size(), kMaxNameLength));

  QString name = DecodeCp1251(record);
  for (QChar& c : name) {
    if (IsControl(c)) c = kReplacement;
  }
  return name;
}

std::optional<QByteArray> RecordFromName(QStringView name) {
  // Windows-1251 uses one byte per character, so this limit leaves room for at least one 0x00 in
  // the 21-byte record.
  if (name.size() > kMaxNameLength) return std::nullopt;
  for (const QChar c : name) {
    if (!IsStorableNameCharacter(c)) return std::nullopt;
  }
  std::optional<QByteArray> record = EncodeCp1251(name);
  if (!record) return std::nullopt;
  // The filler is also the terminator: a 5-byte name gets 16 zeros, a 20-byte name one, an empty
  // name 21.
  record->append(kNameRecordSize - record->size(), '\0');
  return record;
}

std::function<void()> BeforePlayerNameCommit;
