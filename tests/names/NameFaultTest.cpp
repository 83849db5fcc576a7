// SPDX-License-Identifier: GPL-3.0-or-later
// The player-name file under failing system calls: a read error is never
// taken for a name, and a save that fails at any step says why, in Russian,
// and leaves the old file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <optional>
#include <string>
#include <tuple>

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
    EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, std::nullopt);
    const TSmallFile file = ReadSmallFile(Path(), kNameRecordSize);
    EXPECT_EQ(file.State, TSmallFile::Status::ReadFailed);
    EXPECT_EQ(file.Error, error);
  }
  ClearFault();
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, u"Старый"_s)
      << "the same file reads well without the fault";
}

// A read or write that a signal interrupts (EINTR) is tried again: it is no
// error, and the name is read and saved as without the signal.
TEST_F(NameFault, CallsInterruptedBySignalsAreTriedAgain) {
  const std::string folder = QFileInfo(dir_.path()).fileName().toStdString();
  InjectFault("read", EINTR, folder);
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, u"Старый"_s);
  InjectFault("tmpfile", EOPNOTSUPP, folder);  // the named temporary too
  InjectFault("write", EINTR, folder);
  EXPECT_EQ(SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s), std::nullopt);
  InjectFault("read", EINTR, folder);
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, u"Новый"_s);
}

// On a file system mounted read-only the reason says so; the file is not
// called protected from writing, which the player could change.
TEST_F(NameFault, ReadOnlyFileSystemIsToldAsSuch) {
  InjectFault("access", EROFS, "bulls.cfg");
  const std::optional<QString> reason = SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s);
  ClearFault();
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(*reason, SystemErrorText(EROFS));
  EXPECT_TRUE(reason->contains(u"только для чтения"_s)) << reason->toStdString();
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, u"Старый"_s);
}

struct SaveFault {
  const char* call;
  int error;
  const char* words;  // what the reason must say
};

// Each step of the save fails in turn, on a file system that makes files
// without a name (O_TMPFILE) and on one that cannot, where the record goes
// to a named temporary file.
class NameSaveFault : public NameFault,
                      public testing::WithParamInterface<std::tuple<SaveFault, bool>> {};

TEST_P(NameSaveFault, OldFileStaysAndTheReasonIsRussian) {
  const auto& [c, withoutTmpfile] = GetParam();
  const QStringList before = Entries();
  // The folder's own name: the temporary file, named or not, counts too.
  const std::string folder = QFileInfo(dir_.path()).fileName().toStdString();
  if (withoutTmpfile) InjectFault("tmpfile", EOPNOTSUPP, folder);
  InjectFault(c.call, c.error, folder);
  const std::optional<QString> reason = SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s);
  ClearFault();
  ASSERT_TRUE(reason.has_value()) << "a failed " << c.call << " reported as success";
  EXPECT_TRUE(reason->contains(QString::fromUtf8(c.words))) << reason->toStdString();
  for (const QChar ch : *reason)
    EXPECT_FALSE(ch.isLetter() && ch.script() == QChar::Script_Latin) << reason->toStdString();
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, u"Старый"_s);
  EXPECT_EQ(Entries(), before) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NameSaveFault,
    testing::Combine(testing::Values(SaveFault{"write", ENOSPC, "на диске нет места"},
                                     SaveFault{"write", EDQUOT, "квота"},
                                     SaveFault{"fdatasync", EIO, "ошибка ввода-вывода"},
                                     SaveFault{"close", EIO, "ошибка ввода-вывода"},
                                     SaveFault{"rename", EACCES, "нет прав доступа"},
                                     SaveFault{"rename", EROFS, "только для чтения"}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<SaveFault, bool>>& info) {
      const SaveFault& c = std::get<0>(info.param);
      return std::string(c.call) + "_" + std::to_string(c.error) +
             (std::get<1>(info.param) ? "_named" : "");
    });

// Without files that have no name, the named temporary file does the same
// work and is gone afterwards.
TEST_F(NameFault, NamedTemporaryWhereTheFileSystemHasNoUnnamedFiles) {
  InjectFault("tmpfile", EOPNOTSUPP, QFileInfo(dir_.path()).fileName().toStdString());
  EXPECT_EQ(SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s), std::nullopt);
  ClearFault();
  EXPECT_EQ(ReadPlayerNameFile(QFile::encodeName(Path())).name, u"Новый"_s);
  EXPECT_EQ(Entries(), QStringList{u"bulls.cfg"_s});
}

// The folder is synced after the rename, and after a folder is made: a
// failed sync is reported (after the rename, the new record already stands,
// but the disk may not have it yet).
TEST_F(NameFault, FolderSyncIsCheckedAfterTheRenameAndAfterMakingAFolder) {
  const std::string folder = QFileInfo(dir_.path()).fileName().toStdString();
  InjectFault("fsync", EIO, folder);
  const std::optional<QString> afterRename =
      SavePlayerNameAt(QFile::encodeName(Path()), u"Новый"_s);
  ASSERT_TRUE(afterRename.has_value()) << "the folder's sync is not checked after the rename";
  EXPECT_TRUE(afterRename->contains(u"при сбросе папки на диск"_s)) << afterRename->toStdString();

  const QByteArray inNewFolder = QFile::encodeName(dir_.filePath("new/zumbarok/bulls.cfg"));
  const std::optional<QString> afterMkdir = SavePlayerNameAt(inNewFolder, u"Новый"_s);
  ClearFault();
  ASSERT_TRUE(afterMkdir.has_value()) << "the new folder's entry is not synced";
  EXPECT_TRUE(afterMkdir->contains(u"ошибка ввода-вывода"_s)) << afterMkdir->toStdString();
  EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(inNewFolder)));
}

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
