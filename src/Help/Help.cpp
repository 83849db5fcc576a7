// SPDX-License-Identifier: GPL-3.0-or-later
#include "Help.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif
#ifdef ZUMBAROK_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include "Application.h"
#include "Form.h"
#include "Guards.h"
#include "HelpViewer.h"
#include "Logging.h"

namespace {

const QString kOwnerOption = QStringLiteral("help-owner");
const QString kPlaceOption = QStringLiteral("help-place");

}  // namespace

// ---------------------------------------------------------------------------
// The game's side

namespace {

// The viewers ended that have not gone yet.  A process stuck in the kernel
// (on a disk that does not answer) does not end even when killed, and
// QProcess waits for its process to end when it is destroyed: so a viewer's
// QProcess is destroyed only once the viewer has gone, and those still there
// when the game ends are left as they are (kept here, reachable).
QList<QProcess*>& Abandoned() {
  static auto* abandoned = new QList<QProcess*>;
  return *abandoned;
}

void Abandon(QProcess* process) {
  process->disconnect();
  process->kill();
  process->setParent(nullptr);
  Abandoned().append(process);
  QObject::connect(process, &QProcess::finished, process, [process] {
    Abandoned().removeOne(process);
    process->deleteLater();
  });
}

}  // namespace

THelpLauncher::THelpLauncher(QWidget* owner) : QObject(owner), owner_(owner) {}

THelpLauncher::~THelpLauncher() {
  End();
}

QString& THelpLauncher::Program() {
  static QString program = QCoreApplication::applicationFilePath();
  return program;
}

std::chrono::milliseconds& THelpLauncher::AnswerTime() {
  static std::chrono::milliseconds answer = kHelpViewerAnswer;
  return answer;
}

qint64 THelpLauncher::ViewerId() const {
  return viewer_ != nullptr ? viewer_->processId() : 0;
}

void THelpLauncher::Show(const QString& helpFile) {
  if (viewer_ != nullptr) {
    const bool late = waiting_.isValid() &&
                      waiting_.elapsed() >= AnswerTime().count();
    if (!late) {
#ifdef Q_OS_WIN
      // The viewer may bring its window to the front: it is the player's
      // F1 that asks for it.
      ::AllowSetForegroundWindow(DWORD(viewer_->processId()));
#endif
      if (viewer_->state() == QProcess::Running) viewer_->write("show\n");
      if (!waiting_.isValid()) waiting_.start();
      return;
    }
    qCDebug(lcHelp) << "the help viewer" << ViewerId() << "did not answer: replaced";
    End();
  }
  Start(helpFile);
}

void THelpLauncher::Start(const QString& helpFile) {
  const QWidget* window = owner_->window();
  const QPoint place = HelpPlace(window);
  auto* viewer = new QProcess(this);
  viewer_ = viewer;
  viewer->setProgram(Program());
  viewer->setArguments({kHelpViewerOption, QStringLiteral("--") + kOwnerOption,
                        QString::number(quint64(window->winId())),
                        QStringLiteral("--") + kPlaceOption,
                        QStringLiteral("%1,%2").arg(place.x()).arg(place.y()),
                        QStringLiteral("--"), helpFile});
  // What the viewer logs goes where the game's own log goes, never into a
  // buffer of the game's.
  viewer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(viewer, &QProcess::readyReadStandardOutput, this, &THelpLauncher::Read);
  connect(viewer, &QProcess::finished, this, [this, viewer](int code, QProcess::ExitStatus how) {
    qCDebug(lcHelp) << "the help viewer" << viewer->processId() << "ended:" << how << code;
    if (viewer == viewer_) End();
  });
  connect(viewer, &QProcess::errorOccurred, this, [this, viewer](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || viewer != viewer_) return;
    qCWarning(lcHelp).noquote() << "the help viewer did not start:" << viewer->errorString();
    const QString program = QDir::toNativeSeparators(viewer->program());
    const QString why = viewer->errorString();
    End();
    ShowErrorBox(owner_, Application != nullptr ? Application->Title() : QString(),
                 QCoreApplication::translate("Help", "Справка не открылась: не удалось запустить "
                                                     "%1 (%2).")
                     .arg(program, why));
  });
  waiting_.start();
  viewer->start();
  qCDebug(lcHelp) << "the help viewer is starting:" << viewer->state();
}

void THelpLauncher::End() {
  waiting_.invalidate();
  QProcess* viewer = viewer_;
  if (viewer == nullptr) return;
  viewer_ = nullptr;
  if (viewer->state() == QProcess::NotRunning)
    viewer->deleteLater();
  else
    Abandon(viewer);
  emit ViewerGone();
}

void THelpLauncher::Read() {
  while (viewer_ != nullptr && viewer_->canReadLine()) {
    const QByteArray line = viewer_->readLine(64).trimmed();
    if (line == "shown") {
      waiting_.invalidate();
      emit ViewerShown();
    }
  }
  // A line longer than any the viewer says is not kept.
  if (viewer_ != nullptr && viewer_->bytesAvailable() > 64) viewer_->readAll();
}

// ---------------------------------------------------------------------------
// The viewer's side

bool IsHelpViewerCall(int argc, char** argv) {
  return argc > 1 && QString::fromLocal8Bit(argv[1]) == kHelpViewerOption;
}

namespace {

#ifdef Q_OS_WIN
// The game's process, once the viewer knows its window.
DWORD gameProcess = 0;
#endif

// Puts the viewer's window in the game window's keeping: transient for it
// on X11, owned by it on Windows, so that it stays above the game and goes
// down with it.  (Qt marks only dialogs and tool windows transient, and
// only for a window of its own process.)
void BelongTo(QWidget* viewer, quint64 owner) {
  if (owner == 0) return;
  const WId self = viewer->winId();
#ifdef Q_OS_WIN
  ::SetWindowLongPtrW(reinterpret_cast<HWND>(self), GWLP_HWNDPARENT, LONG_PTR(owner));
  ::GetWindowThreadProcessId(reinterpret_cast<HWND>(owner), &gameProcess);
  if (gameProcess != 0) ::AllowSetForegroundWindow(gameProcess);
#elif defined(ZUMBAROK_HAVE_XCB)
  if (QGuiApplication::platformName() != u"xcb") return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  const xcb_window_t game = xcb_window_t(owner);
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(self),
                      XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &game);
  xcb_flush(x11->connection());
#else
  Q_UNUSED(self);
#endif
}

// Ends the viewer's loop when its window is closed.
class TClosing : public QObject {
 public:
  explicit TClosing(QEventLoop* loop) : loop_(loop) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) loop_->quit();
    return false;
  }

 private:
  QEventLoop* loop_;
};

}  // namespace

void RaiseViewer(QWidget* viewer) {
  if (viewer->isMinimized()) viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
  ShowWindow(viewer);
  viewer->raise();
  viewer->activateWindow();
#ifdef Q_OS_WIN
  // The game may take the foreground back from its viewer, as a click on
  // it would.
  if (gameProcess != 0) ::AllowSetForegroundWindow(gameProcess);
#endif
}

namespace {

// The viewer's line to the game: its standard input and output.  Each line
// the game sends is handed to `line`; `gone` is called once the game is
// gone (the input's end, or an error reading it).
class TGameLink : public QObject {
 public:
  TGameLink(std::function<void(const QByteArray&)> line, std::function<void()> gone)
      : line_(std::move(line)), gone_(std::move(gone)) {
#ifdef Q_OS_WIN
    // An anonymous pipe cannot be waited on: it is looked at now and then.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Take(); });
    timer->start(50);
#else
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { Take(); });
#endif
  }

  void Say(const QByteArray& line) {
    const QByteArray bytes = line + '\n';
#ifdef Q_OS_WIN
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.constData(), DWORD(bytes.size()),
                &written, nullptr);
#else
    // A few bytes to a pipe that the game reads: written whole at once.
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, bytes.constData(), bytes.size());
#endif
  }

 private:
  void Take() {
    if (ended_) return;
    char buffer[256];
    qint64 n = -1;
#ifdef Q_OS_WIN
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD available = 0;
    if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
      n = 0;
    } else if (available == 0) {
      return;
    } else {
      DWORD got = 0;
      n = ::ReadFile(input, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)
              ? qint64(got)
              : 0;
    }
#else
    n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
#endif
    if (n <= 0) {
      ended_ = true;
      gone_();
      return;
    }
    pending_.append(buffer, n);
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
      const QByteArray line = pending_.left(end).trimmed();
      pending_.remove(0, end + 1);
      line_(line);
    }
    // No line the game says is this long.
    if (pending_.size() > 64) pending_.clear();
  }

  std::function<void(const QByteArray&)> line_;
  std::function<void()> gone_;
  QByteArray pending_;
  bool ended_ = false;
};

}  // namespace

int RunHelpViewer() {
  TApplication application;
  Application->Initialize();
  // Nothing of the viewer's is to be kept: a signal to end ends it at once.
  std::signal(SIGTERM, SIG_DFL);
#ifndef Q_OS_WIN
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
#endif
  QCommandLineParser parser;
  parser.addOption({QStringList{QStringLiteral("help-viewer")}, QString()});
  parser.addOption({QStringList{kOwnerOption}, QString(), QStringLiteral("window")});
  parser.addOption({QStringList{kPlaceOption}, QString(), QStringLiteral("x,y")});
  parser.addPositionalArgument(QStringLiteral("file"), QString());
  if (!parser.parse(QCoreApplication::arguments()) || parser.positionalArguments().size() != 1) {
    qCWarning(lcHelp).noquote() << "help viewer:" << parser.errorText();
    return 2;
  }
  THelpViewer viewer;
  const QStringList place = parser.value(kPlaceOption).split(u',');
  OpenViewer(&viewer, parser.positionalArguments().constFirst(),
             place.size() == 2 ? QPoint(place[0].toInt(), place[1].toInt()) : QPoint());
  // After Qt has shown the window: on X11 showing it takes away a mark
  // that Qt did not set itself.
  BelongTo(&viewer, parser.value(kOwnerOption).toULongLong());

  // While the game is there, the viewer answers its F1s; once it is gone
  // (ended, crashed, killed), so is the viewer.  Closing the window ends
  // the viewer too.
  QEventLoop loop;
  TGameLink* link = nullptr;
  link = new TGameLink(
      [&](const QByteArray& line) {
        if (line != "show") return;
        RaiseViewer(&viewer);
        link->Say("shown");
      },
      [&] { loop.quit(); });
  const std::unique_ptr<TGameLink> owned(link);
  link->Say("shown");
  TClosing closing(&loop);
  viewer.installEventFilter(&closing);
  loop.exec();
  return 0;
}
