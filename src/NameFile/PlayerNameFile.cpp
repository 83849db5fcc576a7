// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file on the POSIX systems: reading it and its safe save,
// and what the portable half asks of the system (NameFileSystem.h).
#include "PlayerNameFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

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

#include "Descriptor.h"
#include "FileTrouble.h"
#include "NameFileSystem.h"
#include "SmallFile.h"

namespace {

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
        w.refusal = name_file_system::LinkOfAnotherInASharedFolder(DisplayPath(w.shown));
        return w;
      }
      if (++links > name_file_system::kMaxLinks) {
        w.refusal = name_file_system::TooManyLinks();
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
                                       "ссылка ведет на %1 (%2), а не на обычный файл")
        .arg(kind, DisplayPath(w.shown));
  return name_file_system::NotARegularFile(kind);
}

// A save holds a lock on its temporary file while it writes it; one that
// was killed holds none.  A regular file of the player's own, under the
// game's temporary name, holding no more than a record, that nobody holds
// and that has not changed for this long is what a killed save left.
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
    if (!name_file_system::IsTemporaryName(name, target)) continue;
    const Fd file(
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (info.st_size > kNameRecordSize) continue;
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
        const QByteArray name = name_file_system::TemporaryName(target);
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
      const QByteArray name = name_file_system::TemporaryName(target);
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
  return name_file_system::NameFromRead(
      ReadSmallFileFrom(file.get(), kNameRecordSize),
      QCoreApplication::translate("PlayerNameFile", "файл заменили во время чтения"));
}

namespace name_file_system {

// The path is followed entry by entry (links only where they may be
// followed, missing folders made), and the file at its end is replaced
// through the folder that was opened on the way, so that nothing swapped in
// meanwhile changes where the record goes.  Only a regular file, or nothing,
// may stand at the end.  It is checked again just before the rename; what
// is left open is the moment between that check and the rename: only
// someone who may write that folder can put something else there, and the
// rename then replaces that entry, never what it links to, and never a
// directory.
struct SaveSite {
  Walked w;
  // The folder, readable, to list and sync it; a folder the player may
  // write but not read is written through the descriptor of the walk,
  // without either.
  Fd readable;
  int folder = -1;
  std::optional<TemporaryFile> temporary;  // destroyed first: it removes itself
};

void SaveSiteDeleter::operator()(SaveSite* site) const {
  delete site;
}

OpenedSite OpenSaveSite(const QByteArray& path, bool mayCreate) {
  OpenedSite opened;
  if (path.isEmpty()) {
    opened.refusal = SystemErrorText(ENOENT);
    return opened;
  }
  SaveSitePtr site(new SaveSite);
  Walked& w = site->w;
  w = Walk(path, mayCreate);
  if (!mayCreate && (w.error == ENOENT || (w.error == 0 && !w.refusal && w.mode == 0))) {
    opened.nothingThere = true;
    opened.refusal = SystemErrorText(ENOENT);
    return opened;
  }
  if ((opened.refusal = Refusal(w))) return opened;
  if (S_ISREG(w.mode)) {
    // Root may write any file, but a file without a write permission in
    // its mode is still one its owner protected.
    bool writable = (w.mode & 0222) != 0;
    if (writable && ::faccessat(w.folder.get(), w.name.constData(), W_OK, AT_EACCESS) != 0) {
      if (errno == EROFS) {
        opened.refusal = SystemErrorText(EROFS);
        return opened;
      }
      writable = false;
    }
    if (!writable) {
      opened.refusal = ProtectedFromWriting();
      return opened;
    }
  }
  site->readable = Fd(::openat(w.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  site->folder = site->readable.valid() ? site->readable.get() : w.folder.get();
  opened.site = std::move(site);
  return opened;
}

void RemoveLeftovers(SaveSite& site) {
  if (site.readable.valid()) RemoveStaleTemporaries(site.folder, site.w.name);
}

int CreateTemporary(SaveSite& site) {
  site.temporary.emplace(site.folder);
  return site.temporary->Create(site.w.name) ? 0 : errno;
}

int CarryOverAccess(SaveSite& site) {
  struct stat old {};
  if (::fstatat(site.folder, site.w.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode) && ::fchmod(site.temporary->fd(), old.st_mode & 07777) != 0)
    return errno;
  return 0;
}

int WriteSome(SaveSite& site, const char* data, qsizetype size, qsizetype* written) {
  for (;;) {
    const ssize_t n = ::write(site.temporary->fd(), data, size_t(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    *written = n;
    return 0;
  }
}

int FlushTemporary(SaveSite& site) {
  // A file system that cannot sync (EINVAL) has nothing more to do.
  if (::fdatasync(site.temporary->fd()) != 0 && errno != EINVAL) return errno;
  return 0;
}

int NameTemporary(SaveSite& site) {
  return site.temporary->Link(site.w.name) ? 0 : errno;
}

int CloseTemporary(SaveSite& site) {
  return site.temporary->Close() ? 0 : errno;
}

std::optional<QString> CheckAgain(SaveSite& site) {
  Walked& w = site.w;
  struct stat now {};
  if (::fstatat(site.folder, w.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(now.st_mode))
      return QCoreApplication::translate("PlayerNameFile",
                                         "файл %1 заменили символической ссылкой во время записи")
          .arg(DisplayPath(w.shown));
    w.mode = now.st_mode;
    return Refusal(w);
  }
  if (errno != ENOENT) return SystemErrorText(errno);
  return std::nullopt;
}

int Replace(SaveSite& site) {
  if (::renameat(site.folder, site.temporary->name().constData(), site.folder,
                 site.w.name.constData()) != 0)
    return errno;
  site.temporary->Keep();
  return 0;
}

int SyncFolder(SaveSite& site) {
  return site.readable.valid() ? ::SyncFolder(site.folder) : 0;
}

const int kDiskFull = ENOSPC;

}  // namespace name_file_system
