#include "ModalShowing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "Application.h"
#include "Form.h"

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

void TModalShowing::Run() {
  loop_.exec(QEventLoop::DialogExec);
}

void TModalShowing::End(int result) {
  if (form_->ModalResult == mrNone) form_->ModalResult = result;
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
  QPointer<QWidget> previous = QApplication::activeWindow();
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
  setWindowModality(Qt::ApplicationModal);
  if (!designedPosition_) placeOnShow_ = true;  // centred at every showing
  show();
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
  // The window that was active before takes the keyboard back.
  if (previous != nullptr && previous->isVisible()) previous->activateWindow();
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

QWidget* BlockingModal(const QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal == window) return nullptr;
  const QWindow* m = modal->windowHandle();
  const QWindow* w = window->windowHandle();
  if (m != nullptr && w != nullptr && m->isAncestorOf(w)) return nullptr;
  return modal;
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
    if (BlockingModal(window) != nullptr) Later(BringModalForward);
    return false;
  }
  const bool wasMinimised =
      (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) != 0;
  if (window->isMinimized() && !wasMinimised) {
    QPointer<QWidget> w(window);
    Later([w] {
      if (w != nullptr && w->isMinimized()) FollowMinimised(w);
    });
  } else if (!window->isMinimized() && wasMinimised && BlockingModal(window) != nullptr) {
    Later(BringModalForward);
  }
  return false;
}

void TDialogKeeper::Later(std::function<void()> action) {
  QTimer::singleShot(0, this, std::move(action));
}

void TDialogKeeper::FollowMinimised(QWidget* window) {
  if (IsShownModally(window)) {
    QWidget* owner = WidgetOf(window->windowHandle()->transientParent());
    if (owner != nullptr && owner->isVisible() && !owner->isMinimized()) owner->showMinimized();
  }
  const QWindow* handle = window->windowHandle();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != window && IsShownModally(w) && !w->isMinimized() && handle != nullptr &&
        handle->isAncestorOf(w->windowHandle()))
      w->showMinimized();
}

void TDialogKeeper::BringModalForward() {
  QWidget* top = QApplication::activeModalWidget();
  if (top == nullptr) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsShownModally(w) && w->isMinimized()) w->showNormal();
  top->raise();
  top->activateWindow();
}
