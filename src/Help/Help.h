// SPDX-License-Identifier: GPL-3.0-or-later
// The help, shown by a viewer that runs as a process of its own: this
// executable started again with kHelpViewerOption.  The game starts it on
// the first F1 and never waits on it: whatever the viewer does with a help
// document (lays it out for minutes, crashes, hangs on a disk), the game's
// window goes on answering.  Later F1s bring the same viewer forward; a
// viewer that has not answered the F1 before within kHelpViewerAnswer is
// ended and a new one started in its place; the viewer ends with the game,
// and ends itself when the game is gone.  Its window belongs to the game's
// where the platform allows (transient for it on X11, owned by it on
// Windows), so that it stays beside the game.
//
// The two talk over the viewer's standard input and output, in lines: the
// game says "show", the viewer answers "shown" each time it has shown itself
// (and once when it first has).  The end of its input tells the viewer that
// the game is gone.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

class QPoint;
class QProcess;
class QWidget;
class THelpViewer;

// The option that makes the game's executable the help viewer.
inline const QString kHelpViewerOption = QStringLiteral("--help-viewer");

// How long a viewer may take to answer an F1 before the next F1 replaces it.
inline constexpr std::chrono::milliseconds kHelpViewerAnswer{1000};

// The viewer of the game's window `owner`, made on the first ShowHelp and
// owned by that window; ended when the window is destroyed.
class THelpLauncher : public QObject {
  Q_OBJECT

 public:
  explicit THelpLauncher(QWidget* owner);
  ~THelpLauncher() override;

  // F1: shows the help file of that name in the viewer, starting one when
  // there is none (or the one there did not answer), otherwise bringing it
  // forward.  Returns at once.
  void Show(const QString& helpFile);

  // The program started as the viewer, with kHelpViewerOption: this
  // executable, unless a test put another in its place.
  static QString& Program();
  // How long a viewer may take to answer: kHelpViewerAnswer, unless a test
  // that replaces viewers on a disk it simulates shortened it.
  static std::chrono::milliseconds& AnswerTime();

  // The viewer's process id; 0 while there is none.
  qint64 ViewerId() const;
  // Whether the viewer has answered every F1 so far.
  bool Answered() const { return !waiting_.isValid(); }

 signals:
  // The viewer said it is shown (tests wait for it).
  void ViewerShown();
  // The viewer is gone: closed, ended or replaced.
  void ViewerGone();

 private:
  void Start(const QString& helpFile);
  void End();
  void Read();

  QWidget* owner_;
  QPointer<QProcess> viewer_;
  // Since when an F1 (or the start) waits for the viewer's answer; invalid
  // while none does.
  QElapsedTimer waiting_;
};

// Opens the help file in the viewer of `owner`, without blocking (F1).
THelpLauncher* ShowHelp(QWidget* owner, const QString& helpFile);

// Where the viewer of the game's window `owner` opens: beside it, a little
// down and to the right.
QPoint HelpPlace(const QWidget* owner);

// What the viewer's process does with its window as it starts: places it at
// `place` (within the screen), shows the help file found by that name in it,
// and brings it forward.
void OpenViewer(THelpViewer* viewer, const QString& helpFile, QPoint place);

// What the viewer's process does on a later F1: brings the viewer to the
// front, restored if it was minimised.
void RaiseViewer(QWidget* viewer);

// Whether the process was started as the help viewer.
bool IsHelpViewerCall(int argc, char** argv);
// The viewer's process: shows the help and runs until its window is closed
// or the game is gone.  Returns the process's exit status.
int RunHelpViewer();
