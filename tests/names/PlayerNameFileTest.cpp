#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cp1251.h"
#include "PlayerNameFile.h"

namespace {

using namespace Qt::StringLiterals;
using namespace std::string_view_literals;

constexpr QChar kReplacement = QChar(0xFFFD);

QByteArray Bytes(std::string_view s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

bool HasControlCharacter(const QString& s) {
  for (const QChar c : s) {
    if (c.category() == QChar::Other_Control) return true;
  }
  return false;
}

class NameFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path() const { return dir_.filePath("bulls.cfg"); }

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
    EXPECT_EQ(record->first(name.size()), EncodeCp1251(name));
    EXPECT_EQ(record->sliced(name.size()), QByteArray(kNameRecordSize - name.size(), '\0'))
        << "terminator and filler";
    EXPECT_EQ(NameFromRecord(*record), name);

    Write(*record);
    EXPECT_EQ(ReadPlayerName(Path()), name);
  }
}

TEST_F(NameFile, RecordOfTheDefaultName) {
  EXPECT_EQ(RecordFromName(u"Игрок"_s), Bytes("\xC8\xE3\xF0\xEE\xEA\0"
                                              "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv));
}

TEST_F(NameFile, RecordRefusesNamesItCannotHold) {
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
  for (int b = 1; b < 256; ++b) {
    const QByteArray record = QByteArray("x") + char(b) + "y";
    const QString name = NameFromRecord(record);
    ASSERT_EQ(name.size(), 3) << "byte " << b;
    EXPECT_FALSE(HasControlCharacter(name)) << "byte " << b;
  }
}

TEST_F(NameFile, ReadsTheRecordAtTheStartOfTheFile) {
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
    EXPECT_EQ(ReadPlayerName(Path()), c.name);
  }
}

TEST_F(NameFile, NothingToReadGivesNoName) {
  EXPECT_EQ(ReadPlayerName(Path()), std::nullopt) << "missing file";
  EXPECT_EQ(ReadPlayerName(dir_.filePath("missing/bulls.cfg")), std::nullopt)
      << "missing directory";
  EXPECT_EQ(ReadPlayerName(QString()), std::nullopt) << "empty path";

  ASSERT_TRUE(QDir(dir_.path()).mkdir("bulls.cfg"));
  EXPECT_EQ(ReadPlayerName(Path()), std::nullopt) << "directory";
}

// A FIFO would block a plain open until some writer came along.  Should the
// reader hang, a writer is opened to release it, so the test fails instead
// of hanging.
TEST_F(NameFile, FifoIsRefusedWithoutWaiting) {
  const QByteArray native = QFile::encodeName(Path());
  ASSERT_EQ(mkfifo(native.constData(), 0600), 0);
  auto reading = std::async(std::launch::async, ReadPlayerName, Path());
  if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "ReadPlayerName waits for a writer of the FIFO";
    const int writer = open(native.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  EXPECT_EQ(reading.get(), std::nullopt);
}

TEST_F(NameFile, UnreadableFileGivesNoName) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000";
  Write(Bytes("Ann\0"sv));
  ASSERT_EQ(chmod(QFile::encodeName(Path()).constData(), 0), 0);
  EXPECT_EQ(ReadPlayerName(Path()), std::nullopt);
}

}  // namespace
