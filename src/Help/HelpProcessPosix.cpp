// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's process on POSIX systems.
#include "HelpProcess.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <unistd.h>

void AllowToFront(qint64) {}

void AllowGameToFront() {}

void WatchGameInput(QObject* watcher, std::function<void()> ready) {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, watcher);
  QObject::connect(notifier, &QSocketNotifier::activated, watcher, std::move(ready));
}

qint64 ReadGameInput(char* buffer, qint64 size) {
  const ssize_t n = ::read(STDIN_FILENO, buffer, size_t(size));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
  return n < 0 ? 0 : qint64(n);
}

void WriteGameOutput(const QByteArray& bytes) {
  // A few bytes to a pipe that the game reads: written whole at once.
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, bytes.constData(), bytes.size());
}

void EndViewerOnSignals() {
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}
