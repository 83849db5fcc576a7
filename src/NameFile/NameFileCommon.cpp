// SPDX-License-Identifier: GPL-3.0-or-later
// The portable half of the player-name file: the place it is kept in, the
// name's check before a save, and the deadline every operation on it runs
// under.  The file work itself is in
// PlayerNameFile.cpp (POSIX) and PlayerNameFileWindows.cpp.
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

#include "Deadline.h"
#include "NameFileSystem.h"
#include "PlayerNameFile.h"
#include "SmallFile.h"

namespace sys = name_file_system;

namespace {

// Set while an operation on the name file runs, cleared by the operation
// itself when it ends, however late.
std::atomic<bool> nameFileBusy{false};

// Runs operation on the name file within the deadline: nullopt when it did
// not end in time; *busy when an earlier one has not ended yet, and then
// this one is not started.
template <class Result, class Operation>
std::optional<Result> OnNameFile(Operation operation, Result failure, bool* busy) {
  bool idle = false;
  *busy = !nameFileBusy.compare_exchange_strong(idle, true);
  if (*busy) return std::nullopt;
  return WithinDeadline([operation, failure]() mutable {
    Result result = failure;
    sys::RunAsWorker([&] {
      try {
        result = operation();
      } catch (const std::exception&) {
        // Out of memory: what the failure says.
      }
    });
    nameFileBusy = false;
    return result;
  });
}

}  // namespace

namespace name_file_system {

namespace {
constexpr char kTemporaryMark[] = ".zumbarok-";
constexpr char kTemporaryEnd[] = ".tmp";
constexpr int kTemporaryDigits = 16;
}  // namespace

QByteArray TemporaryName(const QByteArray& target) {
  const quint64 random = QRandomGenerator::global()->generate64();
  return '.' + target + kTemporaryMark +
         QByteArray::number(random, 16).rightJustified(kTemporaryDigits, '0') + kTemporaryEnd;
}

bool IsTemporaryName(const QByteArray& entry, const QByteArray& target) {
  const QByteArray prefix = '.' + target + kTemporaryMark;
  const qsizetype end = qsizetype(sizeof kTemporaryEnd - 1);
  if (entry.size() != prefix.size() + kTemporaryDigits + end || !entry.startsWith(prefix) ||
      !entry.endsWith(kTemporaryEnd))
    return false;
  const QByteArrayView digits = QByteArrayView(entry).sliced(prefix.size(), kTemporaryDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QString StepFailed(const char* step, int error) {
  return QStringLiteral("%1 (%2)").arg(SystemErrorText(error),
                                       QCoreApplication::translate("PlayerNameFile", step));
}

QString NotARegularFile(const QString& kind) {
  //: %1: what the name file is ("a directory", "a named pipe", ...).
  return QCoreApplication::translate("PlayerNameFile", "это %1, а не обычный файл").arg(kind);
}

QString ProtectedFromWriting() {
  // The message it goes into names the file already.
  return QCoreApplication::translate("PlayerNameFile",
                                     "файл защищен от записи; снимите с него защиту");
}

QString LinkOfAnotherInASharedFolder(const QString& shown) {
  //: %1: the link's path.  The player is told why the game stops at it.
  return QCoreApplication::translate(
             "PlayerNameFile",
             "%1 — символическая ссылка другого пользователя в общей папке; "
             "по такой ссылке игра не идет")
      .arg(shown);
}

QString TooManyLinks() {
  return QCoreApplication::translate("PlayerNameFile",
                                     "слишком длинная или замкнутая цепочка символических ссылок");
}

TNameRead NameFromRead(const TSmallFile& read, const QString& notRegular) {
  // A file that cannot be read whole to the record's end, for whatever
  // reason, holds no name: an error is never taken for an empty one.
  switch (read.State) {
    case TSmallFile::Status::Ok:
      return {NameFromRecord(read.Bytes), std::nullopt};
    case TSmallFile::Status::Missing:
      return {};
    case TSmallFile::Status::NotRegular:
      return {std::nullopt, notRegular};
    default:
      return {std::nullopt, SystemErrorText(read.Error)};
  }
}

}  // namespace name_file_system

namespace {

// The place in the settings folder, or why there is none.
TNameFilePlace SettingsPlace() {
  const std::optional<QByteArray> settings = sys::SettingsFolder();
  if (!settings)
    return {{},
            QCoreApplication::translate("PlayerNameFile",
                                        "не найдена домашняя папка, где хранятся настройки")};
  return {*settings + '/' + sys::kGameFolder + '/' + QFile::encodeName(kPlayerNameFile), {}};
}

// SavePlayerNameAt, where a missing file may be made only with mayCreate;
// *nothingThere then says that nothing stood at path.
std::optional<QString> SaveName(const QByteArray& path, const QString& name, bool mayCreate,
                                bool* nothingThere) {
  const std::optional<QByteArray> record = RecordFromName(name);
  if (!record)
    return QCoreApplication::translate("PlayerNameFile",
                                       "имя нельзя записать в кодировке Windows-1251");
  sys::OpenedSite opened = sys::OpenSaveSite(path, mayCreate);
  if (!opened.site) {
    *nothingThere = opened.nothingThere;
    return opened.refusal;
  }
  sys::SaveSite& site = *opened.site;
  sys::RemoveLeftovers(site);

  // The record goes to a temporary file beside the old one, which replaces
  // it only when every byte has reached the disk.  Every step is checked: a
  // write, the flush to the disk and even the close can fail (a full disk, a
  // network file system), and then the old file stays as it was and the
  // temporary file goes (the site removes it).
  const auto Failed = [](const char* step, int error) { return sys::StepFailed(step, error); };
  if (const int error = sys::CreateTemporary(site))
    return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при создании временного файла"), error);
  if (const int error = sys::CarryOverAccess(site))
    return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при переносе прав доступа"), error);
  for (qsizetype done = 0; done < record->size();) {
    qsizetype written = 0;
    if (const int error =
            sys::WriteSome(site, record->constData() + done, record->size() - done, &written))
      return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), error);
    if (written == 0)
      return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), sys::kDiskFull);
    done += written;
  }
  if (const int error = sys::FlushTemporary(site))
    return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при сбросе на диск"), error);
  if (const int error = sys::NameTemporary(site))
    return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при создании временного файла"), error);
  if (const int error = sys::CloseTemporary(site))
    return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при закрытии файла"), error);

  if (BeforePlayerNameCommit) BeforePlayerNameCommit();
  if (std::optional<QString> refusal = sys::CheckAgain(site)) return refusal;
  if (const int error = sys::Replace(site))
    return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при замене старого файла"), error);
  if (const int error = sys::SyncFolder(site))
    return Failed(QT_TRANSLATE_NOOP("PlayerNameFile", "при сбросе папки на диск"), error);
  return sys::KeepSaved(path);
}

}  // namespace

std::function<void()> AfterPlayerNamePlaceChosen;

TNameFilePlace PlayerNameFilePath() {
  const QByteArray here = QFile::encodeName(kPlayerNameFile);
  if (const int error = sys::LookAt(here); error == 0) {
    return {here, {}};
  } else if (!sys::IsNothingThere(error)) {
    //: %1: the system's reason.
    return {{},
            QCoreApplication::translate("PlayerNameFile",
                                        "файл bulls.cfg в текущей папке недоступен: %1")
                .arg(SystemErrorText(error))};
  }
  return SettingsPlace();
}

std::optional<QString> SavePlayerNameAt(const QByteArray& path, const QString& name) {
  bool nothingThere = false;
  return SaveName(path, name, true, &nothingThere);
}

TNameLoad LoadPlayerNameWithinDeadline() {
  bool busy = false;
  TNameLoad failure;
  failure.state = TNameLoad::State::Failed;
  failure.problem = SystemErrorText(sys::kOutOfMemory);
  const std::optional<TNameLoad> load = OnNameFile(
      [] {
        TNameLoad result;
        const TNameFilePlace place = PlayerNameFilePath();
        result.path = place.path;
        if (place.problem) {
          result.state = TNameLoad::State::Failed;
          result.problem = *place.problem;
          return result;
        }
        const TNameRead read = ReadPlayerNameFile(place.path);
        if (read.name) {
          result.state = TNameLoad::State::Read;
          result.name = *read.name;
        } else if (read.problem) {
          result.state = TNameLoad::State::Failed;
          result.problem = *read.problem;
        }
        return result;
      },
      failure, &busy);
  if (load) return *load;
  TNameLoad late;
  late.state = TNameLoad::State::NotAnswering;
  return late;
}

TNameStore SavePlayerNameWithinDeadline(const QString& name) {
  bool busy = false;
  TNameStore failure;
  failure.reason = SystemErrorText(sys::kOutOfMemory);
  const std::optional<TNameStore> store = OnNameFile(
      [name] {
        TNameStore result;
        TNameFilePlace place = PlayerNameFilePath();
        if (AfterPlayerNamePlaceChosen) AfterPlayerNamePlaceChosen();
        // The file in the current folder is written only while it is there:
        // gone since it was looked at (someone else's link taken away), the
        // name goes where it goes when nothing was ever there, and no new
        // file is made in a folder that may be anybody's.
        const bool here = place.path == QFile::encodeName(kPlayerNameFile);
        bool nothingThere = false;
        std::optional<QString> reason = place.problem;
        if (!reason) reason = SaveName(place.path, name, !here, &nothingThere);
        if (here && nothingThere) {
          place = SettingsPlace();
          reason = place.problem;
          if (!reason) reason = SaveName(place.path, name, true, &nothingThere);
        }
        result.path = place.path;
        result.state = reason ? TNameStore::State::Failed : TNameStore::State::Saved;
        result.reason = reason.value_or(QString());
        return result;
      },
      failure, &busy);
  if (store) return *store;
  TNameStore late;
  if (busy) {
    late.state = TNameStore::State::StillBusy;
    late.reason = QCoreApplication::translate(
        "PlayerNameFile",
        "диск не отвечает: прежняя запись или чтение этого файла еще не закончены, "
        "новая запись не начата");
  } else {
    late.state = TNameStore::State::NotAnswering;
    late.reason = QCoreApplication::translate(
        "PlayerNameFile",
        "диск не отвечает больше секунды; если он ответит, запись может закончиться позже");
  }
  return late;
}

bool PlayerNameFileBusy() {
  return nameFileBusy;
}

bool WaitForPlayerNameFile(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (nameFileBusy && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !nameFileBusy;
}
