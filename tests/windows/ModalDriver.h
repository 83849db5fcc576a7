// Acting inside a modal showing from a test.
//
// WhenActive(dialog, action) returns at once; once `dialog` is the active
// window inside its modal showing, `action` runs there.  A watchdog ends
// every open modal showing after a time limit, so that a check that fails
// cannot hang the run; the failure is reported by Missed().
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>
#include <memory>

#include "Form.h"

class ModalDriver {
 public:
  ModalDriver() = default;
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;
  // Actions still waiting die with the driver, and with the test's variables.
  ~ModalDriver() { delete owner_; }

  void WhenActive(TForm* dialog, std::function<void()> action, int limitMs = 5000) {
    auto state = std::make_shared<Pending>();
    state->dialog = dialog;
    state->action = std::move(action);
    auto* poll = new QTimer(owner_);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [this, state, poll] {
      if (state->done) return;
      if (QApplication::activeWindow() == state->dialog && state->dialog->InModalLoop()) {
        state->done = true;
        poll->stop();
        poll->deleteLater();
        state->action();
      } else if (state->deadline.hasExpired()) {
        state->done = true;
        ++missed_;
        poll->stop();
        poll->deleteLater();
        EndAllModals();
      }
    });
    state->deadline.setRemainingTime(limitMs);
    poll->start();
  }

  int Missed() const { return missed_; }

  // Closes every window that is in a modal showing, newest first.
  static void EndAllModals() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TForm*>(w); f != nullptr && f->InModalLoop()) f->Close();
  }

 private:
  struct Pending {
    TForm* dialog = nullptr;
    std::function<void()> action;
    QDeadlineTimer deadline;
    bool done = false;
  };
  int missed_ = 0;
  QObject* owner_ = new QObject;
};
