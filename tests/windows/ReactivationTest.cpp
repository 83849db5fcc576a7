// SPDX-License-Identifier: GPL-3.0-or-later
// The game's windows on a desktop: the main window's focus comes back after
// each of the other windows, and every dialog belongs to the window it is
// opened from, without a minimise or maximise button.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <csignal>

#ifdef ZUMBAROK_TEST_XCB
#include <cstdlib>
#endif

#include "Guards.h"
#include "Help.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

namespace {

// How the player leaves the main window and comes back to it.
enum class Away {
  AboutReturn,
  AboutCloseBox,
  SettingsCancel,
  SettingsApply,
  SettingsCloseBox,
  HelpEscape,
  HelpCloseBox,
  OtherApplication
};

// (QTest::qWaitForWindowActive would not do: a window counts as active
// while a dialog it owns still holds the keyboard.)
bool MainWindowActive() {
  return QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 2000);
}

// The help viewer is a process of its own (Help.h): the test drives its
// window through the window system, on X11 with xdotool.
THelpLauncher* Launcher() {
  return Form1->findChild<THelpLauncher*>(QString(), Qt::FindDirectChildrenOnly);
}

// F1, and the viewer's answer that it is shown; its process id, 0 if none.
qint64 OpenHelp() {
  Press(Qt::Key_F1);
  THelpLauncher* launcher = Launcher();
  if (launcher == nullptr ||
      !QTest::qWaitFor([launcher] { return launcher->ViewerId() != 0 && launcher->Answered(); },
                       20000))
    return 0;
  return launcher->ViewerId();
}

bool HelpGone() {
  return QTest::qWaitFor([] { return Launcher()->ViewerId() == 0; }, 20000);
}

// Whether the test can reach another process's window: on X11, with xdotool.
bool CanDriveOtherWindows() {
  return QGuiApplication::platformName() == u"xcb" &&
         !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool XDo(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The window of the viewer's process.
QString ViewerWindow(qint64 pid) {
  QString window;
  (void)QTest::qWaitFor(
      [&] {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"),
                                                 QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid)});
        search.waitForFinished(5000);
        window = QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0);
        return !window.isEmpty();
      },
      10000);
  return window;
}

// Closes the viewer's window as its close box does, where the test cannot
// press its keys: WM_CLOSE on Windows, the signal to end elsewhere.
void CloseViewer(qint64 pid) {
#ifdef Q_OS_WIN
  QProcess::execute(QStringLiteral("taskkill"), {QStringLiteral("/PID"), QString::number(pid)});
#else
  ::kill(pid_t(pid), SIGTERM);
#endif
}

// Runs `action` inside the modal showing that `open` starts.
bool InModal(TForm* dialog, const std::function<void()>& open,
             const std::function<void()>& action) {
  ModalDriver driver;
  driver.WhenActive(dialog, action);
  open();
  return driver.Missed() == 0;
}

bool GoAwayAndBack(Away away) {
  switch (away) {
    case Away::AboutReturn:
    case Away::AboutCloseBox:
      return InModal(
          AboutBox, [] { Form1->About->trigger(); },
          [away] {
            if (away == Away::AboutReturn)
              Press(Qt::Key_Return);
            else
              AboutBox->close();
          });
    case Away::SettingsCancel:
    case Away::SettingsApply:
    case Away::SettingsCloseBox:
      return InModal(
          PropertiesBox, [] { Press(Qt::Key_F4); },
          [away] {
            if (away == Away::SettingsCancel)
              QTest::mouseClick(PropertiesBox->Button2, Qt::LeftButton);
            else if (away == Away::SettingsApply)
              QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
            else
              PropertiesBox->close();
          });
    case Away::HelpEscape:
    case Away::HelpCloseBox: {
      const qint64 pid = OpenHelp();
      if (pid == 0) return false;
      if (!CanDriveOtherWindows()) {
        CloseViewer(pid);
        return HelpGone();
      }
      // The viewer has the keyboard; Escape, or the window manager's key
      // for the close box, closes it.
      if (!QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, 5000))
        return false;
      const QString window = ViewerWindow(pid);
      if (window.isEmpty()) return false;
      XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
           away == Away::HelpEscape ? QStringLiteral("Escape") : QStringLiteral("alt+F4")});
      return HelpGone();
    }
    case Away::OtherApplication: {
      QWindow elsewhere;  // no window of the game is active while it is
      elsewhere.resize(50, 50);
      elsewhere.show();
      elsewhere.requestActivate();
      if (!QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000))
        return false;
      Form1->activateWindow();
      return true;
    }
  }
  return false;
}

// A dialog chain that ends back in the main window.
enum class Chain { SurrenderNewGame, SurrenderNewGameCancelled, NewGame, NewGameCancelled };

}  // namespace

Q_DECLARE_METATYPE(Away)
Q_DECLARE_METATYPE(Chain)

class ReactivationTest : public QObject {
  Q_OBJECT

 private slots:
  void focusComesBackToEnterKey_data();
  void focusComesBackToEnterKey();
  void aDialogClosedBeforeTheWindowManagerCameGivesTheKeysBack();
  void aKeyDisabledMeanwhileDoesNotGetItBack();
  void dialogsBelongToTheirOpener();
  void theMainWindowHasTheKeysAfterEveryChain_data();
  void theMainWindowHasTheKeysAfterEveryChain();
  void helpStaysUsableBesideADialog();
  void helpThatDoesNotStartIsSaidInWords();
  void initTestCase();
};

void ReactivationTest::focusComesBackToEnterKey_data() {
  QTest::addColumn<Away>("away");
  QTest::newRow("About, Return") << Away::AboutReturn;
  QTest::newRow("About, close box") << Away::AboutCloseBox;
  QTest::newRow("settings, Отмена") << Away::SettingsCancel;
  QTest::newRow("settings, Применить") << Away::SettingsApply;
  QTest::newRow("settings, close box") << Away::SettingsCloseBox;
  QTest::newRow("help, Escape") << Away::HelpEscape;
  QTest::newRow("help, close box") << Away::HelpCloseBox;
  QTest::newRow("another application") << Away::OtherApplication;
}

// A complete number typed puts the focus on "Ввод"; after a look at another
// window, Return still enters the number.
void ReactivationTest::focusComesBackToEnterKey() {
  QFETCH(Away, away);
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  Type(QStringLiteral("1234"));
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  QVERIFY(GoAwayAndBack(away));
  QVERIFY(MainWindowActive());
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  Press(Qt::Key_Return);
  QCOMPARE(Engine->Move, 1);
}

#ifdef ZUMBAROK_TEST_XCB
namespace {

// Counts the requests to activate `window` that the application hears
// back: on X11 a request to the window manager reaches its sender too, and
// Qt takes it for the activation itself.
class ActivationRequests : public QAbstractNativeEventFilter {
 public:
  ActivationRequests(xcb_connection_t* x, xcb_window_t window)
      : window_(window), atom_(XAtom(x, "_NET_ACTIVE_WINDOW")) {
    qApp->installNativeEventFilter(this);
  }
  ~ActivationRequests() override { qApp->removeNativeEventFilter(this); }
  int Seen() const { return seen_; }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* m = XEventOf<xcb_client_message_event_t>(type, message, XCB_CLIENT_MESSAGE);
    if (m != nullptr && m->window == window_ && m->type == atom_) ++seen_;
    return false;
  }

 private:
  xcb_window_t window_;
  xcb_atom_t atom_;
  int seen_ = 0;
};

}  // namespace
#endif

// A busy window manager may not have given a new dialog the keyboard yet
// when the dialog closes: the keyboard never left the main window, and the
// main window is active again afterwards, its keys as before.  The window
// manager (under-openbox.sh names its process) is held still from the
// moment the dialog is active until its showing has ended, the keyboard put
// back where it was before the dialog came.
void ReactivationTest::aDialogClosedBeforeTheWindowManagerCameGivesTheKeysBack() {
#ifdef ZUMBAROK_TEST_XCB
  HeldWindowManager wm;
  if (!wm.Available()) QSKIP("needs X11 and a window manager to hold (under-openbox.sh)");
  xcb_connection_t* x = wm.X();
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  Type(QStringLiteral("1234"));
  const auto main = xcb_window_t(Form1->winId());
  bool held = false;
  bool handedOn = true;
  QVERIFY(InModal(
      AboutBox, [] { Form1->About->trigger(); },
      [&] {
        held = wm.Hold();
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
        const bool moved = focus != nullptr && focus->focus != main;
        std::free(focus);
        if (moved) {
          // Qt hands the main window's keyboard on to the dialog, which
          // blocks it, by asking the held window manager: once that request
          // is heard, Qt counts the dialog active while the keyboard stays
          // on the main window, as a late window manager leaves them.
          ActivationRequests requests(x, xcb_window_t(AboutBox->winId()));
          xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, main, XCB_CURRENT_TIME);
          xcb_flush(x);
          handedOn = QTest::qWaitFor([&] { return requests.Seen() > 0; }, 2000);
        }
        AboutBox->close();
      }));
  QVERIFY(held);
  QVERIFY(handedOn);
  wm.Resume();
  QVERIFY(MainWindowActive());
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  Press(Qt::Key_Return);
  QCOMPARE(Engine->Move, 1);
#else
  QSKIP("needs X11");
#endif
}

// Surrendering from "Ввод" and starting a new game from the surrender dialog
// disables and enables the keys again: the window itself holds the focus
// afterwards, so that typed digits reach the keypad.
void ReactivationTest::aKeyDisabledMeanwhileDoesNotGetItBack() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  Type(QStringLiteral("1234"));
  QCOMPARE(FocusName(), QStringLiteral("Ввод"));
  ModalDriver driver;
  driver.WhenActive(HintBox, [&] {
    driver.WhenActive(NewBox, [] { Type(QStringLiteral("5678\n")); });
    QTest::mouseClick(HintBox->Button1, Qt::LeftButton);
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(DialogAccepted);
  QVERIFY(MainWindowActive());
  QCOMPARE(FocusName(), QStringLiteral("window"));
  Type(QStringLiteral("12"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
}

// Every window but the main one is a dialog without a minimise or maximise
// button, shown over the window it was opened from: the main window, or for
// the new game dialog opened from the surrender dialog, that dialog.
void ReactivationTest::dialogsBelongToTheirOpener() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  const QList<TForm*> dialogs = {NewBox,  HintBox,  WinBox,       LooseBox,
                                 DrawBox, AboutBox, PropertiesBox};
  for (TForm* d : dialogs) {
    QCOMPARE(d->windowType(), Qt::Dialog);
    QVERIFY2(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)),
             qPrintable(d->windowTitle()));
  }
  QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);

  fx.Play(4);
  ModalDriver driver;
  QWindow *hintOwner = nullptr, *newOwner = nullptr;
  driver.WhenActive(HintBox, [&] {
    hintOwner = HintBox->windowHandle()->transientParent();
    driver.WhenActive(NewBox, [&] {
      newOwner = NewBox->windowHandle()->transientParent();
      Press(Qt::Key_Escape);
    });
    QTest::mouseClick(HintBox->Button1, Qt::LeftButton);
  });
  Press(Qt::Key_F3);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(hintOwner, Form1->windowHandle());
  QCOMPARE(newOwner, HintBox->windowHandle());
}

void ReactivationTest::theMainWindowHasTheKeysAfterEveryChain_data() {
  QTest::addColumn<Chain>("chain");
  QTest::newRow("surrender, Конечно, new game") << Chain::SurrenderNewGame;
  QTest::newRow("surrender, Конечно, Escape") << Chain::SurrenderNewGameCancelled;
  QTest::newRow("F2, new game") << Chain::NewGame;
  QTest::newRow("F2, Escape") << Chain::NewGameCancelled;
}

// Under a window manager that loses the activation whenever a window leaves
// the screen, the main window has the keys after every dialog chain, ten
// times over: digits typed go into a game just started, F2 opens the new
// game dialog after a cancel.
void ReactivationTest::theMainWindowHasTheKeysAfterEveryChain() {
  QFETCH(Chain, chain);
  WindowFixture fx;
  QVERIFY(fx.Show());
  ActivationLosingWindowManager wm;
  const bool surrender =
      chain == Chain::SurrenderNewGame || chain == Chain::SurrenderNewGameCancelled;
  const bool accept = chain == Chain::SurrenderNewGame || chain == Chain::NewGame;
  for (int run = 1; run <= 10; ++run) {
    const QString at = QStringLiteral("run %1").arg(run);
    fx.Play(4);
    Type(QStringLiteral("1234"));  // the focus on "Ввод"
    ModalDriver driver;
    const std::function<void()> inNewBox = [accept] {
      if (accept)
        Type(QStringLiteral("5678\n"));
      else
        Press(Qt::Key_Escape);
    };
    if (surrender) {
      driver.WhenActive(HintBox, [&] {
        driver.WhenActive(NewBox, inNewBox);
        Press(Qt::Key_Return);  // on its first button, "Конечно"
      });
      Press(Qt::Key_F3);
    } else {
      driver.WhenActive(NewBox, inNewBox);
      Press(Qt::Key_F2);
    }
    QCOMPARE(driver.Missed(), 0);
    QCOMPARE(DialogAccepted, accept);
    QVERIFY2(
        QTest::qWaitFor([&] { return wm.Idle() && QApplication::activeWindow() == Form1; }, 3000),
        qPrintable(at));
    // A loss that comes late (a loaded machine) is taken back as well.
    QVERIFY2(QTest::qWaitFor(
                 [] { return QGuiApplication::focusWindow() == Form1->windowHandle(); }, 2000),
             qPrintable(at));
    if (accept) {
      QCOMPARE(FocusName(), QStringLiteral("window"));
      Type(QStringLiteral("12"));
      QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
    } else {
      ModalDriver again;
      bool opened = false;
      again.WhenActive(NewBox, [&] {
        opened = true;
        Press(Qt::Key_Escape);
      });
      Press(Qt::Key_F2);
      QVERIFY2(opened, qPrintable(at));
      QVERIFY(wm.Idle() || QTest::qWaitFor([&] { return wm.Idle(); }, 2000));
      QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 3000));
    }
  }
}

// While a modal dialog of the game is shown, the help beside it (a process
// of its own, opened before the dialog) can be activated, read with keys
// and closed; the dialog stays shown and the game's windows stay blocked.
void ReactivationTest::helpStaysUsableBesideADialog() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QString page;
  for (int i = 1; i <= 200; ++i) page += QStringLiteral("Строка справки %1\n\n").arg(i);
  QFile file(QStringLiteral("zumbhelp.hlp"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(page.toUtf8());
  file.close();
  fx.Play(4);
  const qint64 pid = OpenHelp();
  QVERIFY(pid != 0);
  Form1->activateWindow();
  QVERIFY(MainWindowActive());
  QStringList failures;
  auto check = [&](bool ok, const char* what) {
    if (!ok) failures << QString::fromUtf8(what);
  };
  ModalDriver driver;
  driver.WhenActive(PropertiesBox, [&] {
    // The game's windows are blocked: the main window takes no key and no
    // click.
    QTest::keyClick(Form1->windowHandle(), Qt::Key_F2);
    check(!NewBox->isVisible(), "F2 on the main window does nothing");
    QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Form1->Button1->mapTo(Form1, Form1->Button1->rect().center()));
    check(Form1->Edit->Text().isEmpty(), "a click on its key does nothing");
    check(Launcher()->ViewerId() == pid, "the help stays open");
    if (CanDriveOtherWindows()) {
      // The player clicks into the help (the window manager activates it)
      // and reads on with the keyboard.
      const QString window = ViewerWindow(pid);
      check(!window.isEmpty(), "the help's window is there");
      XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
      check(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, 5000),
            "the help takes the keyboard");
      QTest::qWait(50);  // nothing brings the dialog back over it
      check(QGuiApplication::focusWindow() == nullptr, "and keeps it");
      XDo({QStringLiteral("key"), QStringLiteral("Next")});
      check(Launcher()->ViewerId() == pid, "Page Down reads on");
      check(PropertiesBox->isVisible() && !PropertiesBox->isMinimized() &&
                PropertiesBox->InModalLoop(),
            "the dialog stays shown");
      // Escape closes the help; the keys go back to the dialog.
      XDo({QStringLiteral("key"), QStringLiteral("Escape")});
      check(HelpGone(), "Escape closes the help");
      check(QTest::qWaitFor([] { return QApplication::activeWindow() == PropertiesBox; }, 2000),
            "the dialog has the keys again");
    }
    Press(Qt::Key_Escape);  // the settings dialog has no cancel key
    check(PropertiesBox->isVisible(), "Escape does not close the settings");
    PropertiesBox->close();
  });
  Press(Qt::Key_F4);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
  QVERIFY(MainWindowActive());
}

// A viewer that cannot be started (here its program is missing) is said
// so in words, and the game plays on.
void ReactivationTest::helpThatDoesNotStartIsSaidInWords() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);
  const QString program = THelpLauncher::Program();
  QStringList errors;
  const auto restore = qScopeGuard([&, box = ShowErrorBox] {
    THelpLauncher::Program() = program;
    ShowErrorBox = box;
  });
  ShowErrorBox = [&](QWidget*, const QString&, const QString& text) { errors << text; };
  THelpLauncher::Program() = QDir::current().absoluteFilePath(QStringLiteral("no-such-program.exe"));
  QElapsedTimer clock;
  clock.start();
  Press(Qt::Key_F1);
  QVERIFY(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 5000));
  QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
  // In the game's language, naming the program.
  const QString said =
      QCoreApplication::translate("Help", "Справка не открылась: не удалось запустить %1 (%2).")
          .arg(QDir::toNativeSeparators(THelpLauncher::Program()), QStringLiteral("\x01"));
  QVERIFY2(errors[0].startsWith(said.section(u'\x01', 0, 0)), qPrintable(errors[0]));
  QCOMPARE(Launcher()->ViewerId(), 0);
  QVERIFY(MainWindowActive());
  Type(QStringLiteral("12"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("12"));
}

// The viewer started is the game built beside this test.
void ReactivationTest::initTestCase() {
  THelpLauncher::Program() = QDir::cleanPath(
      QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(ZUMBAROK_GAME_NAME)));
}

QTEST_MAIN(ReactivationTest)
#include "ReactivationTest.moc"
