// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the game from outside on Windows: the session ending (log-off,
// shut-down, restart) and a console's control events (Ctrl+C, Ctrl+Break,
// the console closing) end it as SIGTERM does on the POSIX systems.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QMetaObject>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "Application.h"
#include "Guards.h"

namespace {

// The living object, for the console's handler, which Windows calls on a
// thread of its own; `ended` tells that handler that the object has gone,
// the game being on its way out.
std::mutex mutex;
std::condition_variable endedChanged;
QObject* living = nullptr;
bool ended = false;

// How long the console's handler keeps the process alive after the console
// closes, the user logs off or the system shuts down: Windows ends the
// process when the handler returns, and after 5 s at the latest.
constexpr std::chrono::milliseconds kCloseGrace{4000};

BOOL WINAPI OnConsoleControl(DWORD event) {
  std::unique_lock lock(mutex);
  if (living == nullptr) return FALSE;  // the system's default: the process exits
  // Queued to the user-interface thread, where it runs between two events,
  // as a signal's wake-up does on the POSIX systems.
  QMetaObject::invokeMethod(living, &EndTheGame, Qt::QueuedConnection);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    endedChanged.wait_for(lock, kCloseGrace, [] { return ended; });
  return TRUE;
}

// The session's end.  Windows first asks every program whether the session
// may end (WM_QUERYENDSESSION): the game agrees, as it has nothing to save,
// and goes on, since another program may still refuse.  Then it says that
// the session does end (WM_ENDSESSION): once a program has answered that,
// Windows may end it at any moment, so the game ends there, before it
// answers: every loop is told to end, as on a signal, a save still under
// way after its deadline is waited for (within the deadline once more), and
// the process exits with success, since the loops could only unwind after
// the answer.
class SessionEnd : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_ENDSESSION || msg->wParam == FALSE) return false;
    {
      std::lock_guard lock(mutex);
      if (living == nullptr) return false;  // the game is on its way out already
    }
    EndTheGame();
    if (FinishFileWork) FinishFileWork();
    std::fflush(nullptr);
    ::ExitProcess(0);
  }
};

}  // namespace

TTerminationSignals::TTerminationSignals() {
  {
    std::lock_guard lock(mutex);
    if (living != nullptr) return;  // one at a time
    living = this;
    ended = false;
  }
  // Installed once for the process; it finds nothing to end once this
  // object has gone (Application is then null).
  static SessionEnd sessionEnd;
  qApp->installNativeEventFilter(&sessionEnd);
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

TTerminationSignals::~TTerminationSignals() {
  std::lock_guard lock(mutex);
  if (living != this) return;
  // The handler stays installed and finds nothing to end; a handler that
  // waits lets the process go on to its end.
  living = nullptr;
  ended = true;
  endedChanged.notify_all();
}

void TTerminationSignals::Terminate() {
  EndTheGame();
}

// Windows has no SIGPIPE: a write to a pipe whose reader has gone fails
// with ERROR_NO_DATA, and nothing needs to be ignored.
void IgnoreBrokenPipes() {}
