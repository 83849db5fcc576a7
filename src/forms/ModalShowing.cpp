// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalShowing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "Application.h"
#include "Form.h"
#include "Logging.h"

namespace {

bool IsShownModally(const QWidget* window) {
  return window->isVisible() && window->windowModality() != Qt::NonModal;
}

QWidget* WidgetOf(const QWindow* handle) {
  if (handle == nullptr) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == handle) return w;
  return nullptr;
}

bool Terminated() {
  return Application != nullptr && Application->Terminated();
}

// Rule 14: the window the keys go back to when `form`'s showing has ended:
// the first of its owners still shown, or null when there is none.  A
// dialog whose own showing is ending is still shown: it becomes active for
// a moment, as the window the ended one was opened from, and its own end
// hands the keys on in turn.
QWidget* KeyOwner(const TForm* form) {
  const QWindow* handle = form->windowHandle();
  for (QWindow* w = handle != nullptr ? handle->transientParent() : nullptr; w != nullptr;
       w = w->transientParent())
    if (QWidget* owner = WidgetOf(w); owner != nullptr && owner->isVisible()) return owner;
  return nullptr;
}

// Swallows the key presses, clicks and wheel turns that reach `window` or
// any of its controls.
class TInputStop : public QObject {
 public:
  explicit TInputStop(const QWidget* window) : window_(window) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* receiver, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
        return receiver->isWidgetType() &&
               static_cast<const QWidget*>(receiver)->window() == window_;
      default:
        return false;
    }
  }

 private:
  const QWidget* window_;
};

// How long after a showing has ended, in milliseconds, the window the keys
// went back to checks that it still holds the activation.  A window manager
// settles within a few tens of milliseconds; the last check allows for a
// busy machine.
constexpr int kHoldChecks[] = {20, 60, 150, 300, 600, 1000};

}  // namespace

// ---------------------------------------------------------------------------
// The showings open now

std::vector<TModalShowing*> TModalShowing::open_;

TModalShowing::TModalShowing(TForm* form) : form_(form) {
  open_.push_back(this);
}

TModalShowing::~TModalShowing() {
  std::erase(open_, this);
}

void TModalShowing::End(int result) {
  ended_ = true;
  if (form_->ModalResult == mrNone) form_->ModalResult = result;
  if (inputStop_ == nullptr) inputStop_ = std::make_unique<TInputStop>(form_);
  qCDebug(lcModal).noquote() << "showing of" << LogName(form_) << "marked to end, result"
                             << form_->ModalResult;
  loop_.exit();
}

void TModalShowing::EndAll(int result) {
  for (TModalShowing* showing : open_) showing->End(result);
}

// ---------------------------------------------------------------------------
// TForm's modal showing

int TForm::ShowModal() {
  ModalResult = mrNone;
  if (Terminated()) return ModalResult = mrCancel;
  if (TModalShowing::Defer(this)) return ModalResult;
  QWidget* previous = QApplication::activeWindow();
  // Rule 10: the dialog belongs to the window it is opened from: the dialog
  // shown now, else the main window, else the window that was active.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr && Application != nullptr && Application->MainForm != nullptr &&
      Application->MainForm->isVisible())
    owner = Application->MainForm;
  if (owner == nullptr) owner = previous;
  if (owner == this) owner = nullptr;
  if (windowHandle() == nullptr) create();
  windowHandle()->setTransientParent(owner != nullptr ? owner->windowHandle() : nullptr);
  // It blocks the windows of its owner chain only (rule 10).
  setWindowModality(Qt::WindowModal);
  if (!designedPosition_) placeOnShow_ = true;  // centred at every showing
  qCDebug(lcModal).noquote() << "showing" << LogName(this) << "over" << LogName(owner);
  ShowWindow(this);
  raise();
  activateWindow();
  // As the window opens, the first control in the tab order takes the focus
  // unless one holds it already; OnActivate may take it off again.
  if (focusWidget() == nullptr) focusNextPrevChild(true);
  Activated();

  {
    TModalShowing showing(this);
    showing_ = &showing;
    if (ModalResult == mrNone && !Terminated()) showing.Run();
    showing_ = nullptr;
  }
  hide();
  setWindowModality(Qt::NonModal);
  QWidget* next = KeyOwner(this);
  // Off the screen the window belongs to no other; each showing names its
  // owner anew.  Qt on X11 activates a window by setting the input focus
  // itself, not through the window manager, when that window owns the one
  // Qt last saw active, and it counts a dialog active as soon as it has
  // asked the window manager for it.  A dialog closed before a busy window
  // manager had given it the keyboard left the keyboard on its owner:
  // setting the focus there changed nothing, no FocusIn came, and the owner
  // never became active again.  Asked through the window manager, it does.
  windowHandle()->setTransientParent(nullptr);
  qCDebug(lcModal).noquote() << "showing of" << LogName(this) << "ended; the keys go to"
                             << LogName(next);
  if (next != nullptr) ActivateAndHold(next);
  if (ModalResult == mrNone) ModalResult = mrCancel;
  return ModalResult;
}

void TForm::Close() {
  if (showing_ != nullptr) {
    showing_->End(mrCancel);
  } else if (Application != nullptr && Application->MainForm == this) {
    Application->Terminate();
  } else {
    hide();
  }
}

// The close box: Close, except that a window not shown modally is closed by
// Qt itself.
void TForm::closeEvent(QCloseEvent* e) {
  if (showing_ != nullptr) {
    e->ignore();  // ShowModal hides the window when its loop has ended
    showing_->End(mrCancel);
  } else if (Application != nullptr && Application->MainForm == this) {
    Application->Terminate();
    e->accept();
  } else {
    e->accept();
  }
}

// ---------------------------------------------------------------------------
// Keeping dialogs reachable

// As Qt decides it for a window-modal showing: a window is blocked when it,
// or a window that owns it, owns the modal window.  The newest showing is
// the one that counts: every older one is among its owners.
QWidget* BlockingModal(const QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal == window) return nullptr;
  const QWindow* m = modal->windowHandle();
  const QWindow* w = window->windowHandle();
  if (m == nullptr || w == nullptr) return modal;
  if (m->isAncestorOf(w, QWindow::IncludeTransients)) return nullptr;
  for (const QWindow* a = w; a != nullptr; a = a->parent(QWindow::IncludeTransients))
    if (a->isAncestorOf(m, QWindow::IncludeTransients)) return modal;
  return nullptr;
}

void ActivateAndHold(QWidget* window) {
  window->activateWindow();
  QPointer<QWidget> w(window);
  for (const int ms : kHoldChecks)
    QTimer::singleShot(ms, window, [w] {
      if (w == nullptr || !w->isVisible() || w->isMinimized() || BlockingModal(w) != nullptr)
        return;
      const QWidget* active = QApplication::activeWindow();
      if (active == nullptr || !active->isVisible()) {
        qCDebug(lcActivation).noquote()
            << LogName(w) << "takes the activation back from" << LogName(active);
        w->activateWindow();
      }
    });
}

TDialogKeeper::TDialogKeeper() {
  if (qApp != nullptr) qApp->installEventFilter(this);
}

bool TDialogKeeper::eventFilter(QObject* receiver, QEvent* e) {
  if (e->type() != QEvent::WindowActivate && e->type() != QEvent::WindowStateChange) return false;
  if (!receiver->isWidgetType()) return false;
  auto* window = static_cast<QWidget*>(receiver);
  if (!window->isWindow()) return false;
  if (e->type() == QEvent::WindowActivate) {
    if (BlockingModal(window) != nullptr && !window->isMinimized()) {
      qCDebug(lcModal).noquote() << LogName(window) << "activated while blocked";
      Later(BringModalForward);
    }
    return false;
  }
  const bool wasMinimised =
      (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) != 0;
  if (window->isMinimized() && !wasMinimised) {
    if (following_) return false;
    QPointer<QWidget> w(window);
    Later([this, w] {
      if (w != nullptr && w->isMinimized()) FollowMinimised(w);
    });
  } else if (!window->isMinimized() && wasMinimised && BlockingModal(window) != nullptr) {
    qCDebug(lcModal).noquote() << LogName(window) << "restored while blocked";
    Later(BringModalForward);
  }
  return false;
}

void TDialogKeeper::Later(std::function<void()> action) {
  QTimer::singleShot(0, this, std::move(action));
}

void TDialogKeeper::FollowMinimised(QWidget* window) {
  qCDebug(lcModal).noquote() << LogName(window) << "minimised: its owner and dialogs go along";
  // The whole group goes: the first owner down the chain of showings, and
  // every dialog shown over it.
  QWidget* first = window;
  while (IsShownModally(first)) {
    QWidget* owner = WidgetOf(first->windowHandle()->transientParent());
    if (owner == nullptr) break;
    first = owner;
  }
  following_ = true;
  if (first != window && first->isVisible() && !first->isMinimized()) first->showMinimized();
  const QWindow* handle = first->windowHandle();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != window && IsShownModally(w) && !w->isMinimized() && handle != nullptr &&
        handle->isAncestorOf(w->windowHandle()))
      w->showMinimized();
  following_ = false;
}

void TDialogKeeper::BringModalForward() {
  QWidget* top = QApplication::activeModalWidget();
  if (top == nullptr) return;
  qCDebug(lcModal).noquote() << "bringing" << LogName(top) << "forward";
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsShownModally(w) && w->isMinimized()) w->showNormal();
  top->raise();
  top->activateWindow();
}
