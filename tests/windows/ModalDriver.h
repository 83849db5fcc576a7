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
#include <QFile>
#include <QHash>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>

#ifdef ZUMBAROK_TEST_XCB
#include <sys/types.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <csignal>
#endif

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

#ifdef ZUMBAROK_TEST_XCB
// The atom named `name` on the server of `x`.
inline xcb_atom_t XAtom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The X event a native event filter is given, when it is one of `kind`
// (XCB_PROPERTY_NOTIFY, …); null otherwise.
template <typename Event>
const Event* XEventOf(const QByteArray& type, void* message, uint8_t kind) {
  if (type != "xcb_generic_event_t") return nullptr;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  return (event->response_type & 0x7f) == kind ? static_cast<const Event*>(message) : nullptr;
}

// The real window manager a test holds still for a moment, as a busy one
// is: under-openbox.sh names its process.  Available() says whether there
// is one to hold, on X11; a window manager still held is let go at the end.
class HeldWindowManager {
 public:
  HeldWindowManager() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() == u"xcb" && x11 != nullptr) x_ = x11->connection();
    pid_ = pid_t(qEnvironmentVariableIntValue("ZUMBAROK_TEST_WM_PID"));
  }
  HeldWindowManager(const HeldWindowManager&) = delete;
  HeldWindowManager& operator=(const HeldWindowManager&) = delete;
  ~HeldWindowManager() { Resume(); }

  bool Available() const { return x_ != nullptr && pid_ > 0; }
  // The application's connection to the X server.
  xcb_connection_t* X() const { return x_; }
  // Says whether the window manager is held now.  One stopped while it has
  // the server grabbed (Openbox grabs it while it frames a window) would
  // hold every other client too, the test's own among them: it is let go on
  // at once and stopped again, until it stands still with the server free.
  bool Hold() {
    for (int tries = 0; !held_ && tries < 100; ++tries) {
      if (::kill(pid_, SIGSTOP) != 0) return false;
      if (Stopped() && ServerAnswers()) {
        held_ = true;
      } else {
        ::kill(pid_, SIGCONT);
        QTest::qSleep(5);
      }
    }
    return held_;
  }
  void Resume() {
    if (held_) ::kill(pid_, SIGCONT);
    held_ = false;
  }

 private:
  // Whether the window manager has stopped: a signal sent is not yet taken.
  bool Stopped() const {
    QDeadlineTimer deadline(1000);
    do {
      QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
      if (!stat.open(QIODevice::ReadOnly)) return false;
      const QByteArray line = stat.readAll();
      const qsizetype end = line.lastIndexOf(')');  // the name may hold anything
      if (end >= 0 && line.mid(end + 2, 1) == "T") return true;
      QTest::qSleep(1);
    } while (!deadline.hasExpired());
    return false;
  }
  // Whether the X server answers a question within a tenth of a second.
  bool ServerAnswers() const {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(x_);
    xcb_flush(x_);
    QDeadlineTimer deadline(100);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (xcb_poll_for_reply(x_, cookie.sequence, &reply, &error) == 0) {
      if (deadline.hasExpired()) {
        xcb_discard_reply(x_, cookie.sequence);
        return false;
      }
      QTest::qSleep(1);
    }
    std::free(reply);
    std::free(error);
    return true;
  }

  xcb_connection_t* x_ = nullptr;
  pid_t pid_ = 0;
  bool held_ = false;
};
#endif

// A window manager that loses the activation: a moment after a window of
// the application leaves the screen, it activates a window of its own (a
// desktop, outside the application), as a real one does now and then when
// the active window unmaps.  Whatever the application activated meanwhile is
// no longer active.
//
// Under a real window manager the desktop is active only once the window
// manager has done it, and the desktop being active once does not say that
// the window manager is done: under load Openbox was seen to make it
// active, then the window the application took the activation back to,
// then the desktop again (and two windows leaving at once make two
// requests).  So on X11 each loss asks the window manager for one more thing that it answers in
// turn, the frame extents of a window it does not manage, and is over when that answer comes: the
// window manager has dealt with everything asked before. Elsewhere a loss is over when the desktop
// holds the activation.  (Should neither come, a loss is given up after a second.)
class ActivationLosingWindowManager : public QObject
#ifdef ZUMBAROK_TEST_XCB
    ,
                                      public QAbstractNativeEventFilter
#endif
{
 public:
  ActivationLosingWindowManager() {
    desktop_.resize(20, 20);
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
      if (w == &desktop_) ++desktopActivations_;
    });
#ifdef ZUMBAROK_TEST_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform may have this interface too, without a server.
    if (QGuiApplication::platformName() == u"xcb" && x11 != nullptr &&
        x11->connection() != nullptr) {
      x_ = x11->connection();
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
      root_ = screen->root;
      probe_ = xcb_generate_id(x_);
      const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_create_window(x_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 1, 1, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                        &events);
      request_ = XAtom(x_, "_NET_REQUEST_FRAME_EXTENTS");
      extents_ = XAtom(x_, "_NET_FRAME_EXTENTS");
      xcb_flush(x_);
      qApp->installNativeEventFilter(this);
    }
#endif
  }
  ~ActivationLosingWindowManager() override {
    qApp->removeEventFilter(this);
#ifdef ZUMBAROK_TEST_XCB
    if (x_ != nullptr) {
      qApp->removeNativeEventFilter(this);
      xcb_destroy_window(x_, probe_);
      xcb_flush(x_);
    }
#endif
  }

  // No loss is still to come.
  bool Idle() const {
    return pending_ == 0;
  }
  int Losses() const {
    return losses_;
  }

  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::Hide && receiver->isWidgetType() &&
        static_cast<QWidget*>(receiver)->isWindow()) {
      ++pending_;
      QTimer::singleShot(5, this, [this] { Lose(); });
    }
    return false;
  }

#ifdef ZUMBAROK_TEST_XCB
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* property =
        XEventOf<xcb_property_notify_event_t>(type, message, XCB_PROPERTY_NOTIFY);
    if (property != nullptr && property->window == probe_ && property->atom == extents_)
      ++answers_;
    return false;
  }
#endif

 private:
  void Lose() {
    desktop_.show();
    desktop_.requestActivate();
    auto* poll = new QTimer(this);
    const QDeadlineTimer deadline(1000);
    // The answer asked for, once asked (0: none is asked for).
    auto asked = std::make_shared<int>(-1);
    const int before = desktopActivations_;
    QObject::connect(poll, &QTimer::timeout, this, [this, poll, deadline, asked, before] {
      // The application may have taken the activation back meanwhile.
      const bool lost = desktopActivations_ > before;
      if (*asked < 0) {
        // A desktop shown just now asks for the activation once it is on
        // the screen: only then is the request made (where there is a
        // window manager to ask; elsewhere the activation is all there is
        // to wait for).
        if (CanAsk() && !desktop_.isExposed() && !deadline.hasExpired()) return;
        *asked = Ask();
      }
      const bool answered = *asked == 0 ? lost : answers_ >= *asked;
      if (!answered && !deadline.hasExpired()) return;
      if (lost) ++losses_;
      --pending_;
      // Stopped here, not only deleted later: a deletion waits until the
      // loop it was asked in runs again, which a modal showing opened
      // meanwhile puts off, and the poll still running counted the same
      // loss over again (under load the count went below zero, and the
      // window manager was never idle again).
      poll->stop();
      poll->deleteLater();
    });
    poll->start(5);
  }

  // Whether there is a window manager to ask (Ask).
  bool CanAsk() const {
#ifdef ZUMBAROK_TEST_XCB
    return x_ != nullptr;
#else
    return false;
#endif
  }

  // Asks the window manager for an answer it gives in turn, and returns its
  // number; 0 where there is no such window manager to ask.
  int Ask() {
#ifdef ZUMBAROK_TEST_XCB
    if (x_ != nullptr) {
      xcb_client_message_event_t message{};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = probe_;
      message.type = request_;
      xcb_send_event(x_, 0, root_,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&message));
      xcb_flush(x_);
      return ++asked_;
    }
#endif
    return 0;
  }

  QWindow desktop_;
  int pending_ = 0;
  int losses_ = 0;
  int desktopActivations_ = 0;
  int asked_ = 0;    // answers asked for of the window manager
  int answers_ = 0;  // and come
#ifdef ZUMBAROK_TEST_XCB
  xcb_connection_t* x_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_window_t probe_ = 0;  // never shown: the window manager answers for it
  xcb_atom_t request_ = 0;
  xcb_atom_t extents_ = 0;
#endif
};
