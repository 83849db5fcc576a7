// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file on the POSIX systems: reading it and its safe save,
// and what the portable half asks of the system (NameFileSystem.h).
#include "PlayerNameFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileTrouble.h"
#include "NameFileSystem.h"
#include "SmallFile.h"

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("PlayerNameFile", text);
}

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

// A POSIX descriptor, closed on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Gives the descriptor up; the caller closes it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The system's rule for following a link (fs.protected_symlinks), applied
// here whatever the system is set to: a link in a folder that is sticky and
// writable by everyone is followed only when it is the player's own or the
// folder's owner's.
bool MayFollow(const struct stat& link, const struct stat& folder) {
  if (link.st_uid == ::geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return folder.st_uid == link.st_uid;
}

QList<QByteArray> Components(const QByteArray& path) {
  QList<QByteArray> parts;
  for (const QByteArray& part : path.split('/'))
    if (!part.isEmpty() && part != ".") parts << part;
  return parts;
}

// Makes sure that what was done in a folder (a new entry, a rename) is on
// the disk; a file system that cannot sync a folder has nothing to do.
int SyncFolder(int folder) {
  if (::fsync(folder) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

// Where a path leads: the folder its last entry stands in, opened, and what
// that entry is.
struct Walked {
  Fd folder;         // O_PATH, or readable when asked for
  QByteArray name;   // the last entry's name in it
  QByteArray shown;  // the path of the last entry, for messages
  mode_t mode = 0;   // its type; 0 when nothing stands there
  bool throughLink = false;
  int error = 0;                   // errno of a step that failed
  std::optional<QString> refusal;  // why the path may not be used
};

// Follows path entry by entry from the current directory (or the root),
// each step relative to the folder opened before it, so that nothing can be
// swapped in between; every link on the way is checked by MayFollow.  With
// makeFolders, missing folders are made (readable by the player alone).
Walked Walk(const QByteArray& path, bool makeFolders) {
  Walked w;
  const bool absolute = path.startsWith('/');
  w.folder = Fd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  QByteArray folderShown = absolute ? QByteArray("/") : QByteArray();
  if (!w.folder.valid()) {
    w.error = errno;
    return w;
  }
  QList<QByteArray> todo = Components(path);
  if (todo.isEmpty()) {
    w.error = EISDIR;
    return w;
  }
  int links = 0;
  while (!todo.isEmpty()) {
    const QByteArray part = todo.takeFirst();
    const bool last = todo.isEmpty();
    w.name = part;
    w.shown = folderShown + part;
    Fd entry(::openat(w.folder.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.valid()) {
      if (errno == ENOENT && last) return w;  // a new file
      if (errno == ENOENT && makeFolders && part != "..") {
        if (::mkdirat(w.folder.get(), part.constData(), 0700) != 0 && errno != EEXIST) {
          w.error = errno;
          //: %1: the system's reason; %2: the folder.
          w.refusal = QCoreApplication::translate("PlayerNameFile", "%1 (при создании папки %2)")
                          .arg(SystemErrorText(errno), DisplayPath(w.shown));
          return w;
        }
        // The new folder's entry reaches the disk before anything in it.
        const Fd readable(::openat(w.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (readable.valid()) {
          if (const int error = SyncFolder(readable.get()); error != 0) {
            w.error = error;
            return w;
          }
        }
        todo.prepend(part);
        continue;
      }
      w.error = errno;
      return w;
    }
    struct stat info {};
    if (::fstat(entry.get(), &info) != 0) {
      w.error = errno;
      return w;
    }
    if (S_ISLNK(info.st_mode)) {
      struct stat folder {};
      if (::fstat(w.folder.get(), &folder) != 0) {
        w.error = errno;
        return w;
      }
      if (!MayFollow(info, folder)) {
        //: %1: the link's path.  The player is told why the game stops at it.
        w.refusal = QCoreApplication::translate(
                        "PlayerNameFile",
                        "%1 — символическая ссылка другого пользователя в общей папке; "
                        "по такой ссылке игра не идёт")
                        .arg(DisplayPath(w.shown));
        return w;
      }
      if (++links > kMaxLinks) {
        w.refusal = QCoreApplication::translate(
            "PlayerNameFile", "слишком длинная или замкнутая цепочка символических ссылок");
        return w;
      }
      QByteArray target(PATH_MAX, Qt::Uninitialized);
      const ssize_t n = ::readlinkat(entry.get(), "", target.data(), size_t(target.size()));
      if (n < 0) {
        w.error = errno;
        return w;
      }
      target.truncate(n);
      if (target.startsWith('/')) {
        w.folder = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        folderShown = "/";
        if (!w.folder.valid()) {
          w.error = errno;
          return w;
        }
      }
      const QList<QByteArray> more = Components(target);
      if (more.isEmpty() && last) {  // a link to the root
        w.error = EISDIR;
        return w;
      }
      for (qsizetype i = more.size() - 1; i >= 0; --i) todo.prepend(more[i]);
      w.throughLink = true;
      continue;
    }
    if (last) {
      w.mode = info.st_mode;
      return w;
    }
    if (!S_ISDIR(info.st_mode)) {
      w.error = ENOTDIR;
      return w;
    }
    w.folder = std::move(entry);
    folderShown = w.shown + '/';
  }
  return w;
}

// Why a walk ended where nothing may be read or written, or nullopt.
std::optional<QString> Refusal(const Walked& w) {
  if (w.refusal) return w.refusal;
  if (w.error != 0) return SystemErrorText(w.error);
  if (w.mode == 0 || S_ISREG(w.mode)) return std::nullopt;
  const QString kind = KindOfFile(w.mode);
  if (w.throughLink)
    //: %1: what the link leads to ("a directory", "a named pipe", ...); %2: its path.
    return QCoreApplication::translate("PlayerNameFile",
                                       "ссылка ведёт на %1 (%2), а не на обычный файл")
        .arg(kind, DisplayPath(w.shown));
  //: %1: what the name file is ("a directory", "a named pipe", ...).
  return QCoreApplication::translate("PlayerNameFile", "это %1, а не обычный файл").arg(kind);
}

// The game's own temporary names: ".bulls.cfg.", then 8 hexadecimal digits.
QByteArray TemporaryName(const QByteArray& target) {
  return '.' + target + '.' +
         QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

bool IsTemporaryName(const QByteArray& entry, const QByteArray& target) {
  const QByteArray prefix = '.' + target + '.';
  if (!entry.startsWith(prefix) || entry.size() != prefix.size() + 8) return false;
  return std::all_of(entry.begin() + prefix.size(), entry.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A save holds a lock on its temporary file while it writes it; one that
// was killed holds none.  A temporary file of the player's own that nobody
// holds and that has not changed for this long is what a killed save left.
constexpr int kStaleSeconds = 10;

void RemoveStaleTemporaries(int folder, const QByteArray& target) {
  const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* list = ::fdopendir(listFd);
  if (list == nullptr) {
    ::close(listFd);
    return;
  }
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(list)) {
    const QByteArray name(entry->d_name);
    if (!IsTemporaryName(name, target)) continue;
    const Fd file(
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (now - info.st_mtime < kStaleSeconds) continue;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save in progress
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(list);
}

// The new record's file, beside the one it will replace: without a name
// until it is complete where the file system allows (O_TMPFILE), else
// under a temporary name of its own.  Whatever is left of it is removed
// unless it was renamed over the old file.
class TemporaryFile {
 public:
  explicit TemporaryFile(int folder) : folder_(folder) {}
  ~TemporaryFile() {
    if (!name_.isEmpty()) ::unlinkat(folder_, name_.constData(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates it; false with errno set on failure.  It is locked at once, so
  // that no other save takes it for one that was killed.
  bool Create(const QByteArray& target) {
    // 0666 less the umask, as for any new file; an existing file's own
    // permissions are copied over later.
    fd_ = Fd(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd_.valid()) {
      // The file system cannot make a file without a name (FUSE, NFS, ...).
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return false;
      for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
        const QByteArray name = TemporaryName(target);
        fd_ = Fd(::openat(folder_, name.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd_.valid())
          name_ = name;
        else if (errno != EEXIST)
          return false;
      }
      if (!fd_.valid()) {
        errno = EEXIST;
        return false;
      }
    }
    ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    return true;
  }
  int fd() const { return fd_.get(); }
  // Gives a file made without a name its temporary name, for the rename;
  // false with errno set on failure.
  bool Link(const QByteArray& target) {
    if (!name_.isEmpty()) return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QByteArray name = TemporaryName(target);
      int r = ::linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW);
      // Without /proc the descriptor itself, which needs more privileges.
      if (r != 0 && errno == ENOENT)
        r = ::linkat(fd_.get(), "", folder_, name.constData(), AT_EMPTY_PATH);
      if (r == 0) {
        name_ = name;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
  }
  const QByteArray& name() const { return name_; }
  // Closes the descriptor; false (with errno set) when the close reports an
  // error, which can be a write that failed late.
  bool Close() { return ::close(fd_.Release()) == 0; }
  // The file now has the name it was renamed to: nothing to remove.
  void Keep() { name_.clear(); }

 private:
  int folder_;
  Fd fd_;
  QByteArray name_;
};

// The system's reason, and the step it stopped at (marked for translation
// where it is named).
QString StepFailed(const char* step, int error) {
  return QStringLiteral("%1 (%2)").arg(SystemErrorText(error), Tr(step));
}

// The home folder: $HOME when it is an absolute path, else the one the user
// database gives; empty when there is none.
QByteArray HomeFolder() {
  const QByteArray home = qgetenv("HOME");
  if (home.startsWith('/')) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  QByteArray buffer(size > 0 ? size : 16384, Qt::Uninitialized);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/')
    return {};
  return QByteArray(found->pw_dir);
}

QByteArray WithoutTrailingSlashes(QByteArray path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path;
}

// While a worker runs, the process's signals go to the other threads: a
// worker stuck in the kernel could not run the handler of a termination
// signal sent to it, and the game would never hear it.  (Where no thread can
// be had, the operation runs on the calling thread, which gets its signals
// back when the operation ends.)
class SignalsElsewhere {
 public:
  SignalsElsewhere() {
    sigset_t all;
    sigfillset(&all);
    // The faults an operation itself may cause still reach it.
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
      sigdelset(&all, s);
    ::pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsElsewhere() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsElsewhere(const SignalsElsewhere&) = delete;
  SignalsElsewhere& operator=(const SignalsElsewhere&) = delete;

 private:
  sigset_t old_{};
};

}  // namespace

namespace name_file_system {

int LookAt(const QByteArray& path) {
  struct stat info {};
  return ::fstatat(AT_FDCWD, path.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

bool IsNothingThere(int error) {
  return error == ENOENT;
}

std::optional<QByteArray> SettingsFolder() {
  QByteArray config = qgetenv("XDG_CONFIG_HOME");
  // The variable counts only as an absolute path, as the XDG rules say.
  if (!config.startsWith('/')) {
    const QByteArray home = HomeFolder();
    if (home.isEmpty()) return std::nullopt;
    config = WithoutTrailingSlashes(home) + "/.config";
  }
  config = WithoutTrailingSlashes(config);
  if (config == "/") config.clear();
  return config;
}

const char kGameFolder[] = "zumbarok";

const int kOutOfMemory = ENOMEM;

void RunAsWorker(const std::function<void()>& work) {
  const SignalsElsewhere masked;
  work();
}

}  // namespace name_file_system

QString DisplayPath(const QByteArray& path) {
  return ShownPath(QFile::decodeName(path));
}

TNameRead ReadPlayerNameFile(const QByteArray& path) {
  if (path.isEmpty()) return {};
  const Walked w = Walk(path, false);
  if (w.error == ENOENT || w.error == ENOTDIR) return {};  // nothing there
  if (std::optional<QString> refusal = Refusal(w)) return {std::nullopt, refusal};
  if (w.mode == 0) return {};
  const Fd file(::openat(w.folder.get(), w.name.constData(),
                         O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT) return {};
    return {std::nullopt, SystemErrorText(errno)};
  }
  // A file that cannot be read whole to the record's end, for whatever
  // reason, holds no name: an error is never taken for an empty one.
  const TSmallFile read = ReadSmallFileFrom(file.get(), kNameRecordSize);
  switch (read.State) {
    case TSmallFile::Status::Ok:
      return {NameFromRecord(read.Bytes), std::nullopt};
    case TSmallFile::Status::NotRegular:
      return {std::nullopt,
              QCoreApplication::translate("PlayerNameFile", "файл заменили во время чтения")};
    default:
      return {std::nullopt, SystemErrorText(read.Error)};
  }
}

namespace name_file_system {

std::optional<QString> SaveRecord(const QByteArray& path, const QByteArray& record) {
  if (path.isEmpty()) return SystemErrorText(ENOENT);

  // The path is followed entry by entry (links only where they may be
  // followed, missing folders made), and the file at its end is replaced
  // through the folder that was opened on the way, so that nothing swapped
  // in meanwhile changes where the record goes.  Only a regular file, or
  // nothing, may stand at the end.  It is checked again just before the
  // rename; what is left open is the moment between that check and the
  // rename: only someone who may write that folder can put something else
  // there, and the rename then replaces that entry, never what it links to,
  // and never a directory.
  Walked w = Walk(path, true);
  if (std::optional<QString> refusal = Refusal(w)) return refusal;
  if (S_ISREG(w.mode)) {
    // Root may write any file, but a file without a write permission in
    // its mode is still one its owner protected.
    bool writable = (w.mode & 0222) != 0;
    if (writable && ::faccessat(w.folder.get(), w.name.constData(), W_OK, AT_EACCESS) != 0) {
      if (errno == EROFS) return SystemErrorText(EROFS);
      writable = false;
    }
    if (!writable)
      //: %1: the file.
      return QCoreApplication::translate(
                 "PlayerNameFile",
                 "файл %1 защищён от записи; снимите защиту, чтобы сохранить в нём имя")
          .arg(DisplayPath(w.shown));
  }

  // The folder, readable, to sync it; a folder the player may write but not
  // read is written through the descriptor of the walk, without the sync.
  Fd readable(::openat(w.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int folder = readable.valid() ? readable.get() : w.folder.get();
  if (readable.valid()) RemoveStaleTemporaries(folder, w.name);

  // The record goes to a temporary file, which is renamed over the old one
  // only when every byte has reached the disk.  Every step is checked: a
  // write, the flush to the disk and even the close can fail (a full disk, a
  // network file system), and then the old file stays.
  TemporaryFile temporary(folder);
  if (!temporary.Create(w.name))
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при создании временного файла"), errno);
  struct stat old {};
  if (::fstatat(folder, w.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode) && ::fchmod(temporary.fd(), old.st_mode & 07777) != 0)
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при переносе прав доступа"), errno);
  for (qsizetype done = 0; done < record.size();) {
    const ssize_t written =
        ::write(temporary.fd(), record.constData() + done, size_t(record.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), errno);
    if (written == 0) return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при записи"), ENOSPC);
    done += written;
  }
  // A file system that cannot sync (EINVAL) has nothing more to do.
  if (::fdatasync(temporary.fd()) != 0 && errno != EINVAL)
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при сбросе на диск"), errno);
  if (!temporary.Link(w.name))
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при создании временного файла"), errno);
  if (!temporary.Close())
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при закрытии файла"), errno);

  if (BeforePlayerNameCommit) BeforePlayerNameCommit();
  struct stat now {};
  if (::fstatat(folder, w.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(now.st_mode))
      return QCoreApplication::translate("PlayerNameFile",
                                         "файл %1 заменили символической ссылкой во время записи")
          .arg(DisplayPath(w.shown));
    w.mode = now.st_mode;
    if (std::optional<QString> refusal = Refusal(w)) return refusal;
  } else if (errno != ENOENT) {
    return SystemErrorText(errno);
  }

  if (::renameat(folder, temporary.name().constData(), folder, w.name.constData()) != 0)
    return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при замене старого файла"), errno);
  temporary.Keep();
  if (readable.valid()) {
    if (const int error = SyncFolder(folder); error != 0)
      return StepFailed(QT_TRANSLATE_NOOP("PlayerNameFile", "при сбросе папки на диск"), error);
  }
  return std::nullopt;
}

}  // namespace name_file_system
