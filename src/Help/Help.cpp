// SPDX-License-Identifier: GPL-3.0-or-later
#include "Help.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QWidget>

#include <functional>
#include <memory>

#include "Application.h"
#include "Form.h"
#include "Guards.h"
#include "HelpProcess.h"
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
      // The viewer may bring its window to the front: it is the player's
      // F1 that asks for it.
      AllowToFront(viewer_->processId());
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

// Puts the viewer's window in the game window's keeping (PutInKeepingOf).
void BelongTo(QWidget* viewer, quint64 owner) {
  if (owner == 0) return;
  PutInKeepingOf(viewer->winId(), owner);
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
  AllowGameToFront();
}

namespace {

// The viewer's line to the game: its standard input and output.  Each line
// the game sends is handed to `line`; `gone` is called once the game is
// gone (the input's end, or an error reading it).
class TGameLink : public QObject {
 public:
  TGameLink(std::function<void(const QByteArray&)> line, std::function<void()> gone)
      : line_(std::move(line)), gone_(std::move(gone)) {
    WatchGameInput(this, [this] { Take(); });
  }

  void Say(const QByteArray& line) { WriteGameOutput(line + '\n'); }

 private:
  void Take() {
    if (ended_) return;
    char buffer[256];
    const qint64 n = ReadGameInput(buffer, sizeof buffer);
    if (n < 0) return;  // nothing yet
    if (n == 0) {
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
  EndViewerOnSignals();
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
