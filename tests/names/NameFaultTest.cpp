// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file under failing system calls: a read error is never
// taken for a name, and a save that fails at any step says why, in Russian,
// and leaves the old file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <optional>
#include <string>

#include "FaultShim.h"
#include "PlayerNameFile.h"
#include "SmallFile.h"

namespace {

using namespace Qt::StringLiterals;

class NameFault : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(*RecordFromName(u"Старый"_s)), kNameRecordSize);
  }
  void TearDown() override { ClearFault(); }

  QString Path() const { return dir_.filePath("bulls.cfg"); }
  QStringList Entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir dir_;
};

TEST_F(NameFault, ReadErrorIsNoName) {
  for (const int error : {EIO, EISDIR, ENOMEM}) {
    SCOPED_TRACE(error);
    InjectFault("read", error, "bulls.cfg");
    EXPECT_EQ(ReadPlayerName(Path()), std::nullopt);
    const TSmallFile file = ReadSmallFile(Path(), kNameRecordSize);
    EXPECT_EQ(file.State, TSmallFile::Status::ReadFailed);
    EXPECT_EQ(file.Error, error);
  }
  ClearFault();
  EXPECT_EQ(ReadPlayerName(Path()), u"Старый"_s) << "the same file reads well without the fault";
}

struct SaveFault {
  const char* call;
  int error;
  const char* words;  // what the reason must say
};

class NameSaveFault : public NameFault, public testing::WithParamInterface<SaveFault> {};

TEST_P(NameSaveFault, OldFileStaysAndTheReasonIsRussian) {
  const SaveFault& c = GetParam();
  const QStringList before = Entries();
  InjectFault(c.call, c.error, "bulls.cfg");
  const std::optional<QString> reason = SavePlayerName(Path(), u"Новый"_s);
  ClearFault();
  ASSERT_TRUE(reason.has_value()) << "a failed " << c.call << " reported as success";
  EXPECT_TRUE(reason->contains(QString::fromUtf8(c.words))) << reason->toStdString();
  for (const QChar ch : *reason)
    EXPECT_FALSE(ch.isLetter() && ch.script() == QChar::Script_Latin) << reason->toStdString();
  EXPECT_EQ(ReadPlayerName(Path()), u"Старый"_s);
  EXPECT_EQ(Entries(), before) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NameSaveFault,
    testing::Values(SaveFault{"write", ENOSPC, "на диске нет места"},
                    SaveFault{"write", EDQUOT, "квота"},
                    SaveFault{"fdatasync", EIO, "ошибка ввода-вывода"},
                    SaveFault{"close", EIO, "ошибка ввода-вывода"},
                    SaveFault{"rename", EACCES, "нет прав доступа"},
                    SaveFault{"rename", EROFS, "только для чтения"}),
    [](const testing::TestParamInfo<SaveFault>& info) {
      return std::string(info.param.call) + "_" + std::to_string(info.param.error);
    });

// A reason the game has no words of its own for is the system's, in plain
// ASCII whatever the locale (no mojibake under an 8-bit locale, no other
// language), with the error's number.
TEST(SystemErrorText, UnknownErrorsAreDecodedTheSameInEveryLocale) {
  const QString inC = SystemErrorText(ENOLINK);
  for (const char* locale : {"ru_RU.CP1251", "ru_RU.KOI8-R", "tr_TR.UTF-8", "C.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    EXPECT_EQ(SystemErrorText(ENOLINK), inC) << locale;
  }
  std::setlocale(LC_ALL, "C");
  EXPECT_TRUE(inC.contains(QString::number(ENOLINK))) << inC.toStdString();
  EXPECT_TRUE(inC.contains(u"Link has been severed"_s)) << inC.toStdString();
}

}  // namespace
