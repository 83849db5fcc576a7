// SPDX-License-Identifier: GPL-3.0-or-later
// What comes from outside the game's handlers: SIGTERM, SIGINT and SIGHUP end
// the game as its Exit command does (the real game as a process, and inside
// modal dialogs and a save), and an exception that escapes a handler is
// shown in Russian while the game goes on.

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <new>
#include <stdexcept>

#include <signal.h>

#include "Guards.h"
#include "ModalDriver.h"
#include "PlayerNameFile.h"
#include "WindowFixture.h"

#ifdef ZUMBAROK_FAULTFS
#include "FaultFs.h"
#endif

namespace {

// A signal mask of a process from /proc/<pid>/status ("SigCgt", "SigIgn").
quint64 SignalMask(qint64 pid, const QByteArray& field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
  }
  return 0;
}

bool InMask(quint64 mask, int signal) {
  return (mask >> (signal - 1)) & 1U;
}

// Runs action on the first message box that becomes the active modal
// window within the time limit.
class MessageBoxWatch {
 public:
  explicit MessageBoxWatch(std::function<void(QMessageBox*)> action) {
    deadline_.setRemainingTime(20000);
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this, action = std::move(action)] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        poll_.stop();
        seen = true;
        action(box);
      } else if (deadline_.hasExpired()) {
        poll_.stop();
      }
    });
    poll_.start();
  }
  bool seen = false;

 private:
  QTimer poll_;
  QDeadlineTimer deadline_;
};

// Runs a function when it gets a QEvent::User, through the application's
// event delivery as any handler of the game is run.
class Handler : public QObject {
 public:
  explicit Handler(std::function<void()> body) : body_(std::move(body)) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    body_();
    return true;
  }

 private:
  std::function<void()> body_;
};

void RaiseTerm() {
  std::raise(SIGTERM);
}

enum class Scene { NewGame, Settings, NewGameOverSurrender, WarningOverSettings };
enum class Fault { OutOfMemory, Other };

}  // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(Fault)

class GuardsTest : public QObject {
  Q_OBJECT

 private slots:
  void signalEndsTheGame_data();
  void signalEndsTheGame();
  void signalEndsModalLoops_data();
  void signalEndsModalLoops();
  void signalDuringASaveLetsItFinish();
  void signalEndsTheGameWhileTheDiskHangs_data();
  void signalEndsTheGameWhileTheDiskHangs();
  void exceptionIsShownAndTheGameGoesOn_data();
  void exceptionIsShownAndTheGameGoesOn();
};

void GuardsTest::signalEndsTheGame_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<bool>("hangupIgnored");  // as under nohup
  QTest::addColumn<bool>("storm");          // the signal again and again until the end
  QTest::addColumn<bool>("readerGone");     // its error output a pipe nobody reads
  QTest::newRow("SIGTERM") << SIGTERM << false << false << false;
  QTest::newRow("SIGINT") << SIGINT << false << false << false;
  QTest::newRow("SIGHUP") << SIGHUP << false << false << false;
  QTest::newRow("SIGTERM, SIGHUP ignored from the start") << SIGTERM << true << false << false;
  QTest::newRow("SIGTERM again and again") << SIGTERM << false << true << false;
  QTest::newRow("SIGINT again and again") << SIGINT << false << true << false;
  QTest::newRow("error output a pipe whose reader has gone") << SIGTERM << false << false << true;
}

// The built game, started as a player would start it, exits normally with
// status 0.
void GuardsTest::signalEndsTheGame() {
  QFETCH(int, signal);
  QFETCH(bool, hangupIgnored);
  QFETCH(bool, storm);
  QFETCH(bool, readerGone);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QProcess game;
  game.setProgram(QStringLiteral(ZUMBAROK_GAME));
  game.setWorkingDirectory(dir.path());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  game.setProcessEnvironment(environment);
  // Whatever this test process does with signals, the game starts with the
  // defaults, as from a desktop or a terminal.
  game.setChildProcessModifier([hangupIgnored, readerGone] {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) std::signal(s, SIG_DFL);
    if (hangupIgnored) std::signal(SIGHUP, SIG_IGN);
    if (readerGone) {
      // A launcher that closed its end of the game's log: every warning the
      // game writes meets a broken pipe.
      int ends[2];
      if (::pipe(ends) == 0) {
        ::close(ends[0]);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[1]);
      }
    }
  });
  game.start();
  QVERIFY(game.waitForStarted());
  const qint64 pid = game.processId();

  // Ready once it has set up all three signals, one after the other: before
  // that a signal would just kill it.  SIGHUP is set up either way, caught or
  // left ignored.
  const bool ready = QTest::qWaitFor(
      [&] {
        if (game.state() != QProcess::Running) return true;
        const quint64 caught = SignalMask(pid, "SigCgt");
        return InMask(caught, SIGTERM) && InMask(caught, SIGINT) &&
               (InMask(caught, SIGHUP) || InMask(SignalMask(pid, "SigIgn"), SIGHUP));
      },
      60000);
  QVERIFY2(ready && game.state() == QProcess::Running,
           qPrintable(QStringLiteral("the game does not catch SIGTERM; it said: ") +
                      QString::fromLocal8Bit(game.readAllStandardError())));
  const quint64 caught = SignalMask(pid, "SigCgt");
  const quint64 ignored = SignalMask(pid, "SigIgn");
  QCOMPARE(InMask(caught, SIGINT), true);
  QCOMPARE(InMask(caught, SIGHUP), !hangupIgnored);
  QCOMPARE(InMask(ignored, SIGHUP), hangupIgnored);

  QCOMPARE(InMask(ignored, SIGPIPE), true);
  if (readerGone) {
    // Warnings written now and at the end meet the broken pipe.
    QTest::qWait(200);
    QCOMPARE(game.state(), QProcess::Running);
  }

  QCOMPARE(::kill(static_cast<pid_t>(pid), signal), 0);
  if (storm) {
    // Every millisecond until it has gone (a zombie still takes signals):
    // no signal, however late in the game's end, may kill it.
    for (int i = 0; i < 2000; ++i) {
      if (::kill(static_cast<pid_t>(pid), signal) != 0) break;
      ::usleep(1000);
      QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
      if (!status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ")) break;
    }
  }
  QVERIFY2(game.waitForFinished(30000), "the game goes on after the signal");
  QCOMPARE(game.exitStatus(), QProcess::NormalExit);
  QCOMPARE(game.exitCode(), 0);
}

void GuardsTest::signalEndsModalLoops_data() {
  QTest::addColumn<Scene>("scene");
  QTest::newRow("new game dialog") << Scene::NewGame;
  QTest::newRow("settings") << Scene::Settings;
  QTest::newRow("new game dialog over the surrender dialog") << Scene::NewGameOverSurrender;
  QTest::newRow("warning box over the settings") << Scene::WarningOverSettings;
}

// A signal that comes while dialogs are open ends each of them as cancelled,
// as the Exit command would: the key press that opened them returns.
void GuardsTest::signalEndsModalLoops() {
  QFETCH(Scene, scene);
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  std::unique_ptr<MessageBoxWatch> watch;
  bool stuck = false;
  switch (scene) {
    case Scene::NewGame:
      driver.WhenActive(NewBox, RaiseTerm, 20000);
      Press(Qt::Key_F2);
      break;
    case Scene::Settings:
      driver.WhenActive(PropertiesBox, RaiseTerm, 20000);
      Press(Qt::Key_F4);
      break;
    case Scene::NewGameOverSurrender:
      fx.Play(4);
      driver.WhenActive(
          HintBox, [] { QTest::mouseClick(HintBox->Button1, Qt::LeftButton); }, 20000);
      driver.WhenActive(NewBox, RaiseTerm, 20000);
      Press(Qt::Key_F3);
      break;
    case Scene::WarningOverSettings:
      // A folder named bulls.cfg: the save fails and the real warning shows.
      QVERIFY(QDir().mkdir(kPlayerNameFile));
      watch = std::make_unique<MessageBoxWatch>([&stuck](QMessageBox* box) {
        RaiseTerm();
        // Should the box outlive the signal, it is closed here, late.
        QTimer::singleShot(10000, box, [&stuck, box] {
          stuck = true;
          box->reject();
        });
      });
      driver.WhenActive(
          PropertiesBox, [] { QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton); }, 20000);
      Press(Qt::Key_F4);
      QVERIFY(watch->seen);
      QVERIFY2(!stuck, "the warning box stayed open after the signal");
      break;
  }
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(QTest::qWaitFor([] { return Application->Terminated(); }, 10000));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<TForm*>(w)) QVERIFY(!form->InModalLoop());
    if (w != Form1) QVERIFY2(!w->isVisible(), w->metaObject()->className());
  }
  QVERIFY(!DialogAccepted);
}

// SIGTERM between the write of the record and the rename: the save runs to
// its end, no temporary file stays, and then the game ends.
void GuardsTest::signalDuringASaveLetsItFinish() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  struct HookReset {
    ~HookReset() { BeforePlayerNameCommit = nullptr; }
  } reset;
  bool raised = false;
  BeforePlayerNameCommit = [&] {
    raised = true;
    RaiseTerm();
  };
  ModalDriver driver;
  driver.WhenActive(
      PropertiesBox,
      [] {
        PropertiesBox->Edit1->setText(QStringLiteral("Новый"));
        QTest::mouseClick(PropertiesBox->Button1, Qt::LeftButton);
      },
      20000);
  Press(Qt::Key_F4);
  QCOMPARE(driver.Missed(), 0);
  QVERIFY(raised);
  QVERIFY(QTest::qWaitFor([] { return Application->Terminated(); }, 10000));
  QCOMPARE(ReadPlayerNameFile(PlayerNameFilePath().path).name,
           std::optional<QString>(QStringLiteral("Новый")));
  QCOMPARE(QFileInfo(QFile::decodeName(PlayerNameFilePath().path))
               .dir()
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{kPlayerNameFile});
}

namespace {

// The state of a thread of a process ('R', 'S', 'D', 'Z', ...), or 0 when
// it has gone.
char ThreadState(qint64 pid, qint64 tid) {
  QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const qsizetype end = line.lastIndexOf(')');
  return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : 0;
}

}  // namespace

void GuardsTest::signalEndsTheGameWhileTheDiskHangs_data() {
  QTest::addColumn<int>("signal");
  QTest::addColumn<QString>("rule");
  QTest::newRow("SIGTERM, bulls.cfg looked at")
      << SIGTERM << QStringLiteral("getattr /bulls.cfg hang");
  QTest::newRow("SIGINT, bulls.cfg read") << SIGINT << QStringLiteral("read /bulls.cfg hang");
  QTest::newRow("SIGHUP, bulls.cfg opened") << SIGHUP << QStringLiteral("open /bulls.cfg hang");
}

// The built game, started where bulls.cfg does not answer: a signal ends it
// as cleanly as the kernel allows.  Its own thread ends at once, as after
// Exit; the thread stuck in the file system cannot be ended by anyone (not
// even SIGKILL) until the file system answers, and only then does the
// process go, with status 0.
void GuardsTest::signalEndsTheGameWhileTheDiskHangs() {
#ifndef ZUMBAROK_FAULTFS
  QSKIP("built without libfuse3: no file system that hangs");
#else
  QFETCH(int, signal);
  QFETCH(QString, rule);
  QTemporaryDir work;
  FaultFs fs(work.path().toStdString());
  if (!fs.ok()) QSKIP(fs.why().c_str());
  {
    QFile f(QString::fromStdString(fs.Backing()) + QStringLiteral("/bulls.cfg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(*RecordFromName(QStringLiteral("Старый")));
  }
  fs.SetRules(rule.toStdString() + '\n');
  QProcess game;
  game.setProgram(QStringLiteral(ZUMBAROK_GAME));
  game.setWorkingDirectory(QString::fromStdString(fs.Mount()));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("ZUMBAROK_FILE_DEADLINE_MS"),
                     QString::number(kTestFileDeadlineMs));
  // Under the sanitizers, the leak check at the end stops every thread
  // first, and waits for ever for the one that the kernel holds.
  if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
  game.setProcessEnvironment(environment);
  game.setChildProcessModifier([] {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_DFL);
  });
  game.start();
  QVERIFY(game.waitForStarted());
  const qint64 pid = game.processId();
  QVERIFY2(fs.WaitFor(" hang", 30000), fs.Log().c_str());
  QVERIFY(QTest::qWaitFor(
      [&] {
        const quint64 caught = SignalMask(pid, "SigCgt");
        return InMask(caught, SIGTERM) && InMask(caught, SIGINT) && InMask(caught, SIGHUP);
      },
      30000));

  QElapsedTimer clock;
  clock.start();
  QCOMPARE(::kill(static_cast<pid_t>(pid), signal), 0);
  const bool mainThreadEnded = QTest::qWaitFor(
      [&] {
        const char state = ThreadState(pid, pid);
        return state == 'Z' || state == 0;
      },
      10000);
  const qint64 ended = clock.elapsed();
  qInfo("the game's own thread ended %lld ms after the signal", ended);
  QVERIFY2(mainThreadEnded, "the game's thread goes on after the signal");

  fs.SetRules("");
  QVERIFY2(game.waitForFinished(10000), "the process does not end once the disk answers");
  qInfo("the process ended %lld ms after the signal, the disk answering at %lld ms",
        clock.elapsed(), ended);
  QCOMPARE(game.exitStatus(), QProcess::NormalExit);
  QCOMPARE(game.exitCode(), 0);
#endif
}

void GuardsTest::exceptionIsShownAndTheGameGoesOn_data() {
  QTest::addColumn<Fault>("fault");
  QTest::addColumn<bool>("realBox");  // else the box is caught before it shows
  QTest::addColumn<QString>("says");
  QTest::newRow("out of memory") << Fault::OutOfMemory << false
                                 << QStringLiteral("Недостаточно памяти");
  QTest::newRow("another error") << Fault::Other << false << QStringLiteral("Внутренняя ошибка");
  QTest::newRow("out of memory, the real box")
      << Fault::OutOfMemory << true << QStringLiteral("Недостаточно памяти");
}

void GuardsTest::exceptionIsShownAndTheGameGoesOn() {
  QFETCH(Fault, fault);
  QFETCH(bool, realBox);
  QFETCH(QString, says);
  WindowFixture fx;
  QVERIFY(fx.Show());
  fx.Play(4);

  struct Shown {
    QWidget* parent = nullptr;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };
  std::vector<Shown> shown;
  const auto saved = ShowErrorBox;
  struct BoxReset {
    const decltype(ShowErrorBox)& saved;
    ~BoxReset() { ShowErrorBox = saved; }
  } reset{saved};
  // A real box is answered as the player would, by its button.
  bool uncaught = false;
  MessageBoxWatch watch([&](QMessageBox* box) {
    if (realBox)
      shown.push_back({box->parentWidget(), box->windowTitle(), box->text(), box->icon()});
    else
      uncaught = true;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  if (!realBox) {
    ShowErrorBox = [&](QWidget* parent, const QString& title, const QString& text) {
      shown.push_back({parent, title, text, QMessageBox::Critical});
    };
  }

  Handler handler([fault] {
    if (fault == Fault::OutOfMemory) throw std::bad_alloc();
    throw std::runtime_error("help page 3 is damaged");
  });
  QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
  QVERIFY(QTest::qWaitFor([&] { return !shown.empty() || uncaught; }, 20000));
  QVERIFY2(!uncaught, "a box was shown that ShowErrorBox does not stand for");
  QCOMPARE(shown.size(), std::size_t{1});
  const Shown& box = shown.front();
  QVERIFY2(box.text.startsWith(says), qPrintable(box.text));
  QVERIFY2(!box.text.contains(QStringLiteral("bad_alloc")), qPrintable(box.text));
  if (fault == Fault::Other)
    QVERIFY2(box.text.contains(QStringLiteral("help page 3 is damaged")), qPrintable(box.text));
  QCOMPARE(box.title, QStringLiteral("Зумбарок"));
  QCOMPARE(box.parent, Form1);
  QCOMPARE(box.icon, QMessageBox::Critical);

  // The game goes on: the box is gone, a digit typed reaches the entry field
  // and the next handler runs as usual.
  QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
  // Offscreen, no window manager hands the activation back once the box is
  // gone.
  Form1->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(Form1));
  Type(QStringLiteral("1"));
  QCOMPARE(Form1->Edit->Text(), QStringLiteral("1"));
  QVERIFY(!Application->Terminated());
}

int main(int argc, char** argv) {
  // The game's own application object, whose notify() catches what escapes.
  TQtApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  GuardsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "GuardsTest.moc"
