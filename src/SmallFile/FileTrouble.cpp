// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileTrouble.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

// Turns a system error code into words for the player and packs the outcome of a read that
// succeeded. SystemErrorText first asks the platform's TroubleOf for a trouble; FileTroubleText
// words it, and a code with no trouble falls back to its number and the platform's SystemText.
// ReadResult stands apart from these: the platform readers end a good read with it.
QString ShownPath(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// The switch has no default, so a compiler that checks enum switches can point out a new trouble
// that has no words here.
QString FileTroubleText(TFileTrouble trouble) {
  const char* text = "";
  switch (trouble) {
    case TFileTrouble::NoSpace:
      // QT_TRANSLATE_NOOP only marks the literal for Qt's translation tools and leaves it as it
      // is. Its context must match the one passed to translate below, or the lookup finds nothing.
      text = QT_TRANSLATE_NOOP("SmallFile", "на диске нет места");
      break;
    case TFileTrouble::QuotaExceeded:
      text = QT_TRANSLATE_NOOP("SmallFile", "превышена дисковая квота");
      break;
    case TFileTrouble::NoPermission:
      text = QT_TRANSLATE_NOOP("SmallFile", "нет прав доступа");
      break;
    case TFileTrouble::ReadOnlyFileSystem:
      text = QT_TRANSLATE_NOOP("SmallFile", "файловая система доступна только для чтения");
      break;
    case TFileTrouble::WriteProtected:
      text = QT_TRANSLATE_NOOP("SmallFile", "диск защищён от записи");
      break;
    case TFileTrouble::InputOutput:
      text = QT_TRANSLATE_NOOP("SmallFile", "ошибка ввода-вывода");
      break;
    case TFileTrouble::NoSuchFile:
      text = QT_TRANSLATE_NOOP("SmallFile", "нет такого файла или каталога");
      break;
    case TFileTrouble::PathNotADirectory:
      text = QT_TRANSLATE_NOOP("SmallFile", "часть пути не является каталогом");
      break;
    case TFileTrouble::IsADirectory:
      text = QT_TRANSLATE_NOOP("SmallFile", "это каталог");
      break;
    case TFileTrouble::InvalidName:
      text = QT_TRANSLATE_NOOP("SmallFile", "недопустимое имя файла");
      break;
    case TFileTrouble::NameTooLong:
      text = QT_TRANSLATE_NOOP("SmallFile", "слишком длинное имя файла");
      break;
    case TFileTrouble::TooManyLinks:
      text = QT_TRANSLATE_NOOP("SmallFile", "слишком много символических ссылок");
      break;
    case TFileTrouble::TooManyOpenFiles:
      text = QT_TRANSLATE_NOOP("SmallFile", "открыто слишком много файлов");
      break;
    case TFileTrouble::OutOfMemory:
      text = QT_TRANSLATE_NOOP("SmallFile", "недостаточно памяти");
      break;
    case TFileTrouble::FileTooLarge:
      text = QT_TRANSLATE_NOOP("SmallFile", "файл слишком велик");
      break;
    case TFileTrouble::FileBusy:
      text = QT_TRANSLATE_NOOP("SmallFile", "файл занят");
      break;
    case TFileTrouble::OpenInAnotherProgram:
      text = QT_TRANSLATE_NOOP("SmallFile", "файл открыт другой программой");
      break;
    case TFileTrouble::DeviceNotReady:
      text = QT_TRANSLATE_NOOP("SmallFile", "устройство не готово");
      break;
    case TFileTrouble::OtherFileSystem:
      text = QT_TRANSLATE_NOOP("SmallFile", "файл нельзя перенести на другую файловую систему");
      break;
    case TFileTrouble::Interrupted:
      text = QT_TRANSLATE_NOOP("SmallFile", "операция прервана");
      break;
    case TFileTrouble::TemporarilyUnavailable:
      text = QT_TRANSLATE_NOOP("SmallFile", "ресурс временно недоступен");
      break;
    case TFileTrouble::StaleNetworkFile:
      text = QT_TRANSLATE_NOOP("SmallFile", "файл на сетевом диске устарел");
      break;
    case TFileTrouble::NetworkDriveUnavailable:
      text = QT_TRANSLATE_NOOP("SmallFile", "сетевой диск недоступен");
      break;
  }
  // Looked up on each call, so the translators installed at that moment count; without a match the
  // Russian source text comes back.
  return QCoreApplication::translate("SmallFile", text);
}

QString SystemErrorText(int error) {
  if (const std::optional<TFileTrouble> trouble = TroubleOf(error))
    return FileTroubleText(*trouble);
  // The number goes in first and the system's text last, so a percent sign in that text is never
  // taken for a place marker.
  return QCoreApplication::translate("SmallFile", "системная ошибка %1 (%2)")
      .arg(error)
      .arg(SystemText(error));
}

// Expects a buffer filled with up to limit + 1 bytes. With a limit of 100, got = 101 gives 100
// bytes and Truncated; got = 100 gives the same bytes without it.
TSmallFile ReadResult(QByteArray buffer, qsizetype got, qint64 limit) {
  TSmallFile result;
  result.State = TSmallFile::Status::Ok;
  result.Truncated = got > limit;
  // Also drops the unfilled tail of the buffer, whose bytes were never initialized: got = 40
  // leaves 40 bytes.
  buffer.truncate(std::min<qsizetype>(got, limit));
  result.Bytes = std::move(buffer);
  return result;
}
