// SPDX-License-Identifier: GPL-3.0-or-later
// What others can do to the player-name file, and what happens to it on a
// disk that stops answering: another user's links, a file protected from
// writing, no home folder, folder names that are not UTF-8, saves that were
// killed, errors in looking for the file, and operations that hang.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlayerNameFile.h"
#include "SmallFile.h"

#ifdef ZUMBAROK_FAULTFS
#include "FaultFs.h"
#endif

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A user that is not the one running the tests, for files of "another user".
constexpr uid_t kOther = 54321;

QByteArray Native(const QString& path) {
  return QFile::encodeName(path);
}

QByteArray Contents(const QByteArray& path) {
  QFile f(QFile::decodeName(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot be opened>");
}

bool Write(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0644) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  ::close(fd);
  return ok && ::chmod(path.constData(), mode) == 0;
}

mode_t Mode(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The names in a folder, as bytes: QDir would decode them.
std::set<QByteArray> Entries(const QByteArray& folder) {
  std::set<QByteArray> names;
  if (DIR* dir = ::opendir(folder.constData())) {
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

// Sets the variables and the current directory of one case, and puts them
// back afterwards.
class Surroundings {
 public:
  Surroundings() : cwd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "ZUMBAROK_FILE_DEADLINE_MS"})
      saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
  }
  ~Surroundings() {
    for (const auto& v : saved_) {
      if (v.set)
        qputenv(v.name, v.value);
      else
        qunsetenv(v.name);
    }
    if (cwd_ >= 0) {
      [[maybe_unused]] const int r = ::fchdir(cwd_);
      ::close(cwd_);
    }
  }
  Surroundings(const Surroundings&) = delete;
  Surroundings& operator=(const Surroundings&) = delete;

 private:
  struct Variable {
    const char* name;
    bool set;
    QByteArray value;
  };
  int cwd_;
  std::vector<Variable> saved_;
};

// Removes a folder and everything in it by the names' bytes: QDir decodes
// the names, and one that is not UTF-8 does not encode back to itself, so
// QTemporaryDir would leave it (and its folder) behind.  Folders a test made
// read-only are opened up first.
void RemoveTree(const QByteArray& root) {
  nftw(
      root.constData(),
      [](const char* path, const struct stat* info, int type, FTW*) {
        if (type == FTW_D || type == FTW_DNR) ::chmod(path, (info->st_mode & 07777) | S_IRWXU);
        return 0;
      },
      16, FTW_PHYS);
  nftw(
      root.constData(),
      [](const char* path, const struct stat*, int, FTW*) {
        ::remove(path);
        return 0;
      },
      16, FTW_PHYS | FTW_DEPTH);
}

class NameSafety : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override { RemoveTree(Native(dir_.path())); }
  QByteArray In(const char* relative) const { return Native(dir_.filePath(relative)); }

  QTemporaryDir dir_;
};

// ---------------------------------------------------------------------------
// Links: followed only where the system's protected_symlinks rule would
// follow them, by the reader and the writer alike.

struct LinkCase {
  const char* label;
  mode_t folderMode;
  uid_t folderOwner;  // 0: the player (the tests run as root)
  uid_t linkOwner;
  bool followed;
};

TEST_F(NameSafety, LinksInASharedFolderAreFollowedOnlyAsTheSystemRuleSays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  const uid_t me = ::geteuid();
  const LinkCase cases[] = {
      {"another user's link in a sticky folder open to all", 01777, me, kOther, false},
      {"the player's own link there", 01777, me, me, true},
      {"the folder owner's link there", 01777, kOther, kOther, true},
      {"another user's link in a folder open to all, not sticky", 0777, me, kOther, true},
      {"another user's link in a sticky folder open only to its owner", 01755, me, kOther, true},
  };
  const QByteArray profile = In("home/.profile");
  const QByteArray original = "export PATH=/usr/bin\n";
  const QByteArray record = *RecordFromName(u"Новый"_s);
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.label);
    QDir(dir_.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("home")));
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("shared")));
    ASSERT_TRUE(Write(profile, original, 0640));
    ASSERT_EQ(::chmod(In("shared").constData(), c.folderMode), 0);
    ASSERT_EQ(::lchown(In("shared").constData(), c.folderOwner, 0), 0);
    const QByteArray link = In("shared/bulls.cfg");
    ASSERT_EQ(::symlink(profile.constData(), link.constData()), 0);
    ASSERT_EQ(::lchown(link.constData(), c.linkOwner, 0), 0);

    const TNameRead read = ReadPlayerNameFile(link);
    const std::optional<QString> saved = SavePlayerNameAt(link, u"Новый"_s);
    if (c.followed) {
      EXPECT_EQ(saved, std::nullopt);
      EXPECT_EQ(Contents(profile), record);
      EXPECT_EQ(read.problem, std::nullopt);
    } else {
      ASSERT_TRUE(saved.has_value()) << "another user's link was followed by the save";
      EXPECT_TRUE(saved->contains(u"символическая ссылка другого пользователя"_s))
          << saved->toStdString();
      EXPECT_EQ(Contents(profile), original);
      EXPECT_EQ(Mode(profile), mode_t(0640));
      EXPECT_EQ(Entries(In("shared")), std::set<QByteArray>{"bulls.cfg"});
      EXPECT_EQ(read.name, std::nullopt) << "another user's link was followed by the reader";
      ASSERT_TRUE(read.problem.has_value());
      EXPECT_EQ(*read.problem, *saved) << "the reader and the writer refuse alike";
    }
  }
}

// The rule holds for a link that stands for a folder on the way, too.
TEST_F(NameSafety, AnotherUsersLinkOnTheWayIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("home/zumbarok")));
  ASSERT_TRUE(QDir().mkpath(dir_.filePath("shared")));
  ASSERT_EQ(::chmod(In("shared").constData(), 01777), 0);
  ASSERT_TRUE(Write(In("home/zumbarok/bulls.cfg"), "Old"));
  ASSERT_EQ(::symlink(In("home").constData(), In("shared/config").constData()), 0);
  ASSERT_EQ(::lchown(In("shared/config").constData(), kOther, 0), 0);

  const QByteArray path = In("shared/config/zumbarok/bulls.cfg");
  const std::optional<QString> saved = SavePlayerNameAt(path, u"Новый"_s);
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->contains(u"другого пользователя"_s)) << saved->toStdString();
  EXPECT_EQ(Contents(In("home/zumbarok/bulls.cfg")), "Old");
  EXPECT_EQ(ReadPlayerNameFile(path).name, std::nullopt);
}

// ---------------------------------------------------------------------------
// A file protected from writing is kept, even where the system would let
// the player replace it (root, or a folder the player may write).

TEST_F(NameSafety, FileProtectedFromWritingIsKept) {
  const struct {
    mode_t mode;
    bool saved;
  } cases[] = {{0444, false}, {0400, false}, {0644, true}, {0600, true}};
  const QByteArray path = In("bulls.cfg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(Write(path, "Old", c.mode));
    const std::optional<QString> reason = SavePlayerNameAt(path, u"Новый"_s);
    if (c.saved) {
      EXPECT_EQ(reason, std::nullopt);
      EXPECT_EQ(ReadPlayerNameFile(path).name, u"Новый"_s);
    } else {
      ASSERT_TRUE(reason.has_value()) << "a file protected from writing was replaced";
      EXPECT_TRUE(reason->contains(u"защищен от записи"_s)) << reason->toStdString();
      EXPECT_EQ(Contents(path), "Old");
    }
    EXPECT_EQ(Mode(path), c.mode);
    EXPECT_EQ(Entries(In("")), std::set<QByteArray>{"bulls.cfg"});
    ::unlink(path.constData());
  }
}

// A new file gets the modes of any new file (0666 less the umask); an old one
// keeps its own (above).
TEST_F(NameSafety, NewFileGetsTheModesTheUmaskLeaves) {
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  const QByteArray path = In("bulls.cfg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    const mode_t before = ::umask(c.umask);
    const std::optional<QString> reason = SavePlayerNameAt(path, u"Новый"_s);
    ::umask(before);
    EXPECT_EQ(reason, std::nullopt);
    EXPECT_EQ(Mode(path), c.mode);
    ::unlink(path.constData());
  }
}

// ---------------------------------------------------------------------------
// The settings folder without HOME, and folder names that are not UTF-8.

TEST_F(NameSafety, WithoutHomeTheUserDatabaseGivesIt) {
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  const QByteArray expected = QByteArray(user->pw_dir) + "/.config/zumbarok/bulls.cfg";
  Surroundings keep;
  ASSERT_EQ(::chdir(dir_.path().toLocal8Bit().constData()), 0);
  qunsetenv("XDG_CONFIG_HOME");
  const struct {
    const char* label;
    const char* home;  // nullptr: unset
  } cases[] = {{"unset", nullptr}, {"empty", ""}, {"relative", "home"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.home == nullptr)
      qunsetenv("HOME");
    else
      qputenv("HOME", c.home);
    const TNameFilePlace place = PlayerNameFilePath();
    EXPECT_EQ(place.path, expected);
    EXPECT_FALSE(place.path.startsWith("/.config")) << place.path.constData();
    EXPECT_EQ(place.problem, std::nullopt);
  }
}

// A user the system does not know, without HOME: there is no settings
// folder, and nothing is written at the root of the file system.
TEST_F(NameSafety, WithoutAnyHomeThereIsNoPlaceAndTheSaveSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to become a user the system does not know";
  ASSERT_EQ(::getpwuid(kOther), nullptr) << "the test's stranger has an account here";
  ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0777), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 1: could not become the stranger; 2: a place was found; 3: the save
    // did not say why; 0: as it should be.
    if (::chdir(dir_.path().toLocal8Bit().constData()) != 0 || ::setgid(kOther) != 0 ||
        ::setuid(kOther) != 0)
      ::_exit(1);
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    const TNameFilePlace place = PlayerNameFilePath();
    if (!place.path.isEmpty() || !place.problem) ::_exit(2);
    const TNameStore store = SavePlayerNameWithinDeadline(u"Новый"_s);
    if (store.state != TNameStore::State::Failed || !store.reason.contains(u"домашняя папка"_s))
      ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(QFileInfo::exists(u"/.config/zumbarok/bulls.cfg"_s));
}

TEST_F(NameSafety, FolderNamesThatAreNotUtf8AreKeptAsTheyAre) {
  const struct {
    const char* label;
    QByteArray folder;
    bool asHome;  // else as the current directory, with a bulls.cfg in it
  } cases[] = {
      {"KOI8-R home", "\xE9\xC7\xD2\xCF\xCB", true},
      {"Windows-1251 home", "\xC8\xE3\xF0\xEE\xEA", true},
      {"KOI8-R current directory", "\xE9\xC7\xD2\xCF\xCB", false},
      {"Windows-1251 current directory", "\xC8\xE3\xF0\xEE\xEA", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Surroundings keep;
    const QByteArray root = In(c.label);
    ASSERT_EQ(::mkdir(root.constData(), 0755), 0);
    const QByteArray folder = root + '/' + c.folder;
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    qunsetenv("XDG_CONFIG_HOME");
    QByteArray file;
    if (c.asHome) {
      qputenv("HOME", folder);
      const QByteArray cwd = root + "/elsewhere";
      ASSERT_EQ(::mkdir(cwd.constData(), 0755), 0);
      ASSERT_EQ(::chdir(cwd.constData()), 0);
      file = folder + "/.config/zumbarok/bulls.cfg";
    } else {
      ASSERT_EQ(::chdir(folder.constData()), 0);
      file = folder + "/bulls.cfg";
      ASSERT_TRUE(Write(file, *RecordFromName(u"Старый"_s)));
    }

    EXPECT_EQ(SavePlayerNameWithinDeadline(u"Новый"_s).state, TNameStore::State::Saved);
    EXPECT_EQ(ReadPlayerNameFile(file).name, u"Новый"_s);
    const TNameLoad load = LoadPlayerNameWithinDeadline();
    EXPECT_EQ(load.state, TNameLoad::State::Read);
    EXPECT_EQ(load.name, u"Новый"_s);
    std::set<QByteArray> expected{c.folder};
    if (c.asHome) expected.insert("elsewhere");
    EXPECT_EQ(Entries(root), expected) << "a folder with a mangled name was made beside it";
  }
}

// The file in the current folder is written only while it is there: taken
// away between the look and the save (another user's link in a shared
// folder, removed again), the name goes to the settings folder, and no new
// file is made in the current folder, which may be anybody's.
TEST_F(NameSafety, AFileHereThatGoesAwayIsNotMadeAgainThere) {
  Surroundings keep;
  ASSERT_EQ(::mkdir(In("here").constData(), 0777), 0);
  ASSERT_EQ(::chdir(In("here").constData()), 0);
  qputenv("XDG_CONFIG_HOME", In("xdg"));
  ASSERT_TRUE(Write(In("here/bulls.cfg"), *RecordFromName(u"Старый"_s)));
  AfterPlayerNamePlaceChosen = [this] { ::unlink(In("here/bulls.cfg").constData()); };
  const TNameStore store = SavePlayerNameWithinDeadline(u"Новый"_s);
  AfterPlayerNamePlaceChosen = nullptr;
  EXPECT_EQ(store.state, TNameStore::State::Saved) << store.reason.toStdString();
  EXPECT_EQ(store.path, In("xdg/zumbarok/bulls.cfg"));
  EXPECT_EQ(Entries(In("here")), std::set<QByteArray>{}) << "a file was made in the current folder";
  EXPECT_EQ(ReadPlayerNameFile(In("xdg/zumbarok/bulls.cfg")).name, u"Новый"_s);
}

// ---------------------------------------------------------------------------
// Saves that were killed.

// Killed by the system in the middle of writing the record (over its file
// size limit): the record had no name yet, so nothing is left behind.
TEST_F(NameSafety, SaveKilledWhileWritingLeavesNoFile) {
  const QByteArray path = In("bulls.cfg");
  ASSERT_TRUE(Write(path, *RecordFromName(u"Старый"_s)));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    SavePlayerNameAt(path, u"Новый"_s);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed at its write";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(Entries(In("")), std::set<QByteArray>{"bulls.cfg"});
  EXPECT_EQ(ReadPlayerNameFile(path).name, u"Старый"_s);
}

// What killed saves left under the game's own temporary names is removed
// by the next save, but only what is surely theirs: the player's own files
// beside it stay, whatever their names look like.
TEST_F(NameSafety, NextSaveRemovesWhatKilledSavesLeft) {
  const QByteArray folder = In("");
  ASSERT_TRUE(Write(In("bulls.cfg"), "Old"));
  const auto Plant = [&](const char* name, bool old, const QByteArray& bytes = "Half") {
    const QByteArray path = folder + '/' + name;
    EXPECT_TRUE(Write(path, bytes));
    if (old) {
      const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
      EXPECT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    return path;
  };
  Plant(".bulls.cfg.zumbarok-0123456789abcdef.tmp", true);  // a killed save's
  Plant(".bulls.cfg.zumbarok-89ef456701234567.tmp", true, QByteArray(kNameRecordSize, 'x'));
  // Kept: a save may be at work on one just made, or on one it holds.
  Plant(".bulls.cfg.zumbarok-0000000000000001.tmp", false);
  const QByteArray held = Plant(".bulls.cfg.zumbarok-00000000badf00d0.tmp", true);
  std::set<QByteArray> kept{"bulls.cfg", ".bulls.cfg.zumbarok-0000000000000001.tmp",
                            ".bulls.cfg.zumbarok-00000000badf00d0.tmp"};
  // Kept: the player's own, in names a save never gives.
  for (const char* name :
       {".bulls.cfg.20240101", ".bulls.cfg.0123abcd", ".bulls.cfg.backup",
        "bulls.cfg.zumbarok-0123456789abcdef.tmp", ".bulls.cfg.zumbarok-0123456789abcdef",
        ".bulls.cfg.zumbarok-backup.tmp", ".bulls.cfg.zumbarok-0123456789ABCDEF.tmp",
        ".bulls.cfg.zumbarok-0123456789abcdef0.tmp"}) {
    Plant(name, true);
    kept.insert(name);
  }
  // Kept: the game's name, but more than a save ever writes.
  Plant(".bulls.cfg.zumbarok-aaaaaaaaaaaaaaaa.tmp", true, QByteArray(kNameRecordSize + 1, 'x'));
  kept.insert(".bulls.cfg.zumbarok-aaaaaaaaaaaaaaaa.tmp");
  if (::geteuid() == 0) {
    const QByteArray theirs = Plant(".bulls.cfg.zumbarok-aaaabbbbccccdddd.tmp", true);
    ASSERT_EQ(::lchown(theirs.constData(), kOther, 0), 0);  // another user's
    kept.insert(".bulls.cfg.zumbarok-aaaabbbbccccdddd.tmp");
  }
  ASSERT_EQ(
      ::symlink("bulls.cfg", (folder + "/.bulls.cfg.zumbarok-ccccddddeeeeffff.tmp").constData()),
      0);
  kept.insert(".bulls.cfg.zumbarok-ccccddddeeeeffff.tmp");  // a link, whoever made it
  const int holder = ::open(held.constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  EXPECT_EQ(SavePlayerNameAt(In("bulls.cfg"), u"Новый"_s), std::nullopt);
  ::close(holder);
  EXPECT_EQ(Entries(folder), kept);
  EXPECT_EQ(Contents(folder + "/.bulls.cfg.20240101"), "Half");
  EXPECT_EQ(ReadPlayerNameFile(In("bulls.cfg")).name, u"Новый"_s);
}

// ---------------------------------------------------------------------------
// No thread to be had.

// The threads of this process.
int Threads() {
  return int(Entries("/proc/self/task").size());
}

// Where the process may start no more threads (a limit on processes), the
// operations on the name file run on the calling thread: the name is read
// and saved, and every save after it too.  A thread that could not start is
// never taken for a disk that does not answer, which would leave the file
// busy for the rest of the session.
TEST_F(NameSafety, WithoutThreadsTheNameIsStillReadAndSaved) {
  enum Outcome { kAllWell, kThreadsStarted, kFirstSave, kSecondSave, kLoad, kSetUp };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const QByteArray folder = In("");
    if (::chdir(folder.constData()) != 0) ::_exit(kSetUp);
    qputenv("XDG_CONFIG_HOME", folder + "/xdg");
    // Root is not held by the limit: the child becomes another user.
    if (::geteuid() == 0 &&
        (::chown(".", kOther, kOther) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0))
      ::_exit(kSetUp);
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(kSetUp);
    try {
      std::thread([] {}).join();
      ::_exit(kThreadsStarted);
    } catch (const std::system_error&) {
    }
    if (SavePlayerNameWithinDeadline(u"Первый"_s).state != TNameStore::State::Saved)
      ::_exit(kFirstSave);
    if (SavePlayerNameWithinDeadline(u"Второй"_s).state != TNameStore::State::Saved)
      ::_exit(kSecondSave);
    const TNameLoad load = LoadPlayerNameWithinDeadline();
    if (load.state != TNameLoad::State::Read || load.name != u"Второй"_s) ::_exit(kLoad);
    ::_exit(kAllWell);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
  const char* const outcomes[] = {"",
                                  "a thread started despite the limit",
                                  "the first save failed",
                                  "the second save failed",
                                  "the name was not read back",
                                  "the child could not be set up"};
  const int outcome = WEXITSTATUS(status);
  ASSERT_LT(outcome, int(std::size(outcomes)));
  EXPECT_EQ(outcome, kAllWell) << outcomes[outcome];
  EXPECT_EQ(ReadPlayerNameFile(In("xdg/zumbarok/bulls.cfg")).name, u"Второй"_s);
}

// ---------------------------------------------------------------------------
// On a file system that fails or stops answering (zumbarok-faultfs).

#ifdef ZUMBAROK_FAULTFS

constexpr std::chrono::milliseconds kTestDeadline{50};

class NameOnFaultFs : public NameSafety {
 protected:
  void SetUp() override {
    NameSafety::SetUp();
    fs_ = std::make_unique<FaultFs>(dir_.path().toStdString());
    if (!fs_->ok()) GTEST_SKIP() << fs_->why();
    ASSERT_TRUE(Write(Backing("bulls.cfg"), *RecordFromName(u"Старый"_s)));
    ASSERT_EQ(::chdir(fs_->Mount().c_str()), 0);
    qputenv("XDG_CONFIG_HOME", In("xdg"));
  }
  // While the disk hangs, it is given up after tens of milliseconds; once it
  // answers again, the game's own deadline holds, so that an answer that
  // comes late on a busy machine is not taken for a hang.
  static void GiveUpHangsSoon(bool soon) {
    if (soon)
      qputenv("ZUMBAROK_FILE_DEADLINE_MS", QByteArray::number(kTestDeadline.count()));
    else
      qunsetenv("ZUMBAROK_FILE_DEADLINE_MS");
  }
  void TearDown() override {
    if (fs_ && fs_->ok()) {
      fs_->SetRules("");
      // An operation left behind by a deadline ends before the next test.
      const auto until = Clock::now() + 10s;
      while (PlayerNameFileBusy() && Clock::now() < until) std::this_thread::sleep_for(10ms);
    }
  }
  QByteArray Backing(const char* name) const {
    return QByteArray(fs_->Backing().c_str()) + '/' + name;
  }

  Surroundings keep_;
  std::unique_ptr<FaultFs> fs_;
};

// Only "nothing there" sends the name to the settings folder; any other
// error in looking at bulls.cfg here is told, and nothing is written
// anywhere.
TEST_F(NameOnFaultFs, OnlyAMissingFileSendsTheNameElsewhere) {
  for (const int error : {EIO, EACCES, ESTALE}) {
    SCOPED_TRACE(error);
    fs_->SetRules("getattr /bulls.cfg error " + std::to_string(error) + "\n");
    const TNameFilePlace place = PlayerNameFilePath();
    EXPECT_EQ(place.path, QByteArray());
    ASSERT_TRUE(place.problem.has_value()) << "the error was taken for a missing file";
    EXPECT_TRUE(place.problem->contains(SystemErrorText(error))) << place.problem->toStdString();
    const TNameLoad load = LoadPlayerNameWithinDeadline();
    EXPECT_EQ(load.state, TNameLoad::State::Failed);
    EXPECT_EQ(load.problem, *place.problem);
    const TNameStore store = SavePlayerNameWithinDeadline(u"Новый"_s);
    EXPECT_EQ(store.state, TNameStore::State::Failed);
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("xdg"))) << "the name went to the settings folder";
  }
  fs_->SetRules("getattr /bulls.cfg error ENOENT\n");
  EXPECT_EQ(PlayerNameFilePath().path, In("xdg/zumbarok/bulls.cfg"));
}

// A read that hangs at start, then saves and reads while it still hangs:
// each waits the deadline at most, none after the first is even started
// (so no more than one thread is ever stuck), and once the disk answers
// again the name file works as before.
TEST_F(NameOnFaultFs, HangingReadHoldsNoOneUpAndBlocksTheNextOperation) {
  const int threadsBefore = Threads();
  GiveUpHangsSoon(true);
  fs_->SetRules("open /bulls.cfg hang\n");
  auto start = Clock::now();
  const TNameLoad load = LoadPlayerNameWithinDeadline();
  const auto loadTook = Clock::now() - start;
  EXPECT_EQ(load.state, TNameLoad::State::NotAnswering);
  EXPECT_GE(loadTook, kTestDeadline);
  EXPECT_LT(loadTook, 1000ms) << "the deadline set for tests was not used";
  EXPECT_TRUE(PlayerNameFileBusy());

  for (int i = 0; i < 5; ++i) {
    start = Clock::now();
    const TNameStore store = SavePlayerNameWithinDeadline(u"Новый"_s);
    EXPECT_LT(Clock::now() - start, 200ms);
    EXPECT_EQ(store.state, TNameStore::State::StillBusy);
    EXPECT_TRUE(store.reason.contains(u"диск не отвечает"_s)) << store.reason.toStdString();
    EXPECT_EQ(LoadPlayerNameWithinDeadline().state, TNameLoad::State::NotAnswering);
  }
  EXPECT_EQ(fs_->Count("getattr"), 0) << "a second operation reached the disk:\n" << fs_->Log();
  EXPECT_LE(Threads(), threadsBefore + 1) << "each wait left a thread of its own";

  fs_->SetRules("");
  ASSERT_TRUE(fs_->WaitFor("open /bulls.cfg released"));
  const auto until = Clock::now() + 5s;
  while (PlayerNameFileBusy() && Clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(PlayerNameFileBusy());
  GiveUpHangsSoon(false);
  EXPECT_EQ(SavePlayerNameWithinDeadline(u"Новый"_s).state, TNameStore::State::Saved);
  EXPECT_EQ(ReadPlayerNameFile(Backing("bulls.cfg")).name, u"Новый"_s);
}

// A save whose flush to the disk hangs is left to finish when it can; a
// disk that is only slow is waited for.
TEST_F(NameOnFaultFs, HangingSaveFinishesLateAndASlowOneInTime) {
  GiveUpHangsSoon(true);
  fs_->SetRules("fsync * hang\n");
  const auto start = Clock::now();
  const TNameStore store = SavePlayerNameWithinDeadline(u"Новый"_s);
  EXPECT_LT(Clock::now() - start, 1000ms);
  EXPECT_EQ(store.state, TNameStore::State::NotAnswering);
  EXPECT_EQ(ReadPlayerNameFile(Backing("bulls.cfg")).name, u"Старый"_s);
  // The game's end waits for it a while, and then no longer.
  EXPECT_FALSE(WaitForPlayerNameFile(kTestDeadline));
  fs_->SetRules("");
  EXPECT_TRUE(WaitForPlayerNameFile(5s));
  EXPECT_EQ(ReadPlayerNameFile(Backing("bulls.cfg")).name, u"Новый"_s);
  EXPECT_EQ(Entries(QByteArray(fs_->Backing().c_str())), std::set<QByteArray>{"bulls.cfg"});

  // A slow disk under the game's own deadline.
  GiveUpHangsSoon(false);
  fs_->SetRules("fsync * delay 200\n");
  EXPECT_EQ(SavePlayerNameWithinDeadline(u"Медленный"_s).state, TNameStore::State::Saved);
  EXPECT_EQ(ReadPlayerNameFile(Backing("bulls.cfg")).name, u"Медленный"_s);
}

#endif  // ZUMBAROK_FAULTFS

}  // namespace
