// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's process on Windows.
#include "HelpProcess.h"

#include <QTimer>

#include <algorithm>
#include <csignal>

#include <windows.h>

namespace {

// The game's process, once the viewer knows its window.
DWORD gameProcess = 0;

}  // namespace

void AllowToFront(qint64 process) {
  ::AllowSetForegroundWindow(DWORD(process));
}

void AllowGameToFront() {
  if (gameProcess != 0) ::AllowSetForegroundWindow(gameProcess);
}

void PutInKeepingOf(WId viewer, quint64 owner) {
  ::SetWindowLongPtrW(reinterpret_cast<HWND>(viewer), GWLP_HWNDPARENT, LONG_PTR(owner));
  ::GetWindowThreadProcessId(reinterpret_cast<HWND>(owner), &gameProcess);
  AllowGameToFront();
}

void WatchGameInput(QObject* watcher, std::function<void()> ready) {
  // An anonymous pipe cannot be waited on: it is looked at now and then.
  auto* timer = new QTimer(watcher);
  QObject::connect(timer, &QTimer::timeout, watcher, std::move(ready));
  timer->start(50);
}

qint64 ReadGameInput(char* buffer, qint64 size) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD available = 0;
  if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return 0;
  if (available == 0) return -1;
  DWORD got = 0;
  return ::ReadFile(input, buffer, std::min<DWORD>(available, DWORD(size)), &got, nullptr)
             ? qint64(got)
             : 0;
}

void WriteGameOutput(const QByteArray& bytes) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.constData(), DWORD(bytes.size()), &written,
              nullptr);
}

void EndViewerOnSignals() {
  std::signal(SIGTERM, SIG_DFL);
}
