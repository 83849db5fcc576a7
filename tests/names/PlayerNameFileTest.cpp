// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "Cp1251.h"
#include "PlayerNameFile.h"

namespace {

using namespace Qt::StringLiterals;
using namespace std::string_view_literals;

// Checks how a player name turns into a fixed-size CP1251 record and back, and how the file
// holding that record is read, saved and located. The first tests call RecordFromName and
// NameFromRecord directly, or pass bytes through a real file to ReadPlayerNameFile. The next group
// puts pipes, devices, sockets, folders and links at bulls.cfg and compares the folder's entries
// around a call to SavePlayerNameAt. The last fixture changes the current directory and the
// environment, state shared by the whole process, and restores both after each test.
constexpr QChar kReplacement = QChar(0xFFFD);

// The explicit size keeps zero bytes inside the data: "\0Igor\0"sv arrives as 6 bytes, where a
// plain C string would end at the first one.
QByteArray Bytes(std::string_view s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

// Tests the Unicode category, so it covers U+0000 to U+001F and U+007F to U+009F. The soft hyphen
// U+00AD is a format character and does not count.
bool HasControlCharacter(const QString& s) {
  for (const QChar c : s) {
    if (c.category() == QChar::Other_Control) return true;
  }
  return false;
}

// Each test gets a fresh temporary folder, so bulls.cfg is missing until the test creates it.
class NameFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path() const { return dir_.filePath("bulls.cfg"); }

  // A failed ASSERT here ends only this helper, not the calling test. Truncating leaves no tail of
  // a longer previous case, and the file is closed on return, before a reader opens it.
  void Write(const QByteArray& content) {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
  }

  QTemporaryDir dir_;
};

// Names the settings dialog can store: each one is written as a record,
// read back from the record and from a file that holds it.
TEST_F(NameFile, RecordRoundTrips) {
  // Covers the edges: the empty name, two names of exactly 20 characters (one ending in a space,
  // which must survive), signs beyond the alphabet, and a no-break space with a soft hyphen.
  const QString names[] = {
      u""_s,
      u"Игрок"_s,
      u"Player One"_s,
      u"ABCDEFGHIJKLMNOPQRST"_s,
      u"Щёлкунчик и Мышиный "_s,
      u"Ёж «Ґ» № 5 — €™ ±"_s,
      u"Ab"_s + QChar(0x00A0) + QChar(0x00AD) + u"cd"_s,
  };
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_LE(name.size(), kMaxNameLength);
    const std::optional<QByteArray> record = RecordFromName(name);
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->size(), kNameRecordSize);
    // CP1251 takes one byte per character, so the name's length is also the offset where the zeros
    // begin.
    EXPECT_EQ(record->first(name.size()), EncodeCp1251(name));
    EXPECT_EQ(record->sliced(name.size()), QByteArray(kNameRecordSize - name.size(), '\0'))
        << "terminator and filler";
    EXPECT_EQ(NameFromRecord(*record), name);

    Write(*record);
    EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, name);
  }
}

TEST_F(NameFile, RecordOfTheDefaultName) {
  // The bytes are spelled out because a round trip cannot notice an error that encoder and decoder
  // share. Five letters, the terminator and 15 filler zeros make 21 bytes.
  EXPECT_EQ(RecordFromName(u"Игрок"_s), Bytes("\xC8\xE3\xF0\xEE\xEA\0"
                                              "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv));
}

TEST_F(NameFile, RecordRefusesNamesItCannotHold) {
  // A name that does not fit is refused whole, neither cut nor given substitutes. Apart from the
  // two 21-character rows, the names are short enough, so their content alone must cause the
  // refusal; the emoji, for one, is a surrogate pair that has no single-byte form.
  const struct {
    const char* label;
    QString name;
  } cases[] = {
      {"21 Latin characters", u"ABCDEFGHIJKLMNOPQRSTU"_s},
      {"21 Cyrillic characters", u"АБВГДЕЖЗИЙКЛМНОПРСТУФ"_s},
      {"not in the code page", u"Zoë Ωmega"_s},
      {"replacement character", u"Ab"_s + kReplacement},
      {"astral character", u"Игрок 😀"_s},
      {"terminator inside", u"Ab\0cd"_s},
      {"tab", u"Ab\tcd"_s},
      {"delete", u"Ab\x7F"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RecordFromName(c.name), std::nullopt);
  }
}

// Decoding stops at the first zero byte or after 20 bytes, whichever comes first; with 21 letters
// and no zero, the final U is dropped. A byte with no character and a control byte each become one
// replacement character, so the six control bytes give six of them. The literal with \x98 is split
// because a hex escape would otherwise swallow the B after it as another digit.
TEST(NameFromRecord, TakesTheBytesBeforeTheTerminator) {
  const struct {
    const char* label;
    std::string_view bytes;
    QString name;
  } cases[] = {
      {"nothing", ""sv, u""_s},
      {"terminator first", "\0Igor\0"sv, u""_s},
      {"Cyrillic with filler", "\xC8\xE3\xF0\xEE\xEA\0\xFF\xFF\xFF\xFF"sv, u"Игрок"_s},
      {"short, no terminator", "Bob"sv, u"Bob"_s},
      {"full record, no terminator", "ABCDEFGHIJKLMNOPQRSTU"sv, u"ABCDEFGHIJKLMNOPQRST"_s},
      {"20 characters and terminator", "ABCDEFGHIJKLMNOPQRST\0"sv, u"ABCDEFGHIJKLMNOPQRST"_s},
      {"longer than a record, no terminator", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\0"sv,
       u"ABCDEFGHIJKLMNOPQRST"_s},
      {"record followed by another", "Ann\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0Bob\0"sv, u"Ann"_s},
      {"byte without a character",
       "A\x98"
       "B"sv,
       u"A"_s + kReplacement + u"B"_s},
      {"control bytes", "\x01\t\n\r\x1F\x7F"sv, QString(6, kReplacement)},
      {"control inside a name", "\xC8\x07\xEA"sv, u"И"_s + kReplacement + u"к"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(NameFromRecord(Bytes(c.bytes)), c.name);
  }
}

// Whatever the byte, the name stays printable and one character per byte.
TEST(NameFromRecord, NoByteYieldsAControlCharacter) {
  // Starts at 1 because a zero byte ends the name: "x\0y" would give just "x".
  for (int b = 1; b < 256; ++b) {
    const QByteArray record = QByteArray("x") + char(b) + "y";
    const QString name = NameFromRecord(record);
    // The letters on both sides show that the tested byte neither disappears nor takes a neighbour
    // with it.
    ASSERT_EQ(name.size(), 3) << "byte " << b;
    EXPECT_FALSE(HasControlCharacter(name)) << "byte " << b;
  }
}

TEST_F(NameFile, ReadsTheRecordAtTheStartOfTheFile) {
  // In the five-byte row 0xFF is the letter "я", so it must not be taken for filler. The 40-byte
  // row shows that a file without a terminator still yields just its first 20 characters.
  const struct {
    const char* label;
    std::string_view content;
    QString name;
  } cases[] = {
      {"empty file", ""sv, u""_s},
      {"five bytes: four characters and terminator", "\xC2\xE0\xF1\xFF\0"sv, u"Вася"_s},
      {"first byte 0x00", "\0\xC8\xE3\xF0\xEE\xEA\0"sv, u""_s},
      {"longer than a record", "\xC8\xE3\xF0\xEE\xEA\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0Petya\0"sv,
       u"Игрок"_s},
      {"no terminator in 40 bytes", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"sv,
       u"abcdefghijklmnopqrst"_s},
      {"short file without terminator", "Ann"sv, u"Ann"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Write(Bytes(c.content));
    // The result is an optional, and one without a value never equals a QString. The rows
    // expecting u"" therefore demand an empty name that was really read, unlike the missing name
    // of the next test.
    EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, c.name);
  }
}

TEST_F(NameFile, NothingToReadGivesNoName) {
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, std::nullopt) << "missing file";
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(dir_.filePath("missing/bulls.cfg"))).name, std::nullopt)
      << "missing directory";
  EXPECT_EQ(ReadPlayerNameFile(QByteArray()).name, std::nullopt) << "empty path";

  // Must come after the missing-file check above, which uses the same path.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("bulls.cfg"));
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, std::nullopt) << "directory";
}

// A FIFO would block a plain open until some writer came along.  Should the
// reader hang, a writer is opened to release it, so the test fails instead
// of hanging.
TEST_F(NameFile, FifoIsRefusedWithoutWaiting) {
  const QByteArray native = QFile::encodeName(Path());
  ASSERT_EQ(mkfifo(native.constData(), 0600), 0);
  // Runs on its own thread so that this one can time the wait.
  auto reading = std::async(std::launch::async, ReadPlayerNameFile, QFile::encodeName(Path()));
  if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "ReadPlayerNameFile waits for a writer of the FIFO";
    // Without O_NONBLOCK this open could itself wait for a reader. With it, the call fails at once
    // if nobody is reading; otherwise it releases the blocked reader, and the close gives that
    // reader end of file.
    const int writer = open(native.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  // get() waits for the thread, as would the future's destructor, so a stuck reader has to be
  // released before this point.
  EXPECT_EQ(reading.get().name, std::nullopt);
}

TEST_F(NameFile, UnreadableFileGivesNoName) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000";
  Write(Bytes("Ann\0"sv));
  // Mode 0 denies reading even to the owner. The temporary folder can still be cleaned up, since
  // deleting a file needs rights on its folder, not on the file.
  ASSERT_EQ(chmod(QFile::encodeName(Path()).constData(), 0), 0);
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, std::nullopt);
}

// ---------------------------------------------------------------------------
// The writer meets whatever stands where the name file should be.

// Every entry under a folder, links not followed: its type, and for a device
// its number.
std::map<QString, std::pair<mode_t, dev_t>> Entries(const QString& root) {
  // Keyed by relative path and so sorted by it. Comparing two such maps shows entries added,
  // removed or changed in type, but not changed contents.
  std::map<QString, std::pair<mode_t, dev_t>> entries;
  // QDir::System is needed to list pipes, sockets, devices and dangling links; without it the
  // obstacles would be invisible to the comparison.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat info {};
    // lstat describes a link itself, so a link replaced by a regular file shows up as a change of
    // type.
    if (lstat(QFile::encodeName(path).constData(), &info) == 0)
      entries[QDir(root).relativeFilePath(path)] = {info.st_mode & S_IFMT, info.st_rdev};
  }
  return entries;
}

QByteArray Contents(const QString& path) {
  QFile f(path);
  // The marker keeps an unreadable file from passing for an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot be opened>");
}

bool MakeLink(const QString& target, const QString& link) {
  // The target is stored as given and need not exist; a relative one is resolved from the link's
  // own folder.
  return symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

class NameSave : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkdir("elsewhere"));
  }
  // The hook is global and may hold a lambda that captured this fixture; left set, it would refer
  // to a destroyed object in the next test.
  void TearDown() override { BeforePlayerNameCommit = nullptr; }

  // bulls.cfg, and a folder beside it for what links lead to.
  QString Path() const { return dir_.filePath("bulls.cfg"); }
  QString Elsewhere(const char* name) const { return dir_.filePath(u"elsewhere/"_s + name); }

  QTemporaryDir dir_;
};

// What stands at bulls.cfg, or at the end of the links that start there.
enum class Obstacle { Fifo, Device, Socket, Directory, Loop };

// One row of the refusal table. The name also becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct RefusedCase {
  const char* name;
  Obstacle obstacle;
  int links;          // links in a row from bulls.cfg to the obstacle
  const char* words;  // what the reason says
};

// GoogleTest finds this by argument lookup; without it a failure would print the struct as raw
// bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class NameSaveRefused : public NameSave, public testing::WithParamInterface<RefusedCase> {
 protected:
  // Makes the obstacle at path; an empty string when done, else why not.
  static std::string Make(Obstacle obstacle, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    switch (obstacle) {
      case Obstacle::Fifo:
        if (mkfifo(native.constData(), 0600) != 0) return std::strerror(errno);
        return {};
      case Obstacle::Device:
        // A node of its own, with the numbers of the null device.
        if (mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) return {};
        // The caller turns this text into a skip, as an ordinary user may not create device nodes;
        // for the other obstacles a reason is a failure.
        return std::string("cannot make a device node (") + std::strerror(errno) +
               "); that needs root with CAP_MKNOD";
      case Obstacle::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The >= leaves room for the terminating zero, which the zero-initialised address already
        // supplies.
        if (native.size() >= qsizetype(sizeof address.sun_path))
          return "path too long for a socket";
        std::memcpy(address.sun_path, native.constData(), native.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return std::strerror(errno);
        const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Saved before close, which may overwrite errno.
        const int error = errno;
        close(fd);  // the socket file stays
        return bound ? std::string() : std::strerror(error);
      }
      case Obstacle::Directory:
        return QDir().mkdir(path) ? std::string() : "mkdir failed";
      case Obstacle::Loop:
        // The link points at its own path, so following it never arrives anywhere. It is already
        // the link at bulls.cfg, which is why its row has 0 links.
        return MakeLink(path, path) ? std::string() : std::strerror(errno);
    }
    return "unknown obstacle";
  }
};

// Nothing is written, not even a temporary file, and the reason says what
// stands in the way.
TEST_P(NameSaveRefused, WritesNothing) {
  const RefusedCase& c = GetParam();
  // bulls.cfg -> elsewhere/link1 -> ... -> elsewhere/end, each link relative
  // to its own folder.
  QString end = c.links == 0 ? Path() : Elsewhere("end");
  if (const std::string why = Make(c.obstacle, end); !why.empty()) {
    if (c.obstacle == Obstacle::Device) GTEST_SKIP() << why;
    FAIL() << why;
  }
  // Builds the chain backwards from the obstacle. With 3 links: link2 -> end, link1 -> link2, then
  // bulls.cfg -> elsewhere/link1. With 0 links the loop does nothing, as the obstacle itself
  // stands at bulls.cfg.
  for (int i = c.links - 1; i >= 0; --i) {
    const QString link = i == 0 ? Path() : Elsewhere(qPrintable(u"link"_s + QString::number(i)));
    const QString target =
        i == 0 ? QDir(dir_.path()).relativeFilePath(end) : QFileInfo(end).fileName();
    ASSERT_TRUE(MakeLink(target, link));
    end = link;
  }
  // Taken once the obstacle and links are in place, so any later difference comes from the save.
  const auto before = Entries(dir_.path());

  const std::optional<QString> reason = SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s);
  ASSERT_TRUE(reason.has_value());
  EXPECT_TRUE(reason->contains(QString::fromUtf8(c.words))) << reason->toStdString();
  EXPECT_EQ(Entries(dir_.path()), before);
}

// The expected words differ by route: "это ..." when the obstacle stands at bulls.cfg itself,
// "ведет на ..." when a link leads to it. The lambda puts the row's name in place of a number, as
// in WritesNothing/Fifo.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, NameSaveRefused,
    testing::Values(RefusedCase{"Fifo", Obstacle::Fifo, 0, "это именованный канал"},
                    RefusedCase{"Device", Obstacle::Device, 0, "это символьное устройство"},
                    RefusedCase{"Socket", Obstacle::Socket, 0, "это сокет"},
                    RefusedCase{"Directory", Obstacle::Directory, 0, "это каталог"},
                    RefusedCase{"LinkToFifo", Obstacle::Fifo, 1, "ведет на именованный канал"},
                    RefusedCase{"LinkToDevice", Obstacle::Device, 1, "ведет на символьное"},
                    RefusedCase{"LinkToDirectory", Obstacle::Directory, 1, "ведет на каталог"},
                    RefusedCase{"ThreeLinksToFifo", Obstacle::Fifo, 3, "именованный канал"},
                    RefusedCase{"LinkToItself", Obstacle::Loop, 0, "цепочка"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A link to a regular file, or to where one may be made, is followed: the
// file it leads to gets the record and the link stays a link.
TEST_F(NameSave, LinksToRegularFilesAreFollowed) {
  const struct {
    const char* label;
    const char* existing;  // the file at the end, made first when set
    const char* chain;     // the link inside elsewhere/ between, when set
  } cases[] = {
      {"link to a file", "real", nullptr},
      {"link to a link, relative to its own folder", "real", "link"},
      {"link to a missing file", nullptr, nullptr},
  };
  const QByteArray record = *RecordFromName(u"Новый"_s);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString end = Elsewhere("real");
    // The rows share one folder, so leftovers are cleared first. Removing a link deletes the link,
    // not its target; on the first pass there is nothing to remove and the failures are ignored.
    QFile::remove(Path());
    QFile::remove(end);
    QFile::remove(Elsewhere("link"));
    if (c.existing != nullptr) {
      QFile f(end);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("Old\0");
    }
    if (c.chain != nullptr) {
      // "real" is relative to elsewhere/. A save that resolved it from the folder of bulls.cfg
      // would miss the intended file.
      ASSERT_TRUE(MakeLink("real", Elsewhere(c.chain)));
      ASSERT_TRUE(MakeLink(u"elsewhere/"_s + c.chain, Path()));
    } else {
      ASSERT_TRUE(MakeLink("elsewhere/real", Path()));
    }

    EXPECT_EQ(SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s), std::nullopt);
    EXPECT_EQ(Contents(end), record);
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    QStringList expected{"bulls.cfg", "elsewhere", "elsewhere/real"};
    // Entries come back sorted by path, and "elsewhere/link" belongs between "elsewhere" and
    // "elsewhere/real", hence index 2.
    if (c.chain != nullptr) expected.insert(2, u"elsewhere/"_s + c.chain);
    QStringList names;
    for (const auto& [name, type] : Entries(dir_.path())) names << name;
    EXPECT_EQ(names, expected) << "no temporary file stays";
  }
}

// Something else takes the file's place while the record is being written:
// the rename is called off, and what stands there now stays.
TEST_F(NameSave, FileReplacedDuringTheWriteIsLeftAlone) {
  {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Old\0");
  }
  // A regular file stands here when the save begins and a pipe when the hook returns, so a check
  // made only at the start would not notice the swap.
  BeforePlayerNameCommit = [this] {
    QFile::remove(Path());
    mkfifo(QFile::encodeName(Path()).constData(), 0600);
  };
  const std::optional<QString> reason = SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s);
  ASSERT_TRUE(reason.has_value());
  EXPECT_TRUE(reason->contains(u"именованный канал"_s)) << reason->toStdString();
  const auto entries = Entries(dir_.path());
  // Must hold before at() below, which throws if bulls.cfg is gone.
  ASSERT_EQ(entries.size(), 2u) << "bulls.cfg and elsewhere, no temporary file";
  EXPECT_EQ(entries.at("bulls.cfg").first, mode_t(S_IFIFO));
}

}  // namespace

namespace {

// Where the name is kept: bulls.cfg in the current directory when anything
// stands there, else the settings folder; the save makes that folder.
class NamePlace : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkdir("cwd"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("home"));
    // The old values have to be read before anything is changed, since TearDown restores from
    // them.
    oldCwd_ = QDir::currentPath();
    oldHome_ = qgetenv("HOME");
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty array both for an unset variable and for one set to nothing; this
    // flag tells them apart for TearDown.
    hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir::setCurrent(dir_.filePath("cwd")));
    qputenv("HOME", QFile::encodeName(dir_.filePath("home")));
  }
  void TearDown() override {
    // Leaves the temporary folder before dir_ is destroyed and deletes it.
    QDir::setCurrent(oldCwd_);
    qputenv("HOME", oldHome_);
    if (hadConfig_)
      qputenv("XDG_CONFIG_HOME", oldConfig_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

  QTemporaryDir dir_;
  QString oldCwd_;
  QByteArray oldHome_, oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(NamePlace, CurrentDirectoryFirstThenTheSettingsFolder) {
  const QString xdg = dir_.filePath("xdg");
  const QString home = dir_.filePath("home");
  // Anything at ./bulls.cfg wins, even what cannot be used. An XDG_CONFIG_HOME that is unset,
  // empty or relative gives way to .config under HOME.
  const struct {
    const char* label;
    const char* inCwd;  // what stands at ./bulls.cfg: "", "file", "dir", "dangling"
    const char* config;  // XDG_CONFIG_HOME: nullptr unset, "" empty, else as given
    QString expected;
  } cases[] = {
      {"a file here", "file", "xdg", u"bulls.cfg"_s},
      {"a folder here: refused later, never passed over", "dir", "xdg", u"bulls.cfg"_s},
      {"a dangling link here", "dangling", "xdg", u"bulls.cfg"_s},
      {"nothing here, XDG_CONFIG_HOME set", "", "xdg", xdg + "/zumbarok/bulls.cfg"},
      {"nothing here, XDG_CONFIG_HOME unset", "", nullptr, home + "/.config/zumbarok/bulls.cfg"},
      {"nothing here, XDG_CONFIG_HOME empty", "", "", home + "/.config/zumbarok/bulls.cfg"},
      {"nothing here, XDG_CONFIG_HOME relative", "", "relative",
       home + "/.config/zumbarok/bulls.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The previous row may have left a file, a link or a folder; remove handles the first two and
    // rmdir the last, so one of the calls is expected to fail.
    QFile::remove("bulls.cfg");
    QDir().rmdir("bulls.cfg");
    const std::string_view kind = c.inCwd;
    if (kind == "file") {
      ASSERT_TRUE(QFile("bulls.cfg").open(QIODevice::WriteOnly));
    }
    if (kind == "dir") {
      ASSERT_TRUE(QDir().mkdir("bulls.cfg"));
    }
    if (kind == "dangling") {
      // An existence test that follows links would report nothing here and move on to the settings
      // folder.
      ASSERT_TRUE(MakeLink("nowhere", "bulls.cfg"));
    }
    if (c.config == nullptr)
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", std::string_view(c.config) == "xdg" ? QFile::encodeName(xdg)
                                                                     : QByteArray(c.config));
    // In the current directory the expected path is the bare relative name; elsewhere it is
    // absolute.
    EXPECT_EQ(PlayerNameFilePath().path, QFile::encodeName(c.expected));
  }
}

// The first save makes the settings folder and writes only there; every
// refusal of the save holds at that place too.
TEST_F(NamePlace, SaveMakesTheSettingsFolderAndWritesNothingElsewhere) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("xdg")));
  const QByteArray path = PlayerNameFilePath().path;
  EXPECT_EQ(SavePlayerNameAt(path, u"Новый"_s), std::nullopt);
  EXPECT_EQ(ReadPlayerNameFile(path).name, u"Новый"_s);
  // Hidden and System are included so that a stray dot file or dangling link would also count.
  EXPECT_TRUE(QDir(dir_.filePath("cwd")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  EXPECT_TRUE(QDir(dir_.filePath("home")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  EXPECT_EQ(QDir(dir_.filePath("xdg/zumbarok")).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::NoDotAndDotDot),
            QStringList{u"bulls.cfg"_s});
  // The folders it made are the player's alone, whatever the umask lets
  // others have.
  for (const char* made : {"xdg", "xdg/zumbarok"}) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir_.filePath(made)).constData(), &info), 0) << made;
    // The umask can only take permissions away: folders requested with 0777 under umask 022 would
    // come out as 0755 and fail here.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }

  // mkfifo fails on an existing path, so the saved file has to go first.
  ASSERT_TRUE(QFile::remove(QFile::decodeName(path)));
  ASSERT_EQ(mkfifo(path.constData(), 0600), 0);
  const std::optional<QString> fifo = SavePlayerNameAt(path, u"Новый"_s);
  ASSERT_TRUE(fifo.has_value());
  EXPECT_TRUE(fifo->contains(u"именованный канал"_s)) << fifo->toStdString();

  // The settings folder cannot be made: a file stands in its way.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("blocked")));
  ASSERT_TRUE(QFile(dir_.filePath("blocked")).open(QIODevice::WriteOnly));
  // The path is asked for again because the variable has changed. It now runs through "blocked",
  // an empty regular file where a folder is needed.
  const std::optional<QString> blocked = SavePlayerNameAt(PlayerNameFilePath().path, u"Новый"_s);
  ASSERT_TRUE(blocked.has_value());
  EXPECT_TRUE(blocked->contains(u"не является каталогом"_s)) << blocked->toStdString();
  // The file in the way is still there and still empty: the refused save neither replaced it with
  // a folder nor wrote into it.
  EXPECT_EQ(QFileInfo(dir_.filePath("blocked")).size(), 0);
}

}  // namespace
