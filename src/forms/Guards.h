// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the application from outside its windows' handlers: a signal
// that asks the process to end, and an exception that escapes a handler.
// The exception handling of the game is all here: TQtApplication::notify
// catches what escapes a handler (main catches what escapes the start), and
// TApplication::ShowException reports either through ShowExceptionBox.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QSocketNotifier;
class QWidget;

// While one lives, SIGTERM, SIGINT and SIGHUP (the session logging out,
// Ctrl+C in a terminal, the terminal closing) end the application as its
// Exit command does: the handler that runs finishes, every modal loop ends
// as cancelled, and the main loop ends, so the process exits normally.
//
// The signal handler only writes a byte to a pipe, which is all it may
// safely do; the event loop reads the pipe and calls
// TApplication::Terminate.  A save that is under way when the signal comes
// thus runs to its end, or to its deadline, before anything else happens;
// one that still runs after its deadline is given that long once more
// before the process ends (FinishFileWork), and what it leaves where the
// disk never answers again is removed by a later save.  A signal that was
// ignored when this object was made (nohup, a shell's background job) stays
// ignored.  The handler stays installed after the object has gone, doing
// nothing: the process is then on its way out, and a second signal must not
// kill it half-way through its clean end.  Needs the QApplication, which main
// makes before the TApplication that keeps one of these for its lifetime.
class TTerminationSignals : public QObject {
  Q_OBJECT

 public:
  TTerminationSignals();
  ~TTerminationSignals() override;
  TTerminationSignals(const TTerminationSignals&) = delete;
  TTerminationSignals& operator=(const TTerminationSignals&) = delete;

 private:
  void Terminate();

  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};

// Called before the process ends at once at the session's end (Windows):
// waits, within its deadline, for file work still under way.  main sets it;
// empty, nothing is waited for.
extern std::function<void()> FinishFileWork;

// Ends the application as its Exit command does, on the user-interface
// thread: the handler that runs finishes, every modal loop ends as
// cancelled, and the main loop ends.  What a signal or the session's end
// comes to.
void EndTheGame();

// A write to a pipe or socket whose reader has gone (the game's error
// output piped into a launcher that closed its end) fails with EPIPE instead
// of killing the process with SIGPIPE.  Called first thing in main.
void IgnoreBrokenPipes();

// What the error box says of an exception that escaped a handler or the
// start: in the game's language, what went wrong, and the exception's own
// text when it can help.
QString ExceptionMessage(const std::exception& e);

// Shows the error box of an exception, ExceptionMessage(e), over `parent`
// with the caption `title`, through ShowErrorBox.
void ShowExceptionBox(QWidget* parent, const QString& title, const std::exception& e);

// Shows the error box: a critical message box by default; tests put their
// own function in its place.
extern std::function<void(QWidget* parent, const QString& title, const QString& text)> ShowErrorBox;

// The Qt application of the process.  An exception that escapes an event
// handler is shown in the error box (TApplication::ShowException) and the
// message loop goes on.
class TQtApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};
