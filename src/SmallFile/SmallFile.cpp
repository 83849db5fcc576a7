// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <clocale>
#include <cstring>

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Descriptor.h"
#include "FileTrouble.h"

namespace {

// Reads the start of a regular file through POSIX calls and sorts the system's error codes. The
// path overloads narrow down to one that checks the name, opens it and hands the descriptor to
// ReadSmallFileFrom, which checks again and reads. Every failure leaves through Failed with a
// status and, where the system gave one, its errno; success leaves through ReadResult. SystemText
// and TroubleOf are this platform's half of SystemErrorText.
TSmallFile Failed(TSmallFile::Status state, int error = 0) {
  TSmallFile result;
  result.State = state;
  result.Error = error;
  return result;
}

}  // namespace

TSmallFile ReadSmallFile(const QString& path, qint64 limit) {
  return ReadSmallFile(QFile::encodeName(path), limit);
}

TSmallFile ReadSmallFile(const QByteArray& name, qint64 limit) {
  // A name with a zero byte in it names nothing: the system would read it
  // only up to that byte.
  if (name.isEmpty() || name.contains('\0')) return Failed(TSmallFile::Status::Missing);
  // stat follows symbolic links, so a link to a regular file is accepted and a dangling one counts
  // as missing.
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Failed(TSmallFile::Status::Missing);
    return Failed(TSmallFile::Status::OpenFailed, errno);
  }
  if (!S_ISREG(st.st_mode)) return Failed(TSmallFile::Status::NotRegular);
  // O_NOCTTY keeps a terminal from becoming the process's controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs the process starts.
  const Fd file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return Failed(TSmallFile::Status::Missing);
    return Failed(TSmallFile::Status::OpenFailed, errno);
  }
  // The descriptor is only lent: Fd closes it after the result has been made, whichever way the
  // read ends.
  return ReadSmallFileFrom(file.get(), limit);
}

TSmallFile ReadSmallFileFrom(int fd, qint64 limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(TSmallFile::Status::ReadFailed, errno);
  if (!S_ISREG(st.st_mode)) return Failed(TSmallFile::Status::NotRegular);

  // The limit must not be negative. The extra byte is room to notice a longer file, and ReadResult
  // cuts it off again.
  QByteArray buffer(limit + 1, Qt::Uninitialized);
  qsizetype got = 0;
  // One read may return less than was asked for, so it goes on until the buffer is full or read
  // gives 0, the end of the file. A call interrupted by a signal is simply repeated.
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, size_t(buffer.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(TSmallFile::Status::ReadFailed, errno);
    if (n == 0) break;
    got += n;
  }
  return ReadResult(std::move(buffer), got, limit);
}

// strerror's text in the C locale: plain ASCII whatever the process's
// locale is, so it can never be decoded wrongly.
QString SystemText(int error) {
  // A locale object of its own leaves the process's locale, and so its other threads, untouched.
  const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  if (c == locale_t(nullptr))
    return QCoreApplication::translate("SmallFile", "ошибка %1").arg(error);
  // Copied into a QString before the locale is freed, since strerror_l's text need not outlive it.
  const QString text = QString::fromLatin1(::strerror_l(error, c));
  ::freelocale(c);
  return text;
}

// Codes that mean the same to a player share a trouble, such as EMFILE (the process's limit) and
// ENFILE (the whole system's).
std::optional<TFileTrouble> TroubleOf(int error) {
  switch (error) {
    case ENOSPC:
      return TFileTrouble::NoSpace;
    case EDQUOT:
      return TFileTrouble::QuotaExceeded;
    case EACCES:
    case EPERM:
      return TFileTrouble::NoPermission;
    case EROFS:
      return TFileTrouble::ReadOnlyFileSystem;
    case EIO:
      return TFileTrouble::InputOutput;
    case ENOENT:
      return TFileTrouble::NoSuchFile;
    case ENOTDIR:
      return TFileTrouble::PathNotADirectory;
    case EISDIR:
      return TFileTrouble::IsADirectory;
    case ENAMETOOLONG:
      return TFileTrouble::NameTooLong;
    case ELOOP:
      return TFileTrouble::TooManyLinks;
    case EMFILE:
    case ENFILE:
      return TFileTrouble::TooManyOpenFiles;
    case ENOMEM:
      return TFileTrouble::OutOfMemory;
    case EFBIG:
      return TFileTrouble::FileTooLarge;
    case EBUSY:
    case ETXTBSY:
      return TFileTrouble::FileBusy;
    case EXDEV:
      return TFileTrouble::OtherFileSystem;
    case EINTR:
      return TFileTrouble::Interrupted;
    case EAGAIN:
      return TFileTrouble::TemporarilyUnavailable;
    case ESTALE:
      return TFileTrouble::StaleNetworkFile;
    // No trouble fits, so SystemErrorText shows the number with SystemText instead.
    default:
      return std::nullopt;
  }
}
