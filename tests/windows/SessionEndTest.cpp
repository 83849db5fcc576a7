// SPDX-License-Identifier: GPL-3.0-or-later
// The session's end on Windows, told to the real game: a log-off that some
// program cancelled (WM_ENDSESSION with wParam FALSE) leaves the game
// playing on; one that goes ahead (wParam TRUE) ends it, with success.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

namespace {

// The game's visible top-level window, or null.
HWND WindowOf(qint64 pid) {
  struct Search {
    DWORD pid;
    HWND found = nullptr;
  } search{DWORD(pid)};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid || !::IsWindowVisible(window) || ::GetWindow(window, GW_OWNER))
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Tells the window of the session's end as Windows does, and waits for its
// answer (a window that has gone answers nothing).
void TellSessionEnd(HWND window, bool ending) {
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                        &answer);
  ::SendMessageTimeoutW(window, WM_ENDSESSION, ending ? TRUE : FALSE, ENDSESSION_LOGOFF,
                        SMTO_ABORTIFHUNG, 5000, &answer);
}

}  // namespace

class SessionEndTest : public QObject {
  Q_OBJECT

 private slots:
  void aCancelledLogOffLeavesTheGamePlaying();
};

void SessionEndTest::aCancelledLogOffLeavesTheGamePlaying() {
  QTemporaryDir here;  // the game's current folder and settings, its own
  QVERIFY(here.isValid());
  QProcess game;
  game.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("zumbarok.exe"));
  game.setWorkingDirectory(here.path());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("APPDATA"), QDir::toNativeSeparators(here.path()));
  game.setProcessEnvironment(environment);
  game.start();
  QVERIFY2(game.waitForStarted(20000), qPrintable(game.errorString()));
  HWND window = nullptr;
  QVERIFY(QTest::qWaitFor([&] { return (window = WindowOf(game.processId())) != nullptr; }, 20000));

  TellSessionEnd(window, false);
  QVERIFY2(!game.waitForFinished(1000), "the game ended on a log-off that was cancelled");
  QVERIFY(::IsWindow(window));

  TellSessionEnd(window, true);
  QVERIFY2(game.waitForFinished(20000), "the game outlived the session");
  QCOMPARE(game.exitStatus(), QProcess::NormalExit);
  QCOMPARE(game.exitCode(), 0);
}

QTEST_MAIN(SessionEndTest)
#include "SessionEndTest.moc"
