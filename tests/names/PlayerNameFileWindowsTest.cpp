// SPDX-License-Identifier: GPL-3.0-or-later
// The name file on Windows: where it is kept, its safe save step by step,
// the reader's refusals of what is not a file on a disk, and the system's
// errors in the game's words.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "PlayerNameFile.h"
#include "SmallFile.h"

namespace {

std::wstring Native(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

// A path as the name file takes it on Windows: UTF-8 bytes.
QByteArray Bytes(const QString& path) {
  return path.toUtf8();
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// wine names itself through ntdll; on Windows this is null.
bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const QByteArray kOldRecord = *RecordFromName(QStringLiteral("Старое имя"));

// Every entry of a folder: a save leaves no temporary file behind.
QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class NameSaveWindows : public ::testing::Test {
 protected:
  void TearDown() override { BeforePlayerNameCommit = nullptr; }
  QString Path(const QString& name = QStringLiteral("bulls.cfg")) const {
    return dir_.filePath(name);
  }
  QByteArray At(const QString& name = QStringLiteral("bulls.cfg")) const {
    return Bytes(Path(name));
  }
  QStringList Entries() const { return ::Entries(dir_); }
  QTemporaryDir dir_;
};

TEST_F(NameSaveWindows, WritesANewFileAndReplacesAnOldOne) {
  ASSERT_EQ(SavePlayerName(At(), QStringLiteral("Игрок")), std::nullopt);
  EXPECT_EQ(Contents(Path()), *RecordFromName(QStringLiteral("Игрок")));
  ASSERT_EQ(SavePlayerName(At(), QStringLiteral("Ёжик в тумане")), std::nullopt);
  EXPECT_EQ(ReadPlayerName(At()), QStringLiteral("Ёжик в тумане"));
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("bulls.cfg")});
}

TEST_F(NameSaveWindows, MakesTheMissingFolders) {
  // A folder name outside the ANSI code page stays whole.
  const QString path = Path(QStringLiteral("Roaming/Игра ☺/bulls.cfg"));
  ASSERT_EQ(SavePlayerName(Bytes(path), QStringLiteral("Игрок")), std::nullopt);
  EXPECT_EQ(Contents(path), *RecordFromName(QStringLiteral("Игрок")));
}

// What stands at the path, or comes there during the write, is left as it
// was, and the temporary file is gone.
TEST(NameSaveRefusedWindows, WhatIsNotAFileIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<QString(const QTemporaryDir&)> prepare;  // the path to save to
    const char* expected;                                  // in the refusal
    bool readable;  // the reader says why too (a path through a file is,
                    // for it, a missing file, as on the POSIX systems)
  };
  const Case cases[] = {
      {"a folder",
       [](const QTemporaryDir& d) {
         EXPECT_TRUE(QDir(d.path()).mkdir(QStringLiteral("bulls.cfg")));
         return d.filePath(QStringLiteral("bulls.cfg"));
       },
       "каталог", true},
      {"a device, which every folder holds",
       [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("NUL")); }, "не обычный файл",
       true},
      {"a folder on the way that is a file",
       [](const QTemporaryDir& d) {
         Write(d.filePath(QStringLiteral("file")), "x");
         return d.filePath(QStringLiteral("file/bulls.cfg"));
       },
       "не является каталогом", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = c.prepare(dir);
    const QStringList before = Entries(dir);
    const std::optional<QString> refusal = SavePlayerName(Bytes(path), QStringLiteral("Игрок"));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.expected))) << refusal->toStdString();
    EXPECT_EQ(Entries(dir), before);
    // The reader never takes it for a file with a name in it.
    const TNameRead read = ReadPlayerNameFile(Bytes(path));
    EXPECT_EQ(read.name, std::nullopt);
    EXPECT_EQ(read.problem.has_value(), c.readable);
  }
}

TEST_F(NameSaveWindows, AFolderPutInPlaceDuringTheWriteIsLeftAlone) {
  BeforePlayerNameCommit = [this] {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("bulls.cfg")));
  };
  const std::optional<QString> refusal = SavePlayerName(At(), QStringLiteral("Игрок"));
  ASSERT_TRUE(refusal.has_value());
  EXPECT_TRUE(refusal->contains(QStringLiteral("каталог"))) << refusal->toStdString();
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("bulls.cfg")});
}

// The old file stays whole when the system refuses the replacement; the
// reason is told in the game's words and names the step.
TEST_F(NameSaveWindows, ARefusedReplacementKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(const QString& path)> block;
    std::function<void(const QString& path)> unblock;
    const char* expected;
  };
  HANDLE held = INVALID_HANDLE_VALUE;
  const Case cases[] = {
      {"a read-only file",
       [](const QString& path) {
         ASSERT_TRUE(::SetFileAttributesW(Native(path).c_str(), FILE_ATTRIBUTE_READONLY));
       },
       [](const QString& path) {
         ::SetFileAttributesW(Native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
       },
       "нет прав доступа (при замене старого файла)"},
      {"a file another program holds open without sharing",
       [&held](const QString& path) {
         held = ::CreateFileW(Native(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
       },
       [&held](const QString&) { ::CloseHandle(held); }, "при замене старого файла"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(Path(), kOldRecord);
    c.block(Path());
    const std::optional<QString> refusal = SavePlayerName(At(), QStringLiteral("Игрок"));
    const QStringList entries = Entries();
    c.unblock(Path());
    if (!refusal && UnderWine()) {
      // wine lets a file that is open without sharing be replaced.
      std::printf("skipped \"%s\": wine does not refuse it as Windows does\n", c.what);
      continue;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.expected))) << refusal->toStdString();
    EXPECT_EQ(Contents(Path()), kOldRecord);
    EXPECT_EQ(entries, QStringList{QStringLiteral("bulls.cfg")});
  }
}

// The settings folder for a run: the current folder and %APPDATA% of the
// test's own, given back at the end.
class NamePlaceWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = QDir::currentPath();
    oldAppData_ = qEnvironmentVariable("APPDATA");
    ASSERT_TRUE(QDir::setCurrent(here_.path()));
    // A folder name outside the ANSI code page, as a player's may be.
    appData_ = QDir(root_.path()).filePath(QStringLiteral("Иван ☺"));
    ASSERT_TRUE(QDir().mkpath(appData_));
    // In UTF-16: the byte form of the variable is in the ANSI code page.
    _wputenv_s(L"APPDATA", Native(appData_).c_str());
  }
  void TearDown() override {
    QDir::setCurrent(oldDir_);
    _wputenv_s(L"APPDATA", Native(oldAppData_).c_str());
  }
  QTemporaryDir here_;
  QTemporaryDir root_;
  QString appData_;
  QString oldDir_;
  QString oldAppData_;
};

TEST_F(NamePlaceWindows, CurrentFolderFirstThenTheRoamingApplicationData) {
  const TNameFilePlace place = PlayerNameFilePath();
  EXPECT_EQ(place.problem, std::nullopt);
  EXPECT_EQ(place.path, Bytes(appData_ + QStringLiteral("/Zumbarok/bulls.cfg")));
  EXPECT_EQ(DisplayPath(place.path),
            QDir::toNativeSeparators(appData_ + QStringLiteral("/Zumbarok/bulls.cfg")));
  // Whatever stands there: the reader and the save say why it is unusable.
  ASSERT_TRUE(QDir(here_.path()).mkdir(QStringLiteral("bulls.cfg")));
  EXPECT_EQ(PlayerNameFilePath().path, QByteArray("bulls.cfg"));
}

// The windows' way to the file, each step under the deadline: a name stored
// in the settings folder is loaded back from there.
TEST_F(NamePlaceWindows, StoredAndLoadedUnderTheDeadline) {
  const TNameStore store = StorePlayerName(QStringLiteral("Ёжик"));
  ASSERT_EQ(store.state, TNameStore::State::Saved) << store.reason.toStdString();
  EXPECT_EQ(Contents(appData_ + QStringLiteral("/Zumbarok/bulls.cfg")),
            *RecordFromName(QStringLiteral("Ёжик")));
  const TNameLoad load = LoadPlayerName();
  EXPECT_EQ(load.state, TNameLoad::State::Read) << load.problem.toStdString();
  EXPECT_EQ(load.name, QStringLiteral("Ёжик"));
  EXPECT_FALSE(PlayerNameFileBusy());
}

TEST(SmallFileWindows, ReadsOnlyFilesOnADiskUpToTheLimit) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("file"));
  Write(file, QByteArray(30, 'x'));

  TSmallFile whole = ReadSmallFile(file, 30);
  EXPECT_EQ(whole.State, TSmallFile::Status::Ok);
  EXPECT_EQ(whole.Bytes.size(), 30);
  EXPECT_FALSE(whole.Truncated);
  TSmallFile capped = ReadSmallFile(file, 21);
  EXPECT_EQ(capped.State, TSmallFile::Status::Ok);
  EXPECT_EQ(capped.Bytes, QByteArray(21, 'x'));
  EXPECT_TRUE(capped.Truncated);

  EXPECT_EQ(ReadSmallFile(dir.filePath(QStringLiteral("none")), 21).State,
            TSmallFile::Status::Missing);
  EXPECT_EQ(ReadSmallFile(dir.path(), 21).State, TSmallFile::Status::NotRegular);
  EXPECT_EQ(ReadSmallFile(dir.filePath(QStringLiteral("NUL")), 21).State,
            TSmallFile::Status::NotRegular);
  EXPECT_EQ(ReadSmallFile(dir.filePath(QStringLiteral("CON")), 21).State,
            TSmallFile::Status::NotRegular);
}

// A pipe at the path (here a named pipe whose server never writes) is
// refused at once, never waited on.
TEST(SmallFileWindows, APipeIsRefusedWithoutWaiting) {
  const std::wstring name =
      L"\\\\.\\pipe\\zumbarok-test-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE server =
      ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const ULONGLONG start = ::GetTickCount64();
  const TSmallFile pipe = ReadSmallFile(QString::fromStdWString(name), 21);
  EXPECT_LT(::GetTickCount64() - start, 2000u);
  EXPECT_EQ(pipe.State, TSmallFile::Status::NotRegular);
  ::CloseHandle(server);
}

TEST(SmallFileWindows, TheErrorsASaveMeetsInTheGamesWords) {
  const struct {
    DWORD error;
    const char* text;
  } cases[] = {
      {ERROR_DISK_FULL, "на диске нет места"},
      {ERROR_HANDLE_DISK_FULL, "на диске нет места"},
      {ERROR_ACCESS_DENIED, "нет прав доступа"},
      {ERROR_SHARING_VIOLATION, "файл открыт другой программой"},
      {ERROR_LOCK_VIOLATION, "файл открыт другой программой"},
      {ERROR_PATH_NOT_FOUND, "нет такого файла или каталога"},
      {ERROR_WRITE_PROTECT, "диск защищен от записи"},
      {ERROR_NOT_READY, "устройство не готово"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(SystemErrorText(int(c.error)), QString::fromUtf8(c.text));
  }
  // Any other: the code and the system's own text.
  const QString other = SystemErrorText(ERROR_INVALID_FUNCTION);
  EXPECT_TRUE(other.startsWith(QStringLiteral("системная ошибка 1 ("))) << other.toStdString();
  EXPECT_GT(other.size(), QStringLiteral("системная ошибка 1 ()").size());
}

}  // namespace
