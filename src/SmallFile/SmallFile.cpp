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

namespace {

// Closes a POSIX descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

TSmallFile Failed(TSmallFile::Status state, int error = 0) {
  TSmallFile result;
  result.State = state;
  result.Error = error;
  return result;
}

// The system's own text, in the C locale: plain ASCII whatever the
// process's locale is, so it can never be decoded wrongly.
QString SystemText(int error) {
  const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  if (c == locale_t(nullptr))
    return QCoreApplication::translate("SmallFile", "ошибка %1").arg(error);
  const QString text = QString::fromLatin1(::strerror_l(error, c));
  ::freelocale(c);
  return text;
}

}  // namespace

TSmallFile ReadSmallFile(const QString& path, qint64 limit) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return Failed(TSmallFile::Status::Missing);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Failed(TSmallFile::Status::Missing);
    return Failed(TSmallFile::Status::OpenFailed, errno);
  }
  if (!S_ISREG(st.st_mode)) return Failed(TSmallFile::Status::NotRegular);
  const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return Failed(TSmallFile::Status::Missing);
    return Failed(TSmallFile::Status::OpenFailed, errno);
  }
  return ReadSmallFileFrom(file.get(), limit);
}

TSmallFile ReadSmallFileFrom(int fd, qint64 limit) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(TSmallFile::Status::ReadFailed, errno);
  if (!S_ISREG(st.st_mode)) return Failed(TSmallFile::Status::NotRegular);

  QByteArray buffer(limit + 1, Qt::Uninitialized);
  qsizetype got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, size_t(buffer.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(TSmallFile::Status::ReadFailed, errno);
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
  switch (error) {
    case ENOSPC:
      return QCoreApplication::translate("SmallFile", "на диске нет места");
    case EDQUOT:
      return QCoreApplication::translate("SmallFile", "превышена дисковая квота");
    case EACCES:
    case EPERM:
      return QCoreApplication::translate("SmallFile", "нет прав доступа");
    case EROFS:
      return QCoreApplication::translate("SmallFile",
                                         "файловая система доступна только для чтения");
    case EIO:
      return QCoreApplication::translate("SmallFile", "ошибка ввода-вывода");
    case ENOENT:
      return QCoreApplication::translate("SmallFile", "нет такого файла или каталога");
    case ENOTDIR:
      return QCoreApplication::translate("SmallFile", "часть пути не является каталогом");
    case EISDIR:
      return QCoreApplication::translate("SmallFile", "это каталог");
    case ENAMETOOLONG:
      return QCoreApplication::translate("SmallFile", "слишком длинное имя файла");
    case ELOOP:
      return QCoreApplication::translate("SmallFile", "слишком много символических ссылок");
    case EMFILE:
    case ENFILE:
      return QCoreApplication::translate("SmallFile", "открыто слишком много файлов");
    case ENOMEM:
      return QCoreApplication::translate("SmallFile", "недостаточно памяти");
    case EFBIG:
      return QCoreApplication::translate("SmallFile", "файл слишком велик");
    case EBUSY:
    case ETXTBSY:
      return QCoreApplication::translate("SmallFile", "файл занят");
    case EXDEV:
      return QCoreApplication::translate("SmallFile",
                                         "файл нельзя перенести на другую файловую систему");
    case EINTR:
      return QCoreApplication::translate("SmallFile", "операция прервана");
    case EAGAIN:
      return QCoreApplication::translate("SmallFile", "ресурс временно недоступен");
    case ESTALE:
      return QCoreApplication::translate("SmallFile", "файл на сетевом диске устарел");
    default:
      return QCoreApplication::translate("SmallFile", "системная ошибка %1 (%2)")
          .arg(error)
          .arg(SystemText(error));
  }
}
