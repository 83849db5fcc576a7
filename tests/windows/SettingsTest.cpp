// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog: the player's name typed or pasted into its edit box,
// applied, cancelled, written to bulls.cfg and read back at the next start,
// and a save that fails.

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "ModalDriver.h"
#include "PlayerNameFile.h"
#include "SmallFile.h"
#include "WindowFixture.h"

#ifdef ZUMBAROK_FAULTFS
#include "FaultFs.h"
#endif

namespace {

const QString kTwenty = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУ");

// A record as the game writes it, but with filler that the game never
// writes, so that a file that was left alone can be told from a rewritten one.
QByteArray OldRecord(const QByteArray& nameBytes) {
  QByteArray r = nameBytes;
  r.append('\0');
  r.append(kNameRecordSize - r.size(), '\x55');
  return r;
}

QByteArray FileBytes(const QString& path = QFile::decodeName(PlayerNameFilePath().path)) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<cannot be opened>");
  return f.readAll();
}

// Types text into whatever holds the focus, one key per character (a
// character outside the Basic Multilingual Plane is one key too), as a
// keyboard with that layout would.
void TypeText(const QString& text) {
  QWindow* window = ActiveWindowHandle();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString ch = text.mid(i, n);
    i += n - 1;
    const Qt::Key key = n == 1 ? Qt::Key(ch[0].toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, window, key, ch, Qt::NoModifier);
  }
}

// Puts text on the clipboard and pastes it with Ctrl+V.
void Paste(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  Press(Qt::Key_V, Qt::ControlModifier);
}

// Replaces whatever the edit box holds by text, typed.
void ReplaceName(const QString& text) {
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_Backspace);
  TypeText(text);
}

// Opens the settings with F4 and runs action inside; false when the dialog
// did not come up or did not close again.
bool WithSettings(const std::function<void()>& action) {
  ModalDriver driver;
  driver.WhenActive(PropertiesBox, action);
  Press(Qt::Key_F4);
  return driver.Missed() == 0 && !PropertiesBox->isVisible();
}

// Catches the warnings about a failed save instead of showing them.
class WarningCatcher {
 public:
  struct Warning {
    QWidget* parent;
    bool parentVisible;
    QString text;
  };
  WarningCatcher() : saved_(ShowSaveFailure) {
    ShowSaveFailure = [this](QWidget* parent, const QString& text) {
      warnings.push_back({parent, parent != nullptr && parent->isVisible(), text});
    };
  }
  ~WarningCatcher() { ShowSaveFailure = saved_; }
  WarningCatcher(const WarningCatcher&) = delete;
  WarningCatcher& operator=(const WarningCatcher&) = delete;

  std::vector<Warning> warnings;

 private:
  std::function<void(QWidget*, const QString&)> saved_;
};

// The state of a game that the settings must not touch.
struct GameSnapshot {
  TCell move, entered, digits;
  bool zeroUnused;
  QString edit, status, keys;
  QStringList playerLog, computerLog;
  bool hint;
  std::vector<TCell> computerSecret;

  static GameSnapshot Take() {
    GameSnapshot s{Engine->Move,
                   Entered,
                   Engine->Digits,
                   ZeroUnused,
                   Form1->Edit->Text(),
                   Form1->StatusBar->SimpleText(),
                   {},
                   Form1->Memo->Lines(),
                   Form1->Memo1->Lines(),
                   Form1->Hint->isEnabled(),
                   {}};
    s.keys = EnabledDigits(Form1->KeypadKeys());
    if (Form1->Button11->isEnabled()) s.keys += u'<';
    if (Form1->Button12->isEnabled()) s.keys += u'E';
    for (int i = 1; i <= Engine->Digits; ++i) s.computerSecret.push_back(Engine->ComputerSecret[i]);
    return s;
  }
  bool operator==(const GameSnapshot&) const = default;
};

// Sets a process limit on the size of the files it writes, for as long as it
// lives; a write beyond the limit fails with EFBIG instead of a signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool ok_ = false;
};

// A tiny tmpfs mounted in a private mount namespace of this process, made
// the current directory while it lives.  Needs root; ok() says whether it
// could be made.
class FullFilesystem {
 public:
  explicit FullFilesystem(const QString& where) : dir_(where) {
    QDir().mkpath(dir_);
    const QByteArray path = QFile::encodeName(dir_);
    if (::geteuid() != 0) {
      why_ = QStringLiteral("needs root");
      return;
    }
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=4k") != 0) {
      why_ =
          QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
      return;
    }
    mounted_ = true;
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(dir_);
  }
  ~FullFilesystem() {
    if (!mounted_) return;
    QDir::setCurrent(oldDir_);
    ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
  }
  FullFilesystem(const FullFilesystem&) = delete;
  FullFilesystem& operator=(const FullFilesystem&) = delete;

  bool ok() const { return mounted_; }
  QString why() const { return why_; }

  // Fills the filesystem up with a file of its own.
  static bool Fill() {
    QFile filler(QStringLiteral("filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size()) {
    }
    return true;
  }

 private:
  QString dir_, oldDir_, why_;
  bool mounted_ = false;
};

enum class Obstacle { Directory, NoRoomAtAll, ShortWrite, FullDisk };
enum class Way { ApplyClick, ApplyReturn, ApplySpace, CancelClick, CancelReturn, CloseBox };

}  // namespace

Q_DECLARE_METATYPE(Obstacle)
Q_DECLARE_METATYPE(Way)

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogAsDesigned_data();
  void dialogAsDesigned();
  void applyWritesTheRecord_data();
  void applyWritesTheRecord();
  void waysOut_data();
  void waysOut();
  void editBoxKeepsWhatTheFileCanStore_data();
  void editBoxKeepsWhatTheFileCanStore();
  void damagedNameIsCleanedUp_data();
  void damagedNameIsCleanedUp();
  void applyDuringAGameChangesOnlyTheLabel();
  void failedSaveKeepsTheOldStateAndWarns_data();
  void failedSaveKeepsTheOldStateAndWarns();
  void warningIsARealMessageBox();
  void saveOnADiskThatDoesNotAnswer();
};

// In both languages, with the default name of each.
void SettingsTest::dialogAsDesigned_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("defaultName");
  QTest::addColumn<QString>("apply");
  QTest::newRow("Russian") << QStringLiteral("ru") << QStringLiteral("Игрок")
                           << QStringLiteral("Применить");
  QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("Player")
                           << QStringLiteral("Apply");
}

void SettingsTest::dialogAsDesigned() {
  QFETCH(QString, language);
  QFETCH(QString, defaultName);
  QFETCH(QString, apply);
  WindowFixture fx(nullptr, language);
  QCOMPARE(PropertiesBox->Button1->text(), apply);
  QVERIFY(fx.Show());
  fx.Play(4);  // the command is there during a game too
  QVERIFY(Form1->Properties->isEnabled());
  QCOMPARE(Form1->Properties->shortcut(), QKeySequence(Qt::Key_F4));
  QString focus, text;
  bool modal = false, fits = true, flags = false;
  const bool ran = WithSettings([&] {
    modal = QApplication::activeModalWidget() == PropertiesBox;
    focus = QApplication::focusWidget() == PropertiesBox->Edit1 ? QStringLiteral("Edit1")
                                                                : QStringLiteral("other");
    text = PropertiesBox->Edit1->text();
    const Qt::WindowFlags f = PropertiesBox->windowFlags();
    flags = (f & Qt::WindowCloseButtonHint) && !(f & Qt::WindowMinimizeButtonHint) &&
            !(f & Qt::WindowMaximizeButtonHint) && !(f & Qt::WindowStaysOnTopHint);
    for (QPushButton* b : {static_cast<QPushButton*>(PropertiesBox->Button1),
                           static_cast<QPushButton*>(PropertiesBox->Button2)})
      fits = fits && b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width();
    const QGroupBox* g = PropertiesBox->GroupBox1;
    fits = fits && g->fontMetrics().horizontalAdvance(g->title()) + 16 <= g->width();
    QTest::mouseClick(PropertiesBox->Button2, Qt::LeftButton);
  });
  QVERIFY(ran);
  QVERIFY(modal);
  QCOMPARE(focus, QStringLiteral("Edit1"));  // first in the tab order
  QCOMPARE(text, defaultName);               // no bulls.cfg: the default name
  QVERIFY(flags);
  QVERIFY(fits);

  TPropertiesBox* p = PropertiesBox;
  QCOMPARE(p->Client()->size(), QSize(274, 130));
  QCOMPARE(p->GroupBox1->geometry(), QRect(8, 8, 257, 81));
  QCOMPARE(p->Edit1->parentWidget(), p->GroupBox1);
  QCOMPARE(p->Edit1->geometry(), QRect(16, 24, 169, 21));
  QCOMPARE(p->Button1->geometry(), QRect(56, 96, 75, 25));
  QCOMPARE(p->Button2->geometry(), QRect(144, 96, 75, 25));
  QVERIFY(p->CancelButton == nullptr);
  QVERIFY(p->DefaultButton == nullptr);
  for (QPushButton* b :
       {static_cast<QPushButton*>(p->Button1), static_cast<QPushButton*>(p->Button2)}) {
    QVERIFY(!b->isDefault());
    QVERIFY(!b->autoDefault());
  }
  QCOMPARE(p->Edit1->nextInFocusChain(), p->Button1);
  QCOMPARE(p->Button1->nextInFocusChain(), p->Button2);
}

void SettingsTest::applyWritesTheRecord_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");  // the name's bytes in the record
  QTest::newRow("empty") << QString() << QByteArray();
  QTest::newRow("Cyrillic") << QStringLiteral("Игрок") << QByteArray::fromHex("c8e3f0eeea");
  QTest::newRow("yo and Yo") << QStringLiteral("Ёжик ёлка")
                             << QByteArray::fromHex("a8e6e8ea20b8ebeae0");
  QTest::newRow("20 Cyrillic") << kTwenty
                               << QByteArray::fromHex("c0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3");
  QTest::newRow("20 Latin") << QStringLiteral("ABCDEFGHIJKLMNOPQRST")
                            << QByteArray("ABCDEFGHIJKLMNOPQRST");
  QTest::newRow("spaces kept, signs of the code page")
      << QStringLiteral(" Vasya №1 € ") << QByteArray::fromHex("20566173796120b931208820");
}

// Typed, applied, written, shown; and read back by the next start.
void SettingsTest::applyWritesTheRecord() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QByteArray file;
  {
    WindowFixture fx(nullptr);
    QVERIFY(fx.Show());
    QVERIFY(WithSettings([&] {
      ReplaceName(name);
      QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
    }));
    QCOMPARE(PlayerName, name);
    QCOMPARE(Form1->Label3->Caption(), name);
    file = FileBytes();
    QCOMPARE(file.size(), kNameRecordSize);
    QCOMPARE(file.left(bytes.size()), bytes);
    QCOMPARE(file.at(bytes.size()), '\0');
    QCOMPARE(ReadPlayerNameFile(PlayerNameFilePath().path).name, std::optional<QString>(name));
    // Kept in the settings folder, as the current directory held none; no
    // temporary file is left beside it, and nothing is written here.
    QCOMPARE(PlayerNameFilePath().path, QFile::encodeName(fx.SettingsFile()));
    QCOMPARE(QFileInfo(fx.SettingsFile()).dir().entryList(QDir::Files | QDir::Hidden),
             QStringList{kPlayerNameFile});
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
  }
  WindowFixture next(&file);
  QVERIFY(next.Show());
  QCOMPARE(Form1->Label3->Caption(), name);
  QString shown = QStringLiteral("<not shown>");
  QVERIFY(WithSettings([&] {
    shown = PropertiesBox->Edit1->text();
    PropertiesBox->close();
  }));
  QCOMPARE(shown, name);
}

void SettingsTest::waysOut_data() {
  QTest::addColumn<Way>("way");
  QTest::addColumn<bool>("withFile");
  QTest::addColumn<bool>("applied");
  QTest::newRow("Применить clicked") << Way::ApplyClick << true << true;
  QTest::newRow("Применить clicked, no file before") << Way::ApplyClick << false << true;
  QTest::newRow("Return on a focused Применить") << Way::ApplyReturn << true << true;
  QTest::newRow("Space on a focused Применить") << Way::ApplySpace << true << true;
  QTest::newRow("Отмена clicked") << Way::CancelClick << true << false;
  QTest::newRow("Отмена clicked, no file") << Way::CancelClick << false << false;
  QTest::newRow("Return on a focused Отмена") << Way::CancelReturn << true << false;
  QTest::newRow("close box") << Way::CloseBox << true << false;
  QTest::newRow("close box, no file") << Way::CloseBox << false << false;
}

// Each way out of the dialog; Return and Escape in the edit box are not one.
void SettingsTest::waysOut() {
  QFETCH(Way, way);
  QFETCH(bool, withFile);
  QFETCH(bool, applied);
  const QByteArray old = OldRecord(QByteArray::fromHex("d1f2e0f0fbe9"));  // "Старый"
  const QString oldName = withFile ? QStringLiteral("Старый") : QStringLiteral("Игрок");
  WindowFixture fx(withFile ? &old : nullptr);
  QVERIFY(fx.Show());
  QCOMPARE(Form1->Label3->Caption(), oldName);

  QString shown;
  bool stayedOpen = false;
  QVERIFY(WithSettings([&] {
    shown = PropertiesBox->Edit1->text();
    ReplaceName(QStringLiteral("Новый"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Escape);
    stayedOpen = PropertiesBox->InModalLoop() && PropertiesBox->ModalResult == mrNone &&
                 PlayerName == oldName && PropertiesBox->Edit1->text() == QStringLiteral("Новый");
    switch (way) {
      case Way::ApplyClick:
        QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
        break;
      case Way::ApplyReturn:
        Press(Qt::Key_Tab);
        Press(Qt::Key_Return);
        break;
      case Way::ApplySpace:
        Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
        break;
      case Way::CancelClick:
        QTest::mouseClick(PropertiesBox->Button2, Qt::LeftButton);
        break;
      case Way::CancelReturn:
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Return);
        break;
      case Way::CloseBox:
        PropertiesBox->close();
        break;
    }
  }));
  QCOMPARE(shown, oldName);
  QVERIFY(stayedOpen);

  const QString now = applied ? QStringLiteral("Новый") : oldName;
  QCOMPARE(PlayerName, now);
  QCOMPARE(Form1->Label3->Caption(), now);
  if (applied) {
    QCOMPARE(FileBytes().size(), kNameRecordSize);
    QCOMPARE(FileBytes().left(6), QByteArray::fromHex("cdeee2fbe900"));
  }
  if (applied)
    QCOMPARE(ReadPlayerNameFile(PlayerNameFilePath().path).name,
             std::optional<QString>(QStringLiteral("Новый")));
  else if (withFile)
    QCOMPARE(FileBytes(), old);  // not even rewritten: the filler is still ours
  else
    QVERIFY(!QFileInfo::exists(QFile::decodeName(PlayerNameFilePath().path)));

  // The next opening starts from the current name; what was typed is gone.
  QVERIFY(WithSettings([&] {
    shown = PropertiesBox->Edit1->text();
    QTest::mouseClick(PropertiesBox->Button2, Qt::LeftButton);
  }));
  QCOMPARE(shown, now);
}

void SettingsTest::editBoxKeepsWhatTheFileCanStore_data() {
  QTest::addColumn<QString>("start");  // the name when the dialog opens
  QTest::addColumn<int>("cursor");     // -1: at the end; -2: all selected
  QTest::addColumn<bool>("pasted");    // pasted with Ctrl+V, else typed
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  const QString vasya = QStringLiteral("Вася");
  const QString latin25 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");

  QTest::newRow("typed: a 21st character")
      << kTwenty << -1 << false << QStringLiteral("Я") << kTwenty;
  QTest::newRow("typed: into the middle of a full box")
      << kTwenty << 5 << false << QStringLiteral("xyz") << kTwenty;
  QTest::newRow("typed: over a full box, all selected")
      << kTwenty << -2 << false << QStringLiteral("Петя") << QStringLiteral("Петя");
  QTest::newRow("typed: Greek") << vasya << -1 << false << QStringLiteral("λ") << vasya;
  QTest::newRow("typed: an emoji") << vasya << -1 << false << QStringLiteral("😀") << vasya;
  QTest::newRow("typed: good and bad mixed")
      << QString() << -1 << false << QStringLiteral("Ва λ ся中") << QStringLiteral("Ва  ся");
  QTest::newRow("typed: signs the code page has")
      << QString() << -1 << false << QStringLiteral("Ёё №€™«»") << QStringLiteral("Ёё №€™«»");
  QTest::newRow("typed: up to 20 of 25") << QString() << -1 << false << latin25 << latin25.left(20);

  QTest::newRow("pasted: 25 characters") << QString() << -1 << true << latin25 << latin25.left(20);
  QTest::newRow("pasted: 25 over a selected name")
      << vasya << -2 << true << latin25 << latin25.left(20);
  QTest::newRow("pasted: after a name, cut to the room left")
      << vasya << -1 << true << QStringLiteral("1234567890123456789")
      << vasya + QStringLiteral("1234567890123456");
  QTest::newRow("pasted: inside a name, the name stays whole")
      << vasya << 2 << true << QStringLiteral("0123456789012345678")
      << QStringLiteral("Ва0123456789012345ся");
  QTest::newRow("pasted: into a full box")
      << kTwenty << -1 << true << QStringLiteral("Z") << kTwenty;
  QTest::newRow("pasted: an emoji and a line end left out")
      << QString() << -1 << true << QStringLiteral("Пе😀тя\n") << QStringLiteral("Петя");
  QTest::newRow("pasted: control characters left out") << QString() << -1 << true
                                                       << QStringLiteral(
                                                              "a\tb\r\nc\x7f"
                                                              "d")
                                                       << QStringLiteral("abcd");
  QTest::newRow("pasted: left out before counting")
      << QString() << -1 << true << QStringLiteral("λ中") + latin25 << latin25.left(20);
  QTest::newRow("pasted: nothing storable")
      << vasya << -1 << true << QStringLiteral("中文") << vasya;
}

// Whatever is typed or pasted, the box holds a name that the file can store,
// and applying it writes that name.
void SettingsTest::editBoxKeepsWhatTheFileCanStore() {
  QFETCH(QString, start);
  QFETCH(int, cursor);
  QFETCH(bool, pasted);
  QFETCH(QString, input);
  QFETCH(QString, expected);
  WindowFixture fx;
  QVERIFY(fx.Show());
  PlayerName = start;
  QString inBox;
  QVERIFY(WithSettings([&] {
    if (cursor == -1) {
      Press(Qt::Key_End);
    } else if (cursor >= 0) {
      Press(Qt::Key_Home);
      for (int i = 0; i < cursor; ++i) Press(Qt::Key_Right);
    }
    if (pasted)
      Paste(input);
    else
      TypeText(input);
    inBox = PropertiesBox->Edit1->text();
    QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
  }));
  QCOMPARE(inBox, expected);
  QCOMPARE(PlayerName, expected);
  QCOMPARE(FileBytes().size(), kNameRecordSize);
  QCOMPARE(ReadPlayerNameFile(PlayerNameFilePath().path).name, std::optional<QString>(expected));
}

void SettingsTest::damagedNameIsCleanedUp_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("inBox");
  QTest::newRow("byte without a character")
      << OldRecord(QByteArray::fromHex("c2e098f1ff")) << QStringLiteral("Ва\uFFFDся")
      << QStringLiteral("Вася");
  QTest::newRow("control byte") << OldRecord(QByteArray::fromHex("01cfe5f2ff"))
                                << QStringLiteral("\uFFFDПетя") << QStringLiteral("Петя");
}

// A name read from a damaged file shows its marks in the label, but the edit
// box offers only what can be stored, and applying stores exactly that.
void SettingsTest::damagedNameIsCleanedUp() {
  QFETCH(QByteArray, file);
  QFETCH(QString, label);
  QFETCH(QString, inBox);
  WindowFixture fx(&file);
  QVERIFY(fx.Show());
  QCOMPARE(Form1->Label3->Caption(), label);
  QString shown;
  QVERIFY(WithSettings([&] {
    shown = PropertiesBox->Edit1->text();
    QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
  }));
  QCOMPARE(shown, inBox);
  QCOMPARE(Form1->Label3->Caption(), inBox);
  QCOMPARE(ReadPlayerNameFile(PlayerNameFilePath().path).name, std::optional<QString>(inBox));
}

void SettingsTest::applyDuringAGameChangesOnlyTheLabel() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  // A whole move that cannot win, then two digits of the next guess.
  QString guess;
  for (const QChar d : QStringLiteral("1234567890")) {
    bool inSecret = false;
    for (int i = 1; i <= 4; ++i) inSecret = inSecret || Engine->ComputerSecret[i] == d.digitValue();
    if (!inSecret && guess.size() < 4) guess += d;
  }
  QCOMPARE(guess.size(), 4);
  Type(guess + u'\n');
  QCOMPARE(Engine->Move, 1);
  Type(QStringLiteral("98"));
  const GameSnapshot before = GameSnapshot::Take();

  QVERIFY(WithSettings([&] {
    ReplaceName(QStringLiteral("Посреди игры"));
    QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
  }));
  QCOMPARE(Form1->Label3->Caption(), QStringLiteral("Посреди игры"));
  QVERIFY(GameSnapshot::Take() == before);
  // And the game goes on from the keyboard.
  Type(QStringLiteral("7"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("987"));
}

void SettingsTest::failedSaveKeepsTheOldStateAndWarns_data() {
  QTest::addColumn<Obstacle>("obstacle");
  QTest::addColumn<int>("error");  // the errno whose text the warning gives, 0: any
  QTest::newRow("a directory named bulls.cfg") << Obstacle::Directory << 0;
  QTest::newRow("no byte may be written") << Obstacle::NoRoomAtAll << EFBIG;
  QTest::newRow("only half the record fits") << Obstacle::ShortWrite << EFBIG;
  QTest::newRow("full filesystem") << Obstacle::FullDisk << ENOSPC;
}

void SettingsTest::failedSaveKeepsTheOldStateAndWarns() {
  QFETCH(Obstacle, obstacle);
  QFETCH(int, error);
  const QByteArray old = OldRecord(QByteArray::fromHex("d1f2e0f0fbe9"));  // "Старый"
  WindowFixture fx(obstacle == Obstacle::Directory ? nullptr : &old);
  QVERIFY(fx.Show());
  std::unique_ptr<FullFilesystem> full;
  if (obstacle == Obstacle::Directory) {
    QVERIFY(QDir().mkdir(kPlayerNameFile));
  } else if (obstacle == Obstacle::FullDisk) {
    full = std::make_unique<FullFilesystem>(QDir::current().absoluteFilePath("tiny"));
    if (!full->ok()) QSKIP(qPrintable(full->why()));
    QFile f(kPlayerNameFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(old), old.size());
    f.close();
    QVERIFY(FullFilesystem::Fill());
  }
  const QStringList entriesBefore =
      QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  const QString nameBefore = PlayerName;

  WarningCatcher catcher;
  bool limited = true;
  QVERIFY(WithSettings([&] {
    ReplaceName(QStringLiteral("Новый"));
    std::unique_ptr<FileSizeLimit> limit;
    if (obstacle == Obstacle::NoRoomAtAll) limit = std::make_unique<FileSizeLimit>(0);
    if (obstacle == Obstacle::ShortWrite) limit = std::make_unique<FileSizeLimit>(10);
    if (limit) limited = limit->ok();
    QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
  }));
  QVERIFY(limited);

  // The name holds for this run.
  QCOMPARE(PlayerName, QStringLiteral("Новый"));
  QCOMPARE(Form1->Label3->Caption(), QStringLiteral("Новый"));
  // One warning, over the dialog, naming the file and the reason.
  QCOMPARE(catcher.warnings.size(), std::size_t{1});
  const auto& w = catcher.warnings.front();
  QCOMPARE(w.parent, PropertiesBox);
  QVERIFY(w.parentVisible);
  const QString lead = QStringLiteral("Не удалось сохранить имя в файл bulls.cfg: ");
  QVERIFY2(w.text.startsWith(lead), qPrintable(w.text));
  const QString reason = w.text.mid(lead.size()).section(u'\n', 0, 0);
  QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(w.text));
  QVERIFY2(!reason.contains(QFile().errorString()), qPrintable(w.text));  // "Unknown error"
  if (error != 0) QVERIFY2(reason.contains(SystemErrorText(error)), qPrintable(w.text));

  // The old state stays: the same entries, the old file untouched.
  QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           entriesBefore);
  if (obstacle == Obstacle::Directory) {
    QVERIFY(QFileInfo(kPlayerNameFile).isDir());
    QCOMPARE(nameBefore, QStringLiteral("Игрок"));
  } else {
    QCOMPARE(FileBytes(), old);
    QCOMPARE(ReadPlayerNameFile(PlayerNameFilePath().path).name,
             std::optional<QString>(QStringLiteral("Старый")));
  }
}

// Without a stand-in, the warning is a real message box over the dialog; it
// is answered here as the player would, by its button.
void SettingsTest::warningIsARealMessageBox() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(QDir().mkdir(kPlayerNameFile));
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QWidget* parent = nullptr;
  QTimer poll;
  QDeadlineTimer deadline(10000);
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      icon = box->icon();
      parent = box->parentWidget();
      poll.stop();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    } else if (deadline.hasExpired()) {
      poll.stop();  // no box came; nothing waits for one either
    }
  });
  QVERIFY(WithSettings([&] {
    ReplaceName(QStringLiteral("Новый"));
    poll.start();
    QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
  }));
  QVERIFY2(text.startsWith(QStringLiteral("Не удалось сохранить имя в файл bulls.cfg: ")),
           qPrintable(text));
  QCOMPARE(icon, QMessageBox::Warning);
  QCOMPARE(parent, PropertiesBox);
  QCOMPARE(Form1->Label3->Caption(), QStringLiteral("Новый"));
}

// A save whose flush to the disk hangs: "Применить" answers within the
// deadline, the dialog closes with a warning and the game goes on with the
// new name; another save is not started while the first one is stuck, and
// says so at once; once the disk answers, the first save ends late and the
// notice goes.
void SettingsTest::saveOnADiskThatDoesNotAnswer() {
#ifndef ZUMBAROK_FAULTFS
  QSKIP("built without libfuse3: no file system that hangs");
#else
  QTemporaryDir work;
  FaultFs fs(work.path().toStdString());
  if (!fs.ok()) QSKIP(fs.why().c_str());
  const QString backing = QString::fromStdString(fs.Backing()) + QStringLiteral("/bulls.cfg");
  {
    QFile f(backing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(OldRecord(QByteArray::fromHex("d1f2e0f0fbe9")));  // "Старый"
  }
  WindowFixture fx(nullptr, {}, QString::fromStdString(fs.Mount()));
  QVERIFY(fx.Show());
  QCOMPARE(Form1->Label3->Caption(), QStringLiteral("Старый"));
  WarningCatcher catcher;
  fs.SetRules("fsync * hang\n");
  // Short only while the disk hangs: the save after it must not be taken
  // for a hang on a busy machine.
  std::optional<ShortFileDeadline> shortDeadline(std::in_place);

  const auto Apply = [](const QString& name) {
    qint64 took = -1;
    const bool ran = WithSettings([&] {
      PropertiesBox->Edit1->setText(name);
      QElapsedTimer clock;
      clock.start();
      QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
      took = clock.elapsed();
    });
    return ran ? took : -1;
  };
  const qint64 first = Apply(QStringLiteral("Новый"));
  qInfo("a save on a disk that does not answer: the click took %lld ms", first);
  QVERIFY2(first >= 0 && first < 900, qPrintable(QString::number(first)));
  QCOMPARE(catcher.warnings.size(), std::size_t{1});
  QVERIFY2(catcher.warnings[0].text.contains(QStringLiteral("диск не отвечает больше секунды")),
           qPrintable(catcher.warnings[0].text));
  QCOMPARE(PlayerName, QStringLiteral("Новый"));
  QCOMPARE(Form1->Label3->Caption(), QStringLiteral("Новый"));
  QCOMPARE(Form1->StatusBar->Notice(), QStringLiteral("Диск не отвечает"));

  const qint64 second = Apply(QStringLiteral("Третий"));
  qInfo("another save while the first one is stuck: the click took %lld ms", second);
  QVERIFY2(second >= 0 && second < 300, qPrintable(QString::number(second)));
  QCOMPARE(catcher.warnings.size(), std::size_t{2});
  QVERIFY2(catcher.warnings[1].text.contains(QStringLiteral("новая запись не начата")),
           qPrintable(catcher.warnings[1].text));
  // The second save never reached the disk: the only flush is the first
  // save's, which on a busy machine may reach it after the deadline.
  QVERIFY2(fs.WaitFor("fsync"), fs.Log().c_str());
  QVERIFY2(fs.Count("fsync") == 1, fs.Log().c_str());
  QCOMPARE(PlayerName, QStringLiteral("Третий"));
  QCOMPARE(Form1->Label3->Caption(), QStringLiteral("Третий"));

  fs.SetRules("");
  QTRY_COMPARE_WITH_TIMEOUT(Form1->StatusBar->Notice(), QString(), 5000);
  QCOMPARE(ReadPlayerNameFile(QFile::encodeName(backing)).name,
           std::optional<QString>(QStringLiteral("Новый")));
  shortDeadline.reset();
  QVERIFY(Apply(QStringLiteral("Третий")) >= 0);
  QVERIFY2(catcher.warnings.size() == 2, qPrintable(catcher.warnings.back().text));
  QCOMPARE(ReadPlayerNameFile(QFile::encodeName(backing)).name,
           std::optional<QString>(QStringLiteral("Третий")));
#endif
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
