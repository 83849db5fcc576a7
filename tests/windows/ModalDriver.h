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
#include <QHash>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <initializer_list>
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

// What the window system has reported of some windows: how often each has
// become active, and the state it last reported for each.  A window's own
// state changes as soon as it is asked to; the window system answers later,
// and a real window manager only after it has acted, maybe once the next
// request has been made: a test that acts on a window again waits for the
// answer to the last request first.
class WindowSystemReports : public QObject {
 public:
  WindowSystemReports(std::initializer_list<QWidget*> windows) {
    for (QWidget* w : windows) {
      w->winId();
      w->installEventFilter(this);
      w->windowHandle()->installEventFilter(this);
      states_[w->windowHandle()] = w->windowHandle()->windowStates();
    }
  }

  int Activations(const QWidget* w) const { return activations_.value(w); }
  // Waits until the window system has reported `w` minimised, or not.
  bool Minimised(const QWidget* w, bool minimised) const {
    return QTest::qWaitFor(
        [&] { return states_.value(w->windowHandle()).testFlag(Qt::WindowMinimized) == minimised; },
        2000);
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && receiver->isWidgetType())
      ++activations_[static_cast<QWidget*>(receiver)];
    // Sent to a QWindow only for the window system's reports.
    if (e->type() == QEvent::WindowStateChange && receiver->isWindowType())
      states_[static_cast<QWindow*>(receiver)] = static_cast<QWindow*>(receiver)->windowStates();
    return false;
  }

 private:
  QHash<const QWidget*, int> activations_;
  QHash<const QWindow*, Qt::WindowStates> states_;
};

// A window manager that loses the activation: a moment after a window of
// the application leaves the screen, it activates a window of its own (a
// desktop, outside the application), as a real one does now and then when
// the active window unmaps.  Whatever the application activated meanwhile is
// no longer active.  Under a real window manager the desktop is active only
// once the window manager has done it: a loss is over when the desktop
// holds the activation (or, should the window manager refuse it, after a
// second).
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
        auto* poll = new QTimer(this);
        const QDeadlineTimer deadline(1000);
        QObject::connect(poll, &QTimer::timeout, this, [this, poll, deadline] {
          const bool lost = QGuiApplication::focusWindow() == &desktop_;
          if (!lost && !deadline.hasExpired()) return;
          if (lost) ++losses_;
          --pending_;
          poll->deleteLater();
        });
        poll->start(5);
      });
    }
    return false;
  }

 private:
  QWindow desktop_;
  int pending_ = 0;
  int losses_ = 0;
};
