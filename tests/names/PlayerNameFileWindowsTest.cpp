// SPDX-License-Identifier: GPL-3.0-or-later
// The name file on Windows: where it is kept, its safe save step by step,
// the reader's refusals of what is not a file on a disk, and the system's
// errors in the game's words.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <shlobj.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Deadline.h"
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
  ASSERT_EQ(SavePlayerNameAt(At(), QStringLiteral("Игрок")), std::nullopt);
  EXPECT_EQ(Contents(Path()), *RecordFromName(QStringLiteral("Игрок")));
  ASSERT_EQ(SavePlayerNameAt(At(), QStringLiteral("Ёжик в тумане")), std::nullopt);
  EXPECT_EQ(ReadPlayerNameFile(At()).name, QStringLiteral("Ёжик в тумане"));
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("bulls.cfg")});
}

DWORD Attributes(const QString& path) {
  return ::GetFileAttributesW(Native(path).c_str());
}

// Sets a file's last change an hour back.
void MakeOld(const QString& path) {
  const HANDLE file = ::CreateFileW(Native(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{};
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= 3600ULL * 10'000'000;
  const FILETIME old{t.LowPart, t.HighPart};
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &old));
  ::CloseHandle(file);
}

// The save's temporary file is hidden while it stands; what killed saves
// left is removed by the next save, but only what is surely theirs; the
// file saved is hidden only when the player had hidden it.
TEST_F(NameSaveWindows, TemporariesAreHiddenAndWhatKilledSavesLeftIsRemoved) {
  const auto Plant = [&](const char* name, bool old, const QByteArray& bytes = "Half") {
    Write(Path(QString::fromUtf8(name)), bytes);
    if (old) MakeOld(Path(QString::fromUtf8(name)));
  };
  Plant(".bulls.cfg.zumbarok-0123456789abcdef.tmp", true);  // a killed save's
  QStringList kept{QStringLiteral("bulls.cfg")};
  for (const char* name : {".bulls.cfg.zumbarok-0000000000000001.tmp"}) {
    Plant(name, false);  // just made: a save may be at work
    kept << QString::fromUtf8(name);
  }
  for (const char* name :
       {".bulls.cfg.20240101", ".bulls.cfg.0123abcd", ".bulls.cfg.zumbarok-backup.tmp"}) {
    Plant(name, true);  // the player's own
    kept << QString::fromUtf8(name);
  }
  Plant(".bulls.cfg.zumbarok-aaaaaaaaaaaaaaaa.tmp", true, QByteArray(kNameRecordSize + 1, 'x'));
  kept << QStringLiteral(".bulls.cfg.zumbarok-aaaaaaaaaaaaaaaa.tmp");
  kept.sort();

  QStringList hiddenDuringTheSave;
  BeforePlayerNameCommit = [&] {
    for (const QString& name : Entries())
      if (name.endsWith(QStringLiteral(".tmp")) && !kept.contains(name) &&
          (Attributes(Path(name)) & FILE_ATTRIBUTE_HIDDEN) != 0)
        hiddenDuringTheSave << name;
  };
  ASSERT_EQ(SavePlayerNameAt(At(), QStringLiteral("Игрок")), std::nullopt);
  BeforePlayerNameCommit = nullptr;
  EXPECT_EQ(hiddenDuringTheSave.size(), 1) << hiddenDuringTheSave.join(u' ').toStdString();
  QStringList entries = Entries();
  entries.sort();
  EXPECT_EQ(entries, kept);
  EXPECT_EQ(Contents(Path(QStringLiteral(".bulls.cfg.20240101"))), QByteArray("Half"));
  EXPECT_EQ(Attributes(Path()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "a new file came out hidden";

  // Replaced, a file the player had hidden stays hidden.
  ASSERT_TRUE(::SetFileAttributesW(Native(Path()).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(SavePlayerNameAt(At(), QStringLiteral("Ёжик")), std::nullopt);
  EXPECT_EQ(ReadPlayerNameFile(At()).name, QStringLiteral("Ёжик"));
  EXPECT_NE(Attributes(Path()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A path longer than the old limit of 260 characters is saved to and read
// as any other.
TEST_F(NameSaveWindows, LongPathsAreSavedAndRead) {
  QString path = dir_.path();
  while (path.size() < 300) path += QStringLiteral("/папка-с-длинным-именем");
  path += QStringLiteral("/bulls.cfg");
  ASSERT_EQ(SavePlayerNameAt(Bytes(path), QStringLiteral("Игрок")), std::nullopt);
  EXPECT_EQ(ReadPlayerNameFile(Bytes(path)).name, QStringLiteral("Игрок"));
  ASSERT_EQ(SavePlayerNameAt(Bytes(path), QStringLiteral("Ёжик")), std::nullopt);
  EXPECT_EQ(ReadPlayerNameFile(Bytes(path)).name, QStringLiteral("Ёжик"));
}

// Lets everyone make entries in folder (and read it).
void ShareWithEveryone(const QString& folder) {
  PSECURITY_DESCRIPTOR rules = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &rules, nullptr));
  EXPECT_TRUE(::SetFileSecurityW(Native(folder).c_str(), DACL_SECURITY_INFORMATION, rules));
  ::LocalFree(rules);
}

// Makes at a junction to the folder target; false where the system cannot.
bool MakeJunction(const QString& at, const QString& target) {
  if (!QDir().mkpath(at)) return false;
  const HANDLE link =
      ::CreateFileW(Native(at).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (link == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + Native(target);
  const std::wstring print = Native(target);
  // The mount point's reparse data: tag, length, then the two names.
  std::vector<char> data(16 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
  const auto Put = [&](std::size_t at, auto value) {
    std::memcpy(&data[at], &value, sizeof value);
  };
  const USHORT substituteBytes = USHORT(substitute.size() * sizeof(wchar_t));
  const USHORT printBytes = USHORT(print.size() * sizeof(wchar_t));
  Put(0, ULONG(IO_REPARSE_TAG_MOUNT_POINT));
  Put(4, USHORT(data.size() - 8));
  Put(8, USHORT(0));
  Put(10, substituteBytes);
  Put(12, USHORT(substituteBytes + sizeof(wchar_t)));
  Put(14, printBytes);
  std::memcpy(&data[16], substitute.data(), substituteBytes);
  std::memcpy(&data[16 + substituteBytes + sizeof(wchar_t)], print.data(), printBytes);
  DWORD done = 0;
  const bool made = ::DeviceIoControl(link, FSCTL_SET_REPARSE_POINT, data.data(),
                                      DWORD(data.size()), nullptr, 0, &done, nullptr) != 0;
  ::CloseHandle(link);
  return made && (Attributes(at) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Gives the entry at path to the users' group, as if another user had made
// it; false where the process may not (it takes the privilege to restore
// files, which only an administrator has).
bool GiveToAnotherUser(const QString& path) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
  TOKEN_PRIVILEGES restore{};
  restore.PrivilegeCount = 1;
  restore.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool enabled =
      ::LookupPrivilegeValueW(nullptr, L"SeRestorePrivilege", &restore.Privileges[0].Luid) &&
      ::AdjustTokenPrivileges(token, FALSE, &restore, 0, nullptr, nullptr) &&
      ::GetLastError() == ERROR_SUCCESS;
  ::CloseHandle(token);
  if (!enabled) return false;
  PSID users = nullptr;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0,
                                  0, 0, 0, 0, &users))
    return false;
  std::wstring native = Native(path);
  const HANDLE entry =
      ::CreateFileW(native.c_str(), WRITE_OWNER, 7, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  const bool given = entry != INVALID_HANDLE_VALUE &&
                     ::SetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, users,
                                       nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  if (entry != INVALID_HANDLE_VALUE) ::CloseHandle(entry);
  ::FreeSid(users);
  return given;
}

// The link rule, as on the POSIX systems: in a folder others may write in,
// a junction (a symbolic link, too) is followed only when it is the
// player's own or the folder's owner's; elsewhere every one is.  A refused
// one is named, and nothing is written where it leads, nor read from there.
TEST_F(NameSaveWindows, LinksInAFolderOthersWriteInAreFollowedOnlyWhenThePlayers) {
  struct Case {
    const char* what;
    bool shared;        // the folder holding the junction lets everyone write
    bool anotherUsers;  // the junction is another user's
    bool followed;
  };
  const Case cases[] = {
      {"the player's own junction in a shared folder", true, false, true},
      {"another user's junction in a shared folder", true, true, false},
      {"another user's junction in a folder of the player's", false, true, true},
  };
  // What wine can show: a shared folder without links is saved in as any.
  {
    const QString shared = Path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ShareWithEveryone(shared);
    const QByteArray at = Bytes(shared + QStringLiteral("/bulls.cfg"));
    ASSERT_EQ(SavePlayerNameAt(at, QStringLiteral("Игрок")), std::nullopt);
    EXPECT_EQ(ReadPlayerNameFile(at).name, QStringLiteral("Игрок"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString real = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(real));
    Write(real + QStringLiteral("/bulls.cfg"), kOldRecord);
    const QString link = folder + QStringLiteral("/link");
    if (!MakeJunction(link, real)) {
      // wine 8 makes no reparse point (FSCTL_SET_REPARSE_POINT is not
      // supported, and CreateSymbolicLinkW reports success but makes none).
      std::printf("skipped \"%s\": this system makes no junction\n", c.what);
      continue;
    }
    if (c.anotherUsers && !GiveToAnotherUser(link)) {
      std::printf("skipped \"%s\": only an administrator may give a file away\n", c.what);
      continue;
    }
    if (c.shared) ShareWithEveryone(folder);
    const QByteArray at = Bytes(link + QStringLiteral("/bulls.cfg"));
    const std::optional<QString> refusal = SavePlayerNameAt(at, QStringLiteral("Игрок"));
    const TNameRead read = ReadPlayerNameFile(at);
    if (c.followed) {
      EXPECT_EQ(refusal, std::nullopt);
      EXPECT_EQ(Contents(real + QStringLiteral("/bulls.cfg")),
                *RecordFromName(QStringLiteral("Игрок")));
      EXPECT_EQ(read.name, QStringLiteral("Игрок"));
      EXPECT_NE(Attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);  // the junction stays
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_TRUE(refusal->contains(QStringLiteral("другого пользователя в общей папке")))
          << refusal->toStdString();
      EXPECT_EQ(Contents(real + QStringLiteral("/bulls.cfg")), kOldRecord);
      EXPECT_EQ(read.name, std::nullopt);
      EXPECT_EQ(read.problem, refusal);
    }
    ::RemoveDirectoryW(Native(link).c_str());  // the junction, not what it leads to
  }
}

TEST_F(NameSaveWindows, MakesTheMissingFolders) {
  // A folder name outside the ANSI code page stays whole.
  const QString path = Path(QStringLiteral("Roaming/Игра ☺/bulls.cfg"));
  ASSERT_EQ(SavePlayerNameAt(Bytes(path), QStringLiteral("Игрок")), std::nullopt);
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
    const std::optional<QString> refusal = SavePlayerNameAt(Bytes(path), QStringLiteral("Игрок"));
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
  const std::optional<QString> refusal = SavePlayerNameAt(At(), QStringLiteral("Игрок"));
  ASSERT_TRUE(refusal.has_value());
  EXPECT_TRUE(refusal->contains(QStringLiteral("каталог"))) << refusal->toStdString();
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("bulls.cfg")});
}

// The old file stays whole when it is protected from writing or the system
// refuses the replacement; the reason is told in the game's words.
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
       "защищен от записи"},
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
    const std::optional<QString> refusal = SavePlayerNameAt(At(), QStringLiteral("Игрок"));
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
  const TNameStore store = SavePlayerNameWithinDeadline(QStringLiteral("Ёжик"));
  ASSERT_EQ(store.state, TNameStore::State::Saved) << store.reason.toStdString();
  EXPECT_EQ(Contents(appData_ + QStringLiteral("/Zumbarok/bulls.cfg")),
            *RecordFromName(QStringLiteral("Ёжик")));
  const TNameLoad load = LoadPlayerNameWithinDeadline();
  EXPECT_EQ(load.state, TNameLoad::State::Read) << load.problem.toStdString();
  EXPECT_EQ(load.name, QStringLiteral("Ёжик"));
  EXPECT_FALSE(PlayerNameFileBusy());
}

// The roaming application data folder as the system has it.
QString KnownRoamingFolder() {
  wchar_t* known = nullptr;
  QString folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known)))
    folder = QDir::fromNativeSeparators(QString::fromWCharArray(known));
  ::CoTaskMemFree(known);
  return folder;
}

// %APPDATA% counts only as an absolute path: relative, it would move with
// the current folder; empty or missing (a first start from a bare
// environment), the system's own folder is used.  And a first start there
// makes the game's folder and keeps the name.
TEST_F(NamePlaceWindows, WithoutAnAbsoluteAppDataTheSystemsFolder) {
  const QString known = KnownRoamingFolder();
  ASSERT_FALSE(known.isEmpty());
  ASSERT_TRUE(QDir(here_.path()).mkpath(QStringLiteral("relative")));
  const struct {
    const char* label;
    const wchar_t* value;
  } cases[] = {{"relative", L"relative"},
               {"on the current drive", L"\\relative"},
               {"relative on a drive", L"C:relative"},
               {"empty", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    _wputenv_s(L"APPDATA", c.value);
    const TNameFilePlace place = PlayerNameFilePath();
    EXPECT_EQ(place.problem, std::nullopt);
    EXPECT_EQ(place.path.toStdString(),
              (known + QStringLiteral("/Zumbarok/bulls.cfg")).toStdString());
  }
  // The first start: the game's folder is not there yet.  Only in a folder
  // the test may clear again.
  const QString game = known + QStringLiteral("/Zumbarok");
  if (QFileInfo::exists(game)) GTEST_SKIP() << "the player's own " << game.toStdString();
  const TNameStore store = SavePlayerNameWithinDeadline(QStringLiteral("Первый"));
  const TNameLoad load = LoadPlayerNameWithinDeadline();
  QDir(game).removeRecursively();
  EXPECT_EQ(store.state, TNameStore::State::Saved) << store.reason.toStdString();
  EXPECT_EQ(load.state, TNameLoad::State::Read) << load.problem.toStdString();
  EXPECT_EQ(load.name, QStringLiteral("Первый"));
}

// A folder on a drive that is not there is refused in words, at once.
TEST(NameSaveWindowsDrives, AMissingDriveIsRefused) {
  const DWORD drives = ::GetLogicalDrives();
  int missing = -1;
  for (int d = 25; d >= 3 && missing < 0; --d)
    if ((drives & (1u << d)) == 0) missing = d;
  if (missing < 0) GTEST_SKIP() << "every drive letter is taken";
  const QString folder = QStringLiteral("%1:/Zumbarok").arg(QChar(u'A' + missing));
  const QByteArray path = Bytes(folder + QStringLiteral("/bulls.cfg"));
  // Waited for at most a few seconds: a save that never ends fails here.
  const std::optional<std::optional<QString>> reason = WithinDeadline(
      [path] { return SavePlayerNameAt(path, QStringLiteral("Игрок")); }, std::chrono::seconds(10));
  ASSERT_TRUE(reason.has_value()) << "the save never ended";
  ASSERT_TRUE(reason->has_value()) << "a save to a missing drive said it succeeded";
  EXPECT_TRUE(reason->value().contains(QDir::toNativeSeparators(folder.left(3))))
      << reason->value().toStdString();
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
