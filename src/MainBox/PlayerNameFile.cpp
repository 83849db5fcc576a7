#include "PlayerNameFile.h"

#include <QFile>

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
    if (IsControl(c)) return std::nullopt;
  }
  std::optional<QByteArray> record = EncodeCp1251(name);
  if (!record) return std::nullopt;
  record->append(kNameRecordSize - record->size(), '\0');
  return record;
}
