// SPDX-License-Identifier: GPL-3.0-or-later
#include "Guards.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "Application.h"

namespace {

constexpr std::array kTerminationSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the signal handler; -1 while no object lives.
volatile sig_atomic_t wakeFd = -1;

void WakeOnSignal(int) {
  if (wakeFd < 0) return;  // the application has ended: nothing to wake
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe has a wake-up pending already; nothing is lost.
  [[maybe_unused]] const ssize_t n = ::write(wakeFd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

TTerminationSignals::TTerminationSignals() {
  if (wakeFd >= 0) return;  // one at a time
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::Terminate);
  wakeFd = pipe_[1];

  struct sigaction action {};
  action.sa_handler = WakeOnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kTerminationSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

TTerminationSignals::~TTerminationSignals() {
  if (pipe_[1] < 0) return;
  // The handlers stay, and find no pipe to write to.
  wakeFd = -1;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void TTerminationSignals::Terminate() {
  char drain[64];
  while (::read(pipe_[0], drain, sizeof drain) > 0) {
  }
  EndTheGame();
}

void IgnoreBrokenPipes() {
  std::signal(SIGPIPE, SIG_IGN);
}
