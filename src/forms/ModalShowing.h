// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a window modally (TForm::ShowModal, Close and the close box, in
// ModalShowing.cpp), ending every showing at once, and keeping a modal
// dialog within the player's reach.  This file keeps these rules of the form
// layer (Form.h lists the others):
//
// 5. Close inside a handler ends the modal showing when control returns to
//    that showing's loop: a dialog that opens another dialog from its button
//    handler after Close stays on screen beneath it until both are done.
//    From Close on, the window takes no more key presses or clicks: input
//    already queued behind the one that closed it (a click on the digit
//    count after "Ввод") would otherwise change what the dialog answered.
//    In a browser only one modal loop can wait at a time, so there a dialog
//    asked for after Close waits for the showing it was asked from: that
//    showing's loop returns once the handler has, then the dialog is shown
//    over the closed one, which leaves the screen when the dialog is done,
//    before its ShowModal returns.  The player sees the same windows in the
//    same order and the handlers run in the same order; only the handler
//    that asked for the dialog has returned before the dialog opens.
// 6. TApplication::Terminate ends every open modal showing as cancelled, lets
//    each handler run to its end, then ends the application; a modal showing
//    asked for afterwards returns at once as cancelled, without showing.
// 10. A dialog (a window of type Qt::Dialog whose flags name only a title and
//    a close box) has no minimise or maximise button.  A window shown
//    modally belongs to the window it was opened from and goes with it:
//    minimising the owner takes it along, restoring the owner brings it
//    back, and minimising it on its own takes the owner along.  While a
//    modal showing lasts, activating or restoring any window it blocks
//    brings the dialog back, raised and active, so it can never be lost.
//    A modal showing blocks only the windows of the game it belongs to: the
//    window it was opened from and that window's owners.  A window that no
//    window of the game owns (the help) stays usable beside it.
// 14. When a modal showing ends, the window it was opened from becomes
//    active, or when that window has left the screen, the first of its
//    owners still shown.  A dialog whose own showing is ending is active for
//    a moment, until its end hands the keys on in turn; so the window the
//    next keys belong to is active every time.  The window system may settle
//    on something else a moment later (a window manager moves the activation
//    when a window unmaps): for a short while afterwards that window takes
//    the activation back whenever no window of the game holds it.  It gives
//    the focus to its active control as rule 9 says.
#pragma once

#include <QEventLoop>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TForm;

// One modal showing of a window, while its loop runs.  Every showing open
// is known here, oldest first, so that the application can end them all.
class TModalShowing {
 public:
  explicit TModalShowing(TForm* form);
  ~TModalShowing();
  TModalShowing(const TModalShowing&) = delete;
  TModalShowing& operator=(const TModalShowing&) = delete;

  // Runs the showing's loop until End; in a browser, then the showings
  // deferred to it (Defer), each to its end, oldest first.
  void Run();
  // Rule 5: marks the showing to end; the loop returns once the handler
  // that asked for it has returned.  The window's ModalResult becomes
  // `result` unless it was set already.
  void End(int result);

  // Rule 6: ends every open showing as End(result) does, oldest first.
  static void EndAll(int result);

  // Rule 5 in a browser: when the showing whose loop waits now has been
  // marked to end, `form`'s showing is kept for that showing to run once its
  // loop has returned, and this answers true (ShowModal then returns mrNone
  // at once).  Elsewhere, and when no ending showing waits, it answers false
  // and the showing runs a loop of its own.
  static bool Defer(TForm* form);

 private:
  TForm* form_;
  QEventLoop loop_;
  bool ended_ = false;  // End has been called
  // From End on: swallows the input that still reaches the window.
  std::unique_ptr<QObject> inputStop_;
  static std::vector<TModalShowing*> open_;
};

// The modal window that keeps `window` from being used, or null when none
// does: the modal window's owners are blocked, the modal window's own
// windows (a box it opened) and windows that no window of the game owns are
// not.
QWidget* BlockingModal(const QWidget* window);

// Rule 14: activates `window` and has it take the activation back for a
// short while whenever no window of the game holds it.
void ActivateAndHold(QWidget* window);

// Rule 10, for every window of the application, while one lives (the
// application keeps one).  Qt delivers no mouse or key event to a window
// that a modal showing blocks, and under X11 a dialog can be minimised on
// its own whatever its buttons are (Openbox, for one, keeps the minimise
// button on every window); what reaches such a window is its activation and
// its changes of state, so those bring the dialog back.
class TDialogKeeper : public QObject {
 public:
  TDialogKeeper();
  bool eventFilter(QObject* receiver, QEvent* e) override;

 private:
  // Acts once the window system's event has been dealt with.
  void Later(std::function<void()> action);
  // A minimised owner takes its dialogs along; a dialog minimised on its own
  // takes its owner, and so everything above the owner as well.  The windows
  // taken along do not act in turn: the whole group is going down already,
  // and acting later could take it down again after the player restored it.
  void FollowMinimised(QWidget* window);
  // Every modal window shown comes back from minimised; the top one is
  // raised and made active.
  static void BringModalForward();

  bool following_ = false;  // windows are being taken along
};
