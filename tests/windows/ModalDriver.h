// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <QWidget>
#include <QWindow>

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

// A window manager that loses the activation: a moment after a window of
// the application leaves the screen, it activates a window of its own (a
// desktop, outside the application), as a real one does now and then when
// the active window unmaps.  Whatever the application activated meanwhile is
// no longer active.
class ActivationLosingWindowManager : public QObject {
 public:
  ActivationLosingWindowManager() {
    desktop_.resize(20, 20);
    qApp->installEventFilter(this);
  }
  ~ActivationLosingWindowManager() override { qApp->removeEventFilter(this); }

  // No loss is still to come.
  bool Idle() const { return pending_ == 0; }
  int Losses() const { return losses_; }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::Hide && receiver->isWidgetType() &&
        static_cast<QWidget*>(receiver)->isWindow()) {
      ++pending_;
      QTimer::singleShot(5, this, [this] {
        desktop_.show();
        desktop_.requestActivate();
        ++losses_;
        --pending_;
      });
    }
    return false;
  }

 private:
  QWindow desktop_;
  int pending_ = 0;
  int losses_ = 0;
};
