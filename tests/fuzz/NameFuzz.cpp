// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the record reader, the code page and the file
// reader, and traps on any broken promise:
//   - a name never exceeds kMaxNameLength and never holds a control character;
//   - decoding gives one character per byte, and encoding gives the bytes back
//     unless byte 0x98 (no character) was among them;
//   - a name that RecordFromName accepts reads back unchanged from its record;
//   - the file reader agrees with the record reader on the same bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "Cp1251.h"
#include "PlayerNameFile.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool IsPrintableName(const QString& name) {
  if (name.size() > kMaxNameLength) return false;
  for (const QChar c : name) {
    if (c.category() == QChar::Other_Control) return false;
  }
  return true;
}

// A name is stored exactly when it fits, has a byte for every character and
// no control character; a stored name reads back unchanged.
void CheckRecordRoundTrip(QStringView name) {
  bool storable = name.size() <= kMaxNameLength;
  for (const QChar c : name) {
    storable = storable && IsCp1251Encodable(c) && c.unicode() >= 0x20 && c.unicode() != 0x7F;
  }
  const std::optional<QByteArray> record = RecordFromName(name);
  Check(record.has_value() == storable);
  if (!record) return;
  Check(record->size() == kNameRecordSize);
  Check(record->first(name.size()) == EncodeCp1251(name));
  for (qsizetype i = name.size(); i < kNameRecordSize; ++i) Check(record->at(i) == '\0');
  Check(NameFromRecord(*record) == name);
}

// Writes the input over one file and reads it back through ReadPlayerNameFile.
void CheckFileReader(QByteArrayView data, const QString& expected) {
  // Memory-backed when the system has it: the file is rewritten for every input.
  static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/name_fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/name_fuzz-XXXXXX"));
  static const QString path = dir.filePath("bulls.cfg");
  static const QByteArray native = QFile::encodeName(path);
  Check(dir.isValid());

  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(fd >= 0);
  const char* p = data.data();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    Check(n > 0);
    p += n;
    left -= n;
  }
  ::close(fd);

  const std::optional<QString> read = ReadPlayerNameFile(native).name;
  Check(read.has_value() && *read == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  const QString name = NameFromRecord(bytes);
  Check(IsPrintableName(name));
  CheckRecordRoundTrip(name);

  const QString text = DecodeCp1251(bytes);
  Check(text.size() == bytes.size());
  if (!bytes.contains('\x98')) {
    const std::optional<QByteArray> back = EncodeCp1251(text);
    Check(back.has_value() && *back == bytes);
  }
  // Any name up to the record's length, taken from the decoded text.
  CheckRecordRoundTrip(QStringView(text).first(qMin<qsizetype>(text.size(), kMaxNameLength)));

  // The input as UTF-16 text: arbitrary characters, surrogates included.
  // Copied, since the fuzzer's buffer need not be aligned for char16_t.
  if (size / 2 <= kMaxNameLength + 1) {
    QString utf16(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, static_cast<std::size_t>(utf16.size()) * sizeof(QChar));
    CheckRecordRoundTrip(utf16);
  }

  if (size <= 64) CheckFileReader(bytes, name);
  return 0;
}
