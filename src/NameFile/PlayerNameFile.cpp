// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerNameFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cp1251.h"
#include "SmallFile.h"

namespace {

// More links than this in a row count as a loop, as for the system's own
// path lookup.
constexpr int kMaxLinks = 40;

// What the name file has turned out to be, in words that fit "это ..." and
// "ведёт на ...".
QString KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return QCoreApplication::translate("PlayerNameFile", "каталог");
  if (S_ISCHR(mode)) return QCoreApplication::translate("PlayerNameFile", "символьное устройство");
  if (S_ISBLK(mode)) return QCoreApplication::translate("PlayerNameFile", "блочное устройство");
  if (S_ISFIFO(mode)) return QCoreApplication::translate("PlayerNameFile", "именованный канал");
  if (S_ISSOCK(mode)) return QCoreApplication::translate("PlayerNameFile", "сокет");
  return QCoreApplication::translate("PlayerNameFile", "файл особого типа");
}

// Where a save to path lands: the path itself, or the end of the chain of
// symbolic links that starts there (the file a save replaces).
struct SaveTarget {
  QString path;
  bool throughLink = false;
  std::optional<QString> refusal;  // why nothing may be written there
};

// Checks the entry at target.path without following it: nothing, or a
// regular file, may be replaced; anything else is refused.  *isLink tells
// the caller to follow a link.
std::optional<QString> CheckEntry(const SaveTarget& target, bool* isLink) {
  *isLink = false;
  struct stat info {};
  if (::lstat(QFile::encodeName(target.path).constData(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;  // a new file
    return SystemErrorText(errno);
  }
  if (S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISLNK(info.st_mode)) {
    *isLink = true;
    return std::nullopt;
  }
  const QString kind = KindOfFile(info.st_mode);
  if (target.throughLink)
    //: %1: what the link leads to ("a directory", "a named pipe", ...); %2: its path.
    return QCoreApplication::translate("PlayerNameFile",
                                       "ссылка ведёт на %1 (%2), а не на обычный файл")
        .arg(kind, target.path);
  //: %1: what the name file is ("a directory", "a named pipe", ...).
  return QCoreApplication::translate("PlayerNameFile", "это %1, а не обычный файл").arg(kind);
}

SaveTarget ResolveSaveTarget(const QString& path) {
  SaveTarget target;
  target.path = path;
  for (int links = 0;; ++links) {
    bool isLink = false;
    target.refusal = CheckEntry(target, &isLink);
    if (target.refusal || !isLink) return target;
    if (links == kMaxLinks) {
      target.refusal = QCoreApplication::translate(
          "PlayerNameFile", "слишком длинная или замкнутая цепочка символических ссылок");
      return target;
    }
    // Absolute, and resolved against the link's own folder.
    target.path = QFileInfo(target.path).symLinkTarget();
    target.throughLink = true;
  }
}

// A temporary file beside the one it will replace, removed again unless it
// was renamed over it.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.isEmpty()) ::unlink(path_.constData());
  }
  // Creates it in `folder` under a fresh name; errno is set on failure.
  bool Create(const QString& folder, const QString& baseName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QString name = QStringLiteral(".%1.%2").arg(baseName).arg(
          QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
      const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
      // 0666 less the umask, as for any new file; an existing file's own
      // permissions are copied over later.
      fd_ = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = path;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
  }
  int fd() const { return fd_; }
  const QByteArray& path() const { return path_; }
  // Closes the descriptor; false (with errno set) when the close reports an
  // error, which can be a write that failed late.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }
  // The file now has the name it was renamed to: nothing to remove.
  void Keep() { path_.clear(); }

 private:
  int fd_ = -1;
  QByteArray path_;
};

// Makes an absolute folder and the folders above it that are missing;
// 0 on success, else the errno of the step that failed.
int MakeFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
  for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
    const QByteArray part = slash < 0 ? path : path.left(slash);
    if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) return errno;
    if (slash < 0) break;
  }
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The system's reason, and the step it stopped at (marked for translation
// where it is named).
QString StepFailed(const char* step, int error) {
  return QStringLiteral("%1 (%2)").arg(SystemErrorText(error),
                                       QCoreApplication::translate("PlayerNameFile", step));
}

}  // namespace

QString PlayerNameFilePath() {
  struct stat info {};
  if (::lstat(QFile::encodeName(kPlayerNameFile).constData(), &info) == 0) return kPlayerNameFile;
  QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  // The variable counts only as an absolute path, as the XDG rules say.
  if (config.isEmpty() || QDir::isRelativePath(config))
    config = QDir::homePath() + QStringLiteral("/.config");
  return QDir::cleanPath(config + QStringLiteral("/zumbarok/") + kPlayerNameFile);
}

std::optional<QString> SavePlayerName(const QString& path, const QString& name) {
  const std::optional<QByteArray> record = RecordFromName(name);
  if (!record)
    return QCoreApplication::translate("PlayerNameFile",
                                       "имя нельзя записать в кодировке Windows-1251");

  // A rename over a symbolic link would replace the link, not the file it
  // leads to, and whatever stands at the end of the chain (a device node, a
  // FIFO) must not be replaced.  The chain is followed here, its end checked,
  // and the temporary file renamed over that end.  The end is checked again
  // just before the rename.  What is left open is the moment between that
  // check and the rename: only someone who may write the folder of the end
  // can put something else there, and rename() then replaces that entry,
  // never what it links to, and never a directory.
  const SaveTarget target = ResolveSaveTarget(path);
  if (target.refusal) return target.refusal;

  // The record goes to a temporary file beside the old one, which is renamed
  // over it only when every byte has reached the disk.  Every step is
  // checked: a write, the flush to the disk and even the close can fail (a
  // full disk, a network file system), and then the old file stays.
  const QFileInfo info(target.path);
  if (const int error = MakeFolder(info.absolutePath()); error != 0)
    //: %1: the system's reason; %2: the folder.
    return QCoreApplication::translate("PlayerNameFile", "%1 (при создании папки %2)")
        .arg(SystemErrorText(error), info.absolutePath());
  TemporaryFile temporary;
  if (!temporary.Create(info.absolutePath(), info.fileName()))
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при создании временного файла"), errno);
  struct stat old {};
  if (::stat(QFile::encodeName(target.path).constData(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(temporary.fd(), old.st_mode & 07777) != 0)
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при переносе прав доступа"), errno);
  for (qsizetype done = 0; done < record->size();) {
    const ssize_t written =
        ::write(temporary.fd(), record->constData() + done, size_t(record->size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), errno);
    if (written == 0) return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), ENOSPC);
    done += written;
  }
  // A file system that cannot sync (EINVAL) has nothing more to do.
  if (::fdatasync(temporary.fd()) != 0 && errno != EINVAL)
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при сбросе на диск"), errno);
  if (!temporary.Close())
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при закрытии файла"), errno);

  if (BeforePlayerNameCommit) BeforePlayerNameCommit();
  bool isLink = false;
  if (std::optional<QString> refusal = CheckEntry(target, &isLink)) return refusal;
  if (isLink)
    return QCoreApplication::translate("PlayerNameFile",
                                       "файл %1 заменили символической ссылкой во время записи")
        .arg(target.path);

  if (::rename(temporary.path().constData(), QFile::encodeName(target.path).constData()) != 0)
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при замене старого файла"), errno);
  temporary.Keep();
  return std::nullopt;
}
