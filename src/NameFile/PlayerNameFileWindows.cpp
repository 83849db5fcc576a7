// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file on Windows: reading it and its safe save, and what
// the portable half asks of the system (NameFileSystem.h).  Paths are held
// as UTF-8 bytes, which keep every name Windows can give a file.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <shlobj.h>
#include <windows.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileTrouble.h"
#include "Handle.h"
#include "NameFileSystem.h"
#include "PlayerNameFile.h"
#include "SmallFile.h"
#include "WindowsPaths.h"

namespace {

// A path as the system's calls take it: a full path longer than the old
// limit of MAX_PATH characters goes in the form that has no limit (\\?\).
std::wstring Native(const QString& path) {
  QString native = QDir::toNativeSeparators(path);
  if (native.size() >= MAX_PATH - 12 && !native.startsWith(QStringLiteral("\\\\?\\"))) {
    // The long form is taken as it is: "." and ".." must be gone before.
    native = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (native.size() > 2 && native[1] == u':' && native[2] == u'\\')
      native.prepend(QStringLiteral("\\\\?\\"));
    else if (native.startsWith(QStringLiteral("\\\\")))
      native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
  }
  return native.toStdWString();
}

// Every file the name file opens is opened with these: a named pipe that a
// path leads to learns nothing of the player's identity.
constexpr DWORD kNoImpersonation = SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS;

QString FromBytes(const QByteArray& path) {
  return QString::fromUtf8(path);
}

// Where a save to path lands, or why nothing may be written there.  What
// stands at path is opened without being read (no access asked, so nothing
// is held up): a file on a disk is replaced where it really lies (the end
// of a symbolic link); a folder, a device (CON, NUL, COM1 exist in every
// folder) or a pipe is refused.
struct SaveTarget {
  QString path;
  bool exists = false;
  DWORD attributes = 0;  // of the file there
  std::optional<QString> refusal;
};

QString NotAFile(const QString& kind) {
  return name_file_system::NotARegularFile(kind);
}

SaveTarget ResolveSaveTarget(const QString& path) {
  SaveTarget target;
  target.path = QFileInfo(path).absoluteFilePath();
  // A device or a pipe is refused before anything opens it.
  if (IsDevicePath(Native(target.path))) {
    target.refusal =
        NotAFile(QCoreApplication::translate("PlayerNameFile", "устройство или канал"));
    return target;
  }
  const Handle entry(::CreateFileW(
      Native(target.path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kNoImpersonation, nullptr));
  if (entry.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A new file (and perhaps a new folder for it).
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return target;
    target.refusal = SystemErrorText(int(error));
    return target;
  }
  target.exists = true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(entry.get()) != FILE_TYPE_DISK) {
    target.refusal =
        NotAFile(QCoreApplication::translate("PlayerNameFile", "устройство или канал"));
    return target;
  }
  if (!::GetFileInformationByHandle(entry.get(), &info)) {
    target.refusal = SystemErrorText(int(::GetLastError()));
    return target;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    target.refusal = NotAFile(QCoreApplication::translate("PlayerNameFile", "каталог"));
    return target;
  }
  target.attributes = info.dwFileAttributes;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    target.refusal = name_file_system::ProtectedFromWriting();
    return target;
  }
  // The file's real place, through any links.
  wchar_t real[MAX_PATH * 4];
  const DWORD length = ::GetFinalPathNameByHandleW(entry.get(), real, DWORD(std::size(real)),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length > 0 && length < std::size(real)) {
    QString resolved = QString::fromWCharArray(real, int(length));
    if (resolved.startsWith(QStringLiteral("\\\\?\\UNC\\")))
      resolved = QStringLiteral("\\\\") + resolved.mid(8);
    else if (resolved.startsWith(QStringLiteral("\\\\?\\")))
      resolved = resolved.mid(4);
    target.path = QDir::fromNativeSeparators(resolved);
  }
  return target;
}

// Makes folder and the folders above it that are missing; 0 on success,
// else the error of the step that failed.
DWORD MakeFolder(const QString& folder) {
  QStringList missing;
  for (QString at = QDir::cleanPath(folder); !QFileInfo(at).exists();) {
    missing.prepend(at);
    const QString parent = QFileInfo(at).path();
    if (parent == at) break;  // a drive that is not there
    at = parent;
  }
  for (const QString& part : missing) {
    if (!::CreateDirectoryW(Native(part).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
      return ::GetLastError();
  }
  const DWORD attributes = ::GetFileAttributesW(Native(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

// A replacement that another program holds up is tried this many times,
// this far apart: well within the deadline of the save.
constexpr int kReplaceAttempts = 6;
constexpr DWORD kReplacePauseMs = 50;

// How long a temporary file of the game's that nobody holds open must have
// stood unchanged before it counts as what a killed save left.
constexpr ULONGLONG kStaleTicks = 10ULL * 10'000'000;  // 10 s in 100 ns

// Removes what killed saves left beside baseName in folder: files of the
// game's temporary name, no larger than a record, unchanged for a while.
// A save at work holds its own open without sharing, so it is not removed.
void RemoveStaleTemporaries(const QString& folder, const QString& baseName) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern =
      Native(QDir(folder).filePath(QStringLiteral(".%1.zumbarok-*.tmp").arg(baseName)));
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  const auto Ticks = [](const FILETIME& t) {
    return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  do {
    const QString name = QString::fromWCharArray(found.cFileName);
    if (!name_file_system::IsTemporaryName(name.toUtf8(), baseName.toUtf8())) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    if (found.nFileSizeHigh != 0 || found.nFileSizeLow > DWORD(kNameRecordSize)) continue;
    if (Ticks(nowTime) - Ticks(found.ftLastWriteTime) < kStaleTicks) continue;
    ::DeleteFileW(Native(QDir(folder).filePath(name)).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// A temporary file beside the one it will replace, hidden like the game's
// other files there, removed again unless it was moved over it.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    file_.Close();
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
  }
  // Creates it in folder under a fresh name; GetLastError says why not.
  bool Create(const QString& folder, const QString& baseName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QString name = QString::fromUtf8(name_file_system::TemporaryName(baseName.toUtf8()));
      const std::wstring path = Native(QDir(folder).filePath(name));
      // No one else may open it while it is written.
      // Writing its access rules too (CarryOverAccess).
      file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN | kNoImpersonation, nullptr));
      if (file_.get() != INVALID_HANDLE_VALUE) {
        path_ = path;
        return true;
      }
      if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return false;
  }
  HANDLE get() const { return file_.get(); }
  const std::wstring& path() const { return path_; }
  bool Close() { return file_.Close(); }
  // The file now has the name it was moved to: nothing to remove.
  void Keep() { path_.clear(); }

 private:
  Handle file_;
  std::wstring path_;
};

// A path that names one place whatever the current folder and drive: a
// drive and its root (C:\...) or a share (\\server\share...).  Qt takes
// "\folder", which lies on the current drive, for an absolute path too.
bool IsFullPath(const QString& path) {
  const QString p = QDir::fromNativeSeparators(path);
  if (p.size() >= 3 && p[0].isLetter() && p[0].unicode() < 128 && p[1] == u':' && p[2] == u'/')
    return true;
  return p.size() > 2 && p.startsWith(QStringLiteral("//")) && p[2] != u'/';
}

}  // namespace

namespace name_file_system {

int LookAt(const QByteArray& path) {
  if (::GetFileAttributesW(Native(FromBytes(path)).c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
  return int(::GetLastError());
}

bool IsNothingThere(int error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::optional<QByteArray> SettingsFolder() {
  // The roaming application data folder, where Windows keeps a user's
  // settings: %APPDATA%, as the user and scripts see it, else where the
  // system says it is.
  QString folder = qEnvironmentVariable("APPDATA");
  if (!IsFullPath(folder)) {
    folder.clear();
    wchar_t* known = nullptr;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known)))
      folder = QString::fromWCharArray(known);
    ::CoTaskMemFree(known);
  }
  if (folder.isEmpty()) return std::nullopt;
  folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  if (folder.endsWith(u'/')) folder.chop(1);  // a drive's root, "C:/"
  return folder.toUtf8();
}

const char kGameFolder[] = "Zumbarok";

const int kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;

// No signal is sent to a chosen thread on Windows: the session's end comes
// to the window's thread as a message.
void RunAsWorker(const std::function<void()>& work) {
  work();
}

}  // namespace name_file_system

QString DisplayPath(const QByteArray& path) {
  return ShownPath(FromBytes(path));
}

TNameRead ReadPlayerNameFile(const QByteArray& path) {
  if (path.isEmpty()) return {};
  const QString file = FromBytes(path);
  const TSmallFile read = ReadSmallFile(file, kNameRecordSize);
  if (read.State != TSmallFile::Status::NotRegular) return name_file_system::NameFromRead(read, {});
  return {std::nullopt,
          NotAFile(QFileInfo(file).isDir()
                       ? QCoreApplication::translate("PlayerNameFile", "каталог")
                       : QCoreApplication::translate("PlayerNameFile", "устройство или канал"))};
}

namespace name_file_system {

// What stands at the path is resolved to where it really lies (a link's
// end) and replaced there; it is resolved again just before the move.
struct SaveSite {
  SaveTarget target;  // as the save began
  SaveTarget now;     // just before the move
  QString folder;
  QString name;
  TemporaryFile temporary;  // destroyed first: it removes itself
};

void SaveSiteDeleter::operator()(SaveSite* site) const {
  delete site;
}

OpenedSite OpenSaveSite(const QByteArray& path, bool mayCreate) {
  OpenedSite opened;
  if (path.isEmpty()) {
    opened.refusal = SystemErrorText(ERROR_FILE_NOT_FOUND);
    return opened;
  }
  SaveSitePtr site(new SaveSite);
  site->target = ResolveSaveTarget(FromBytes(path));
  if ((opened.refusal = site->target.refusal)) return opened;
  if (!site->target.exists && !mayCreate) {
    opened.nothingThere = true;
    opened.refusal = SystemErrorText(ERROR_FILE_NOT_FOUND);
    return opened;
  }
  const QFileInfo info(site->target.path);
  site->folder = info.absolutePath();
  site->name = info.fileName();
  if (const DWORD error = MakeFolder(site->folder); error != 0) {
    //: %1: the system's reason; %2: the folder.
    opened.refusal = QCoreApplication::translate("PlayerNameFile", "%1 (при создании папки %2)")
                         .arg(SystemErrorText(int(error)), ShownPath(site->folder));
    return opened;
  }
  opened.site = std::move(site);
  return opened;
}

void RemoveLeftovers(SaveSite& site) {
  RemoveStaleTemporaries(site.folder, site.name);
}

int CreateTemporary(SaveSite& site) {
  return site.temporary.Create(site.folder, site.name) ? 0 : int(::GetLastError());
}

// The old file's access rules go with the name, as its permissions do on
// the POSIX systems: a file the player had shared or locked down stays so.
int CarryOverAccess(SaveSite& site) {
  if (!site.target.exists) return 0;
  const std::wstring old = Native(site.target.path);
  DWORD size = 0;
  ::GetFileSecurityW(old.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  if (size == 0) return 0;  // nothing to carry over
  std::vector<char> rules(size);
  if (!::GetFileSecurityW(old.c_str(), DACL_SECURITY_INFORMATION, rules.data(), size, &size))
    return 0;
  if (!::SetKernelObjectSecurity(site.temporary.get(), DACL_SECURITY_INFORMATION, rules.data()))
    return int(::GetLastError());
  return 0;
}

int WriteSome(SaveSite& site, const char* data, qsizetype size, qsizetype* written) {
  DWORD done = 0;
  if (!::WriteFile(site.temporary.get(), data, DWORD(size), &done, nullptr))
    return int(::GetLastError());
  *written = done;
  return 0;
}

int FlushTemporary(SaveSite& site) {
  return ::FlushFileBuffers(site.temporary.get()) ? 0 : int(::GetLastError());
}

// It has had its name from the start.
int NameTemporary(SaveSite&) {
  return 0;
}

int CloseTemporary(SaveSite& site) {
  return site.temporary.Close() ? 0 : int(::GetLastError());
}

std::optional<QString> CheckAgain(SaveSite& site) {
  site.now = ResolveSaveTarget(site.target.path);
  return site.now.refusal;
}

// The temporary file is moved over the old one in one step, write-through,
// so that the call returns only once the move is on the disk.  A program
// that holds the old file for a moment (an indexer, a virus scanner) is
// waited for a little.  (ReplaceFileW would keep more of the old file, but
// where it fails it can leave files of its own behind.)
int Replace(SaveSite& site) {
  const std::wstring final = Native(site.target.path);
  DWORD error = 0;
  for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
    if (attempt > 0) ::Sleep(kReplacePauseMs);
    if (::MoveFileExW(site.temporary.path().c_str(), final.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error = 0;
      break;
    }
    error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) break;
  }
  if (error != 0) return int(error);
  site.temporary.Keep();
  // The file is not hidden as its temporary was, unless it was before.
  const DWORD attributes =
      site.now.exists ? site.now.attributes & ~DWORD(FILE_ATTRIBUTE_DIRECTORY) : 0;
  ::SetFileAttributesW(final.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
  return 0;
}

// The move was written through.
int SyncFolder(SaveSite&) {
  return 0;
}

const int kDiskFull = ERROR_DISK_FULL;

}  // namespace name_file_system
