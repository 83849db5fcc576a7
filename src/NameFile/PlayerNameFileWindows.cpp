// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file on Windows: reading it and its safe save, and what
// the portable half asks of the system (NameFileSystem.h).  Paths are held
// as UTF-8 bytes, which keep every name Windows can give a file.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <shlobj.h>
#include <windows.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "FileTrouble.h"
#include "NameFileSystem.h"
#include "PlayerNameFile.h"
#include "SmallFile.h"
#include "WindowsPaths.h"

namespace {

std::wstring Native(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

QString FromBytes(const QByteArray& path) {
  return QString::fromUtf8(path);
}

// Closes a Windows handle on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // False (GetLastError set) when closing reports an error.
  bool Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE handle_;
};

// The system's reason, and the step it stopped at (marked for translation
// where it is named).
QString StepFailed(const char* step, DWORD error) {
  return QStringLiteral("%1 (%2)").arg(SystemErrorText(int(error)),
                                       QCoreApplication::translate("PlayerNameFile", step));
}

// Where a save to path lands, or why nothing may be written there.  What
// stands at path is opened without being read (no access asked, so nothing
// is held up): a file on a disk is replaced where it really lies (the end
// of a symbolic link); a folder, a device (CON, NUL, COM1 exist in every
// folder) or a pipe is refused.
struct SaveTarget {
  QString path;
  bool exists = false;
  std::optional<QString> refusal;
};

QString NotAFile(const QString& kind) {
  //: %1: what the name file is ("a directory", "a named pipe", ...).
  return QCoreApplication::translate("PlayerNameFile", "это %1, а не обычный файл").arg(kind);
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
  const Handle entry(::CreateFileW(Native(target.path).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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

// A temporary file beside the one it will replace, removed again unless it
// was moved over it.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    file_.Close();
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
  }
  // Creates it in folder under a fresh name; GetLastError says why not.
  bool Create(const QString& folder, const QString& baseName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QString name = QStringLiteral(".%1.%2").arg(baseName).arg(
          QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
      const std::wstring path = Native(QDir(folder).filePath(name));
      // No one else may open it while it is written.
      file_.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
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
  if (folder.isEmpty() || QDir::isRelativePath(folder)) {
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
  // A file that cannot be read whole to the record's end, for whatever
  // reason, holds no name: an error is never taken for an empty one.
  const TSmallFile read = ReadSmallFile(file, kNameRecordSize);
  switch (read.State) {
    case TSmallFile::Status::Ok:
      return {NameFromRecord(read.Bytes), std::nullopt};
    case TSmallFile::Status::Missing:
      return {};
    case TSmallFile::Status::NotRegular:
      return {std::nullopt, NotAFile(QFileInfo(file).isDir()
                                         ? QCoreApplication::translate("PlayerNameFile", "каталог")
                                         : QCoreApplication::translate("PlayerNameFile",
                                                                       "устройство или канал"))};
    default:
      return {std::nullopt, SystemErrorText(read.Error)};
  }
}

namespace name_file_system {

std::optional<QString> SaveRecord(const QByteArray& path, const QByteArray& record) {
  if (path.isEmpty()) return SystemErrorText(ERROR_FILE_NOT_FOUND);

  const SaveTarget target = ResolveSaveTarget(FromBytes(path));
  if (target.refusal) return target.refusal;

  // The record goes to a temporary file beside the old one, which is moved
  // over it only when every byte has reached the disk.  Every step is
  // checked: a write, the flush and even the close can fail (a full disk, a
  // network share), and then the old file stays as it was.
  const QFileInfo info(target.path);
  if (const DWORD error = MakeFolder(info.absolutePath()); error != 0)
    //: %1: the system's reason; %2: the folder.
    return QCoreApplication::translate("PlayerNameFile", "%1 (при создании папки %2)")
        .arg(SystemErrorText(int(error)), ShownPath(info.absolutePath()));
  TemporaryFile temporary;
  if (!temporary.Create(info.absolutePath(), info.fileName()))
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при создании временного файла"),
                      ::GetLastError());
  for (qsizetype done = 0; done < record.size();) {
    DWORD written = 0;
    if (!::WriteFile(temporary.get(), record.constData() + done, DWORD(record.size() - done),
                     &written, nullptr))
      return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), ::GetLastError());
    if (written == 0)
      return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), ERROR_DISK_FULL);
    done += written;
  }
  if (!::FlushFileBuffers(temporary.get()))
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при сбросе на диск"), ::GetLastError());
  if (!temporary.Close())
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при закрытии файла"), ::GetLastError());

  if (BeforePlayerNameCommit) BeforePlayerNameCommit();
  // Checked again just before the move: what stands there now must still be
  // nothing or a file on a disk.
  const SaveTarget now = ResolveSaveTarget(target.path);
  if (now.refusal) return now.refusal;

  // A move within a folder replaces the old file in one step; write-through
  // returns only once the move is on the disk.
  if (!::MoveFileExW(temporary.path().c_str(), Native(target.path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при замене старого файла"),
                      ::GetLastError());
  temporary.Keep();
  return std::nullopt;
}

}  // namespace name_file_system
