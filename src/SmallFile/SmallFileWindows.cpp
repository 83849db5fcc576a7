// SPDX-License-Identifier: GPL-3.0-or-later
// The capped reader and the system's error texts on Windows.  Error holds
// the Windows error code (GetLastError) where the POSIX systems give errno.
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <windows.h>

#include <algorithm>

#include "SmallFile.h"
#include "WindowsPaths.h"

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Closes a Windows handle on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

TSmallFile Failed(TSmallFile::Status state, DWORD error = 0) {
  TSmallFile result;
  result.State = state;
  result.Error = int(error);
  return result;
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// The system's own text for error, in the language of the Windows
// installation (Windows gives it in UTF-16, so it is never decoded wrongly).
QString SystemText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr)
    return QCoreApplication::translate("SmallFile", "ошибка %1").arg(error);
  const QString text = QString::fromWCharArray(buffer, int(length)).trimmed();
  ::LocalFree(buffer);
  return text;
}

}  // namespace

bool IsDevicePath(const std::wstring& path) {
  // The system's full path of a device name is in the device namespace:
  // C:\x\NUL is \\.\NUL.
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;  // let opening it say what is wrong
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return false;
  full.resize(length);
  return full.rfind(LR"(\\.\)", 0) == 0;
}

TSmallFile ReadSmallFile(const QString& path, qint64 limit) {
  if (path.isEmpty()) return Failed(TSmallFile::Status::Missing);
  const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
  // Looked at before it is opened (opening a serial port or a pipe does
  // something, and may wait): what lies in the device namespace is turned
  // away at once, and so is a folder.
  if (IsDevicePath(name)) return Failed(TSmallFile::Status::NotRegular);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) return Failed(TSmallFile::Status::Missing);
    return Failed(TSmallFile::Status::OpenFailed, error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Failed(TSmallFile::Status::NotRegular);
  // Others may go on reading, writing, renaming or deleting the file while
  // it is read: the game never holds anyone up.
  const Handle file(::CreateFileW(name.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) return Failed(TSmallFile::Status::Missing);
    return Failed(TSmallFile::Status::OpenFailed, error);
  }
  // Only a file on a disk is read: a device (CON, NUL, COM1: names that
  // exist in every folder), a pipe or a console is refused.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Failed(TSmallFile::Status::NotRegular);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info))
    return Failed(TSmallFile::Status::ReadFailed, ::GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return Failed(TSmallFile::Status::NotRegular);

  QByteArray buffer(limit + 1, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < buffer.size()) {
    const DWORD wanted = DWORD(std::min<qsizetype>(buffer.size() - got, 1 << 20));
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer.data() + got, wanted, &n, nullptr))
      return Failed(TSmallFile::Status::ReadFailed, ::GetLastError());
    if (n == 0) break;
    got += n;
  }
  TSmallFile result;
  result.State = TSmallFile::Status::Ok;
  result.Truncated = got > limit;
  buffer.truncate(std::min<qsizetype>(got, limit));
  result.Bytes = std::move(buffer);
  return result;
}

QString SystemErrorText(int error) {
  switch (DWORD(error)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return QCoreApplication::translate("SmallFile", "на диске нет места");
    case kDiskQuotaExceeded:
      return QCoreApplication::translate("SmallFile", "превышена дисковая квота");
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return QCoreApplication::translate("SmallFile", "нет прав доступа");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return QCoreApplication::translate("SmallFile", "файл открыт другой программой");
    case ERROR_WRITE_PROTECT:
      return QCoreApplication::translate("SmallFile", "диск защищён от записи");
    case ERROR_NOT_READY:
      return QCoreApplication::translate("SmallFile", "устройство не готово");
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return QCoreApplication::translate("SmallFile", "нет такого файла или каталога");
    case ERROR_DIRECTORY:
      return QCoreApplication::translate("SmallFile", "часть пути не является каталогом");
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return QCoreApplication::translate("SmallFile", "недопустимое имя файла");
    case ERROR_FILENAME_EXCED_RANGE:
      return QCoreApplication::translate("SmallFile", "слишком длинное имя файла");
    case ERROR_TOO_MANY_OPEN_FILES:
      return QCoreApplication::translate("SmallFile", "открыто слишком много файлов");
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return QCoreApplication::translate("SmallFile", "недостаточно памяти");
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return QCoreApplication::translate("SmallFile", "ошибка ввода-вывода");
    case ERROR_NOT_SAME_DEVICE:
      return QCoreApplication::translate("SmallFile",
                                         "файл нельзя перенести на другую файловую систему");
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
      return QCoreApplication::translate("SmallFile", "сетевой диск недоступен");
    default:
      return QCoreApplication::translate("SmallFile", "системная ошибка %1 (%2)")
          .arg(error)
          .arg(SystemText(DWORD(error)));
  }
}
