// SPDX-License-Identifier: GPL-3.0-or-later
// The capped reader and the system's error texts on Windows.  Error holds
// the Windows error code (GetLastError) where the POSIX systems give errno.
#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <windows.h>

#include <algorithm>

#include "FileTrouble.h"
#include "Handle.h"
#include "SmallFile.h"
#include "WindowsPaths.h"

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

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

TSmallFile ReadSmallFile(const QByteArray& path, qint64 limit) {
  return ReadSmallFile(QString::fromUtf8(path), limit);
}

TSmallFile ReadSmallFile(const QString& path, qint64 limit) {
  if (path.isEmpty() || path.contains(QChar(0))) return Failed(TSmallFile::Status::Missing);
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
  // it is read: the game never holds anyone up.  A named pipe that the path
  // leads to after all learns nothing of the player's identity.
  const Handle file(::CreateFileW(
      name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr));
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
  return ReadResult(std::move(buffer), got, limit);
}

// The system's own text for error, in the language of the Windows
// installation (Windows gives it in UTF-16, so it is never decoded wrongly).
QString SystemText(int error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, DWORD(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr)
    return QCoreApplication::translate("SmallFile", "ошибка %1").arg(error);
  const QString text = QString::fromWCharArray(buffer, int(length)).trimmed();
  ::LocalFree(buffer);
  return text;
}

std::optional<TFileTrouble> TroubleOf(int error) {
  switch (DWORD(error)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return TFileTrouble::NoSpace;
    case kDiskQuotaExceeded:
      return TFileTrouble::QuotaExceeded;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return TFileTrouble::NoPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return TFileTrouble::OpenInAnotherProgram;
    case ERROR_WRITE_PROTECT:
      return TFileTrouble::WriteProtected;
    case ERROR_NOT_READY:
      return TFileTrouble::DeviceNotReady;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return TFileTrouble::NoSuchFile;
    case ERROR_DIRECTORY:
      return TFileTrouble::PathNotADirectory;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return TFileTrouble::InvalidName;
    case ERROR_FILENAME_EXCED_RANGE:
      return TFileTrouble::NameTooLong;
    case ERROR_TOO_MANY_OPEN_FILES:
      return TFileTrouble::TooManyOpenFiles;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return TFileTrouble::OutOfMemory;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return TFileTrouble::InputOutput;
    case ERROR_NOT_SAME_DEVICE:
      return TFileTrouble::OtherFileSystem;
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
      return TFileTrouble::NetworkDriveUnavailable;
    default:
      return std::nullopt;
  }
}
