#include "Guards.h"

#include <QApplication>
#include <QDialog>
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
// The dispositions to restore, one per signal; unset where the signal was
// left alone.
std::array<struct sigaction, kTerminationSignals.size()> previous{};
std::array<bool, kTerminationSignals.size()> installed{};

void WakeOnSignal(int) {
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
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    installed[i] = false;
    if (::sigaction(kTerminationSignals[i], nullptr, &previous[i]) != 0) continue;
    if (previous[i].sa_handler == SIG_IGN) continue;
    installed[i] = ::sigaction(kTerminationSignals[i], &action, nullptr) == 0;
  }
}

TTerminationSignals::~TTerminationSignals() {
  if (pipe_[1] < 0) return;
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    if (installed[i]) ::sigaction(kTerminationSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
  wakeFd = -1;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void TTerminationSignals::Terminate() {
  char drain[64];
  while (::read(pipe_[0], drain, sizeof drain) > 0) {
  }
  if (Application != nullptr) Application->Terminate();
  // A message box runs a loop of its own that Terminate does not know: each
  // one open is answered as by its close box, so that the handler that
  // showed it runs to its end and the loops beneath it can end.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) dialog->reject();
  }
}

QString ExceptionMessage(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
    return QStringLiteral("Недостаточно памяти: действие, при котором это случилось, прервано.");
  QString text =
      QStringLiteral("Внутренняя ошибка: действие, при котором она случилась, прервано.");
  const QString what = QString::fromLocal8Bit(e.what()).trimmed();
  if (!what.isEmpty()) text += QStringLiteral("\n\nПодробности: ") + what;
  return text;
}

std::function<void(QWidget* parent, const QString& title, const QString& text)> ShowErrorBox =
    [](QWidget* parent, const QString& title, const QString& text) {
      QMessageBox::critical(parent, title, text);
    };

void ShowExceptionBox(QWidget* parent, const QString& title, const std::exception& e) {
  ShowErrorBox(parent, title, ExceptionMessage(e));
}

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (Application != nullptr) Application->ShowException(e);
    return false;
  }
}
