// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the window tests: a fresh application with its windows,
// in a temporary current directory, driven through the real window system
// (offscreen) so that shortcuts, focus and key routing work as for a player.
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <array>
#include <memory>
#include <utility>

#include "Application.h"
#include "GameWindows.h"
#include "InputBox.h"
#include "Language.h"
#include "MainBox.h"
#include "ModalDriver.h"
#include "SAbutBox.h"
#include "SDrawBox.h"
#include "SHintBox.h"
#include "SLoseBox.h"
#include "SPropBox.h"
#include "SWinBox.h"

// The offscreen platform warns each time a window is raised or its size
// hints change; hundreds of those lines would bury a failure's own message.
// Every other message goes on to Qt Test as before.
inline void QuietPlatformWarnings() {
  static QtMessageHandler next = nullptr;
  static bool installed = false;
  if (installed) return;
  installed = true;
  next = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg &&
            (message == QLatin1String("This plugin does not support raise()") ||
             message == QLatin1String("This plugin does not support propagateSizeHints()")))
          return;
        if (next != nullptr) next(type, context, message);
      });
}

// While one lives, the file operations of the game give a disk that does not
// answer up after this long instead of a second, so that a test of a
// hanging disk waits tens of milliseconds.
constexpr int kTestFileDeadlineMs = 50;
class ShortFileDeadline {
 public:
  ShortFileDeadline() {
    qputenv("ZUMBAROK_FILE_DEADLINE_MS", QByteArray::number(kTestFileDeadlineMs));
  }
  ~ShortFileDeadline() { qunsetenv("ZUMBAROK_FILE_DEADLINE_MS"); }
  ShortFileDeadline(const ShortFileDeadline&) = delete;
  ShortFileDeadline& operator=(const ShortFileDeadline&) = delete;
};

class WindowFixture {
 public:
  // The variable that names the folder where settings are kept.
#ifdef Q_OS_WIN
  static constexpr const char* kSettingsVariable = "APPDATA";
#else
  static constexpr const char* kSettingsVariable = "XDG_CONFIG_HOME";
#endif

  // nameFile: the bytes of a bulls.cfg to start with; none when null.
  // language: the game's language ("ru", "en"); empty, the desktop's, as the
  // game chooses at start.  currentDir: the folder to start the game in (a
  // file system of the test's own); empty, a fresh temporary folder.
  explicit WindowFixture(const QByteArray* nameFile = nullptr, const QString& language = {},
                         const QString& currentDir = {})
      : language_(language) {
    QuietPlatformWarnings();
    oldDir_ = QDir::currentPath();
    // The settings folder of this run: a name saved where the current
    // directory holds no bulls.cfg lands there, never in the tester's own.
    oldConfig_ = qgetenv(kSettingsVariable);
    hadConfig_ = qEnvironmentVariableIsSet(kSettingsVariable);
    qputenv(kSettingsVariable, QFile::encodeName(config_.path()));
    QDir::setCurrent(currentDir.isEmpty() ? dir_.path() : currentDir);
    if (nameFile != nullptr) {
      QFile f(QStringLiteral("bulls.cfg"));
      if (f.open(QIODevice::WriteOnly)) f.write(*nameFile);
    }
    // The main window deletes the engine with itself: each run starts fresh,
    // as the process does.
    if (Engine == nullptr) Engine = new TGameEngine;
    Entered = 0;
    ZeroUnused = true;
    DialogAccepted = false;
    PlayerName.clear();
    app_ = std::make_unique<TApplication>();
    static bool initialized = false;
    if (!initialized) app_->Initialize();
    initialized = true;
    if (!language_.isEmpty()) InstallGameLanguage({language_});
    app_->SetTitle(QStringLiteral("Зумбарок"));
    CreateGameWindows(*app_);
  }
  ~WindowFixture() {
    app_.reset();
    if (!language_.isEmpty()) InstallGameLanguage();
    QDir::setCurrent(oldDir_);
    if (hadConfig_)
      qputenv(kSettingsVariable, oldConfig_);
    else
      qunsetenv(kSettingsVariable);
  }

  // Where the game keeps the name when the current directory holds none.
  QString SettingsFile() const {
    return config_.filePath(QStringLiteral("zumbarok/bulls.cfg"));
  }
  WindowFixture(const WindowFixture&) = delete;
  WindowFixture& operator=(const WindowFixture&) = delete;

  // Shows the main window and waits until it is active.
  bool Show() {
    Form1->show();
    return QTest::qWaitForWindowActive(Form1);
  }

  // Puts the main window into a game of n digits, as starting a game does.
  static void Play(int n) {
    Engine->Digits = n;
    // The computer's number is 9 8 7 …, which no test that plays this way
    // types: the random one of the game's start was the typed 1234 once in
    // 4,536 starts, and the game then ended in a dialog nobody answered.
    for (int p = 1; p <= n; ++p) Engine->ComputerSecret[p] = 10 - p;
    Form1->Edit->SetText(QString());
    Entered = 0;
    LayoutForDigits(n);
    EnableKeypadForGame();
  }

 private:
  QString language_;
  QTemporaryDir dir_;
  QTemporaryDir config_;
  QString oldDir_;
  QByteArray oldConfig_;
  bool hadConfig_ = false;
  std::unique_ptr<TApplication> app_;
};

// What the game has announced to a screen reader while it lives: the text of
// each notification as it was shown (Announce), with the window it was shown
// in and whether that window was the active one then.
class SpokenLog : public QObject {
 public:
  struct Said {
    QString text;
    QWidget* window;
    bool windowActive;
  };
  SpokenLog() { qApp->installEventFilter(this); }
  ~SpokenLog() override { qApp->removeEventFilter(this); }

  QStringList Texts() const {
    QStringList texts;
    for (const Said& s : said_) texts << s.text;
    return texts;
  }
  const QList<Said>& All() const { return said_; }
  QString Last() const { return said_.isEmpty() ? QString() : said_.back().text; }
  void Clear() { said_.clear(); }
  // Waits until something has been said; false when nothing was.
  bool WaitFor(int count = 1, int ms = 3000) const {
    return QTest::qWaitFor([this, count] { return said_.size() >= count; }, ms);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show &&
        watched->objectName() == QLatin1String("zumbarok_announcement")) {
      auto* notice = static_cast<QWidget*>(watched);
      said_.push_back({notice->accessibleName(), notice->window(),
                       QApplication::activeWindow() == notice->window()});
    }
    return false;
  }

 private:
  QList<Said> said_;
};

// A window for what is shown now, in a failure's message: its class and title.
inline QString WindowName(const QWidget* w) {
  if (w == nullptr) return QStringLiteral("none");
  return QStringLiteral("%1 \"%2\"%3")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
           w->isVisible() ? QString() : QStringLiteral(" (hidden)"));
}

// Which windows are shown, active, focused and modal now.
inline QString WindowsNow() {
  QStringList shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown << WindowName(w);
  QString focus = QStringLiteral("none");
  if (const QWindow* f = QGuiApplication::focusWindow()) {
    focus = f->title();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == f) focus = WindowName(w);
  }
  return QStringLiteral("active window %1; focus window %2; modal %3; shown: %4")
      .arg(WindowName(QApplication::activeWindow()), focus,
           WindowName(QApplication::activeModalWidget()), shown.join(QStringLiteral(", ")));
}

// The window that key strokes go to now.  After a dialog has closed, the
// activation comes back to the window beneath it a moment later.  When no
// window takes it, the keys would be lost: the test fails, says what the
// windows were doing, and the keys go to a window of their own that nothing
// reads (Qt Test would abort the whole program on a key with nowhere to go).
inline QWindow* ActiveWindowHandle() {
  static QPointer<QWindow> nowhere;
  if (nowhere == nullptr) {
    nowhere = new QWindow;
    static_cast<QObject*>(nowhere.data())->setParent(qApp);
  }
  // Once a key has been lost, the rest of the test's keys are not waited for.
  if (QTest::currentTestFailed()) return nowhere;
  const bool settled = QTest::qWaitFor(
      [] {
        QWidget* w = QApplication::activeWindow();
        return w != nullptr && w->isVisible() && w->windowHandle() != nullptr;
      },
      2000);
  if (settled) return QApplication::activeWindow()->windowHandle();
  QTest::qFail(qPrintable(QStringLiteral("no window takes the keys: ") + WindowsNow()), __FILE__,
               __LINE__);
  return nowhere;
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(ActiveWindowHandle(), key, mods);
}

// Types a string of keys: digits, "<" for Backspace, "\n" for Return.
inline void Type(const QString& keys) {
  for (QChar c : keys) {
    if (c == u'<')
      Press(Qt::Key_Backspace);
    else if (c == u'\n')
      Press(Qt::Key_Return);
    else
      Press(static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()));
  }
}

// A name for whatever holds the keyboard focus, for readable failures.
inline QString FocusName() {
  QWidget* f = QApplication::focusWidget();
  if (f == nullptr) return QStringLiteral("none");
  if (f == Form1) return QStringLiteral("window");
  for (int d = 0; d <= 9; ++d)
    if (f == Form1->DigitKey(d)) return QStringLiteral("key ") + QString::number(d);
  if (f == Form1->Button11) return QStringLiteral("<-");
  if (f == Form1->Button12) return QStringLiteral("Ввод");
  if (f == Form1->Memo) return QStringLiteral("Memo");
  if (f == Form1->Memo1) return QStringLiteral("Memo1");
  return f->metaObject()->className();
}

// The first n digits of an engine row (1-based), as they are typed.
inline QString Digits(const TCell* row, int n) {
  QString s;
  for (int i = 1; i <= n; ++i) s += QChar(u'0' + row[i]);
  return s;
}

inline QString ComputerSecret() {
  return Digits(Engine->ComputerSecret, Engine->Digits);
}

inline QString PlayerSecret() {
  return Digits(Engine->PlayerSecret, Engine->Digits);
}

// "123456789" style list of the enabled keys of a keypad (KeypadKeys()).
inline QString EnabledDigits(const std::array<TButton*, 10>& keys) {
  QString s;
  for (int d = 0; d <= 9; ++d)
    if (keys[static_cast<std::size_t>(d)]->isEnabled()) s += QChar(u'0' + d);
  return s;
}

// How StartGame chooses the digit count in the new game dialog: a click on
// its radio item, or the item's accessible action, as a screen reader user
// does.
enum class CountBy { Click, AccessibleAction };

// Opens the new game dialog with F2, chooses the digit count and accepts
// the secret typed there; whether the game started.
inline bool StartGame(int digits, const QString& secret, CountBy countBy = CountBy::Click) {
  ModalDriver driver;
  driver.WhenActive(NewBox, [&] {
    QRadioButton* item = NewBox->RadioGroup1->Item(digits - 3);
    if (countBy == CountBy::Click)
      QTest::mouseClick(item, Qt::LeftButton);
    else
      QAccessible::queryAccessibleInterface(item)->actionInterface()->doAction(
          QAccessibleActionInterface::pressAction());
    Type(secret + u'\n');
  });
  Press(Qt::Key_F2);
  if (driver.Missed() != 0 || !DialogAccepted) return false;
  // The game's window is the player's again, and what waited for that (the
  // game's start, told to a screen reader) has been said.
  if (!QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 3000)) return false;
  QCoreApplication::processEvents();
  return true;
}

// Bulls and cows of a guess against a secret, worked out here on their own,
// not by the engine under test.
inline std::pair<int, int> ScoreOf(const QString& secret, const QString& guess) {
  int bulls = 0, cows = 0;
  for (int i = 0; i < guess.size(); ++i) {
    if (guess[i] == secret[i])
      ++bulls;
    else if (secret.contains(guess[i]))
      ++cows;
  }
  return {bulls, cows};
}
