#include "PlayerNameFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cp1251.h"

namespace {

constexpr QChar kReplacement = QChar(0xFFFD);

bool IsControl(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// More links than this in a row count as a loop, as for the system's own
// path lookup.
constexpr int kMaxLinks = 40;

// What the name file has turned out to be, in words that fit "это ..." and
// "ведёт на ...".
QString KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("каталог");
  if (S_ISCHR(mode)) return QStringLiteral("символьное устройство");
  if (S_ISBLK(mode)) return QStringLiteral("блочное устройство");
  if (S_ISFIFO(mode)) return QStringLiteral("именованный канал");
  if (S_ISSOCK(mode)) return QStringLiteral("сокет");
  return QStringLiteral("файл особого типа");
}

// Where a save to path lands: the path itself, or the end of the chain of
// symbolic links that starts there (the file QSaveFile would replace).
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
    return qt_error_string(errno);
  }
  if (S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISLNK(info.st_mode)) {
    *isLink = true;
    return std::nullopt;
  }
  const QString kind = KindOfFile(info.st_mode);
  if (target.throughLink)
    return QStringLiteral("ссылка ведёт на %1 (%2), а не на обычный файл").arg(kind, target.path);
  return QStringLiteral("это %1, а не обычный файл").arg(kind);
}

SaveTarget ResolveSaveTarget(const QString& path) {
  SaveTarget target;
  target.path = path;
  for (int links = 0;; ++links) {
    bool isLink = false;
    target.refusal = CheckEntry(target, &isLink);
    if (target.refusal || !isLink) return target;
    if (links == kMaxLinks) {
      target.refusal = QStringLiteral("слишком длинная или замкнутая цепочка символических ссылок");
      return target;
    }
    // Absolute, and resolved against the link's own folder.
    target.path = QFileInfo(target.path).symLinkTarget();
    target.throughLink = true;
  }
}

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

}  // namespace

bool IsStorableNameCharacter(QChar c) {
  return !IsControl(c) && IsCp1251Encodable(c);
}

QString NameFromRecord(QByteArrayView bytes) {
  QByteArrayView record = bytes.first(std::min<qsizetype>(bytes.size(), kNameRecordSize));
  const qsizetype terminator = record.indexOf('\0');
  if (terminator >= 0) record = record.first(terminator);
  record = record.first(std::min<qsizetype>(record.size(), kMaxNameLength));

  QString name = DecodeCp1251(record);
  for (QChar& c : name) {
    if (IsControl(c)) c = kReplacement;
  }
  return name;
}

std::optional<QString> ReadPlayerName(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (native.isEmpty()) return std::nullopt;

  // O_NONBLOCK keeps a FIFO that has taken the file's name from stalling the
  // open; such a file is turned away below before anything is read.
  const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return std::nullopt;

  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

  char buffer[kNameRecordSize];
  qsizetype filled = 0;
  while (filled < kNameRecordSize) {
    const ssize_t got = ::read(file.get(), buffer + filled, kNameRecordSize - filled);
    if (got > 0) {
      filled += got;
    } else if (got == 0) {
      break;  // end of file
    } else if (errno != EINTR) {
      break;  // keep what the file gave before the error
    }
  }
  return NameFromRecord(QByteArrayView(buffer, filled));
}

std::optional<QByteArray> RecordFromName(QStringView name) {
  if (name.size() > kMaxNameLength) return std::nullopt;
  for (const QChar c : name) {
    if (!IsStorableNameCharacter(c)) return std::nullopt;
  }
  std::optional<QByteArray> record = EncodeCp1251(name);
  if (!record) return std::nullopt;
  record->append(kNameRecordSize - record->size(), '\0');
  return record;
}

std::function<void()> BeforePlayerNameCommit;

std::optional<QString> SavePlayerName(const QString& path, const QString& name) {
  const std::optional<QByteArray> record = RecordFromName(name);
  if (!record) return QStringLiteral("имя нельзя записать в кодировке Windows-1251");

  // QSaveFile follows symbolic links itself and renames its temporary file
  // over whatever stands at the end of the chain, even a device node or a
  // FIFO.  The chain is followed here instead, the end checked, and QSaveFile
  // given that end, where it follows nothing more.  The end is checked again
  // just before the rename.  What is left open is the moment between that
  // check and the rename: only someone who may write the folder of the end
  // can put something else there, and rename() then replaces that entry,
  // never what it links to, and never a directory.
  const SaveTarget target = ResolveSaveTarget(path);
  if (target.refusal) return target.refusal;

  // The record goes to a temporary file beside the old one, which is renamed
  // over it only when every byte has been written.  QSaveFile::commit() alone
  // is not trusted with that: it can report success after a write that
  // failed on a full disk (QTBUG-75077), so each step is checked here first.
  QSaveFile file(target.path);
  // Unbuffered, each write reaches the system at once: after a short write,
  // writing the rest is what makes the system say why it stopped.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  // An uncommitted QSaveFile removes its temporary file as it is destroyed.
  const auto cancel = [&file](const QString& reason) {
    file.cancelWriting();
    return reason;
  };
  for (qint64 done = 0; done < record->size();) {
    const qint64 written = file.write(record->constData() + done, record->size() - done);
    if (written <= 0) return cancel(file.errorString());
    done += written;
  }
  if (!file.flush()) return cancel(file.errorString());

  if (BeforePlayerNameCommit) BeforePlayerNameCommit();
  bool isLink = false;
  if (std::optional<QString> refusal = CheckEntry(target, &isLink)) return cancel(*refusal);
  if (isLink)
    return cancel(
        QStringLiteral("файл %1 заменили символической ссылкой во время записи").arg(target.path));

  if (!file.commit()) return file.errorString();
  return std::nullopt;
}
