// SPDX-License-Identifier: GPL-3.0-or-later
// The portable half of the player-name file: the place it is kept in, the
// name's check before a save, and the deadline every operation on it runs
// under.  The file work itself is in
// PlayerNameFile.cpp (POSIX) and PlayerNameFileWindows.cpp.
#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <exception>
#include <optional>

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
  const std::optional<QByteArray> settings = sys::SettingsFolder();
  if (!settings)
    return {{},
            QCoreApplication::translate("PlayerNameFile",
                                        "не найдена домашняя папка, где хранятся настройки")};
  return {*settings + '/' + sys::kGameFolder + '/' + here, {}};
}

std::optional<QString> SavePlayerName(const QByteArray& path, const QString& name) {
  const std::optional<QByteArray> record = RecordFromName(name);
  if (!record)
    return QCoreApplication::translate("PlayerNameFile",
                                       "имя нельзя записать в кодировке Windows-1251");
  return sys::SaveRecord(path, *record);
}

TNameLoad LoadPlayerName() {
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

TNameStore StorePlayerName(const QString& name) {
  bool busy = false;
  TNameStore failure;
  failure.reason = SystemErrorText(sys::kOutOfMemory);
  const std::optional<TNameStore> store = OnNameFile(
      [name] {
        TNameStore result;
        const TNameFilePlace place = PlayerNameFilePath();
        result.path = place.path;
        std::optional<QString> reason = place.problem;
        if (!reason) reason = SavePlayerName(place.path, name);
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
