// SPDX-License-Identifier: GPL-3.0-or-later
// A window of the game and its key and focus rules.
//
// The game's windows are built from absolutely placed controls in a client
// area, like the designer-made forms the game was drawn with.  Qt Widgets
// differ from the platform those forms were made for in the places below;
// the form layer makes Qt behave as that platform does, so that the window
// code says only what the windows do.  This file keeps these rules (the
// numbers are the form layer's); the others live where they are made:
//   ModalShowing.h  5, 6, 10 and 14: modal showings, ending them, dialogs
//                   that stay reachable, the keys back to the owner;
//   Controls.h      2, 3, 12 and 13: the controls' keys, the radio group,
//                   the focused button's look;
//   Application.h   8 and 13: a lone Alt, F10;
//   TitleBar.h      10 under Wayland: the dialogs' own title bar;
//   Colours.h       15: readable colours in any colour scheme;
//   Accessibility.h 11, in rules of its own (A1, A2, ...): what a screen
//                   reader learns of the windows.
//
// 1. Disabling the control that holds the keyboard focus (or contains it)
//    leaves the focus with the window itself, no control focused; enabling it
//    again does not give the focus back (SetEnabled, TakeFocusOff).
// 2. A window's OnKeyPress / OnKeyDown / OnKeyUp run only for keys that reach
//    the window itself, while no control holds the focus.  A control passes
//    its key presses to a handler only when its own OnKeyPress is set; keys
//    never travel from a control to its window's handlers (Controls.h).
// 4. In a window, Escape clicks its cancel button and Return (when no button
//    holds the focus) its default button; a window without them ignores both.
//    A dialog that ignores them says so to a screen reader, with the buttons
//    it has (Return only where no keypad tells the entry's count instead).
// 7. Positions and sizes are client-area pixels at 96 dpi; a window's Width is
//    its outer width, 8 pixels of frame more than the client area.  A window
//    is placed only where the platform lets a window place itself
//    (PlaceWindow).
// 8. Shift+Alt chords work while the window itself holds the focus (Meta, as
//    some X11 set-ups report Alt with Shift, counts as Alt).  That a lone Alt
//    does not move the focus to the menu bar is the application's style
//    (Application.h).
// 9. A window that becomes active again gives the focus back to the control
//    that last held it there, unless that control was disabled or had the
//    focus taken off it since (rule 1): then the window itself holds it.
#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QMenuBar;
class QVBoxLayout;
class TButton;
class TModalShowing;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

// The modifier keys held with a key, as the key handlers see them.
struct TShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};
using TKeyEvent = std::function<void(QObject* sender, int key, TShiftState shift)>;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Rule 1: enables or disables a control; a disabled control never keeps the
// focus, which goes to its window itself.
void SetEnabled(QWidget* control, bool enabled);
// Disables and at once re-enables a control: it stays enabled and loses the
// focus if it held it.
void TakeFocusOff(QWidget* control);

// Whether a window can place itself on the screen.  A Wayland client cannot:
// the compositor places every window (centring included).
bool CanPlaceWindows();
// Moves `window` so that its frame's top-left corner is at `where()`, or as
// near to it as keeps the whole frame on the available area of its screen
// (a window larger than that area keeps its top-left corner on it); nothing
// where the platform places windows itself (CanPlaceWindows).  Says whether
// it did.  Under X11 the window manager tells the frame a moment after the
// window is mapped; until then the frame counts as nothing, and the window is
// placed again, at where() asked anew, once its frame is known.
bool PlaceWindow(QWidget* window, std::function<QPoint()> where);
inline bool PlaceWindow(QWidget* window, QPoint topLeft) {
  return PlaceWindow(window, [topLeft] { return topLeft; });
}

// The font the game's windows are designed in, 11 pixels high: the family
// the game carries (GameFont.h), whatever fonts the system has.
QFont DesignFont(bool bold = false);

// The keys as the windows and their controls read them.
bool IsReturn(const QKeyEvent* e);  // Return or the keypad's Enter
// No Shift, Ctrl, Alt or Meta; a key of the numeric keypad counts as plain.
bool Unmodified(const QKeyEvent* e);
// The character a key types, as the key-press handlers see it: Backspace is
// character 8; keys that type nothing give a null character.
QChar KeyChar(const QKeyEvent* e);
// Rule 8: Meta counts as Alt.
TShiftState ShiftOf(const QKeyEvent* e);
// Rules 2 and 4: Escape and Return travel from a control to its window
// (cancel and default buttons); every other key stops at the control that
// holds the focus.
bool TravelsToWindow(const QKeyEvent* e);

class TForm : public QWidget {
  Q_OBJECT

 public:
  // A top-level window with a client area of the given size.
  TForm(const QString& caption, int clientWidth, int clientHeight);
  ~TForm() override;

  // The area the controls are placed in, below the menu bar if there is one.
  QWidget* Client() const { return client_; }
  // The window's menu bar, made on the first call; F10 selects it
  // (Application.h).
  QMenuBar* MenuBar();

  // Outer width (rule 7); setting it changes the client width only.
  int Width() const;
  void SetWidth(int outerWidth);

  // Rule 4.
  TButton* CancelButton = nullptr;
  TButton* DefaultButton = nullptr;

  // Events.
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

  // Modal showing, its deferred close and the close box (rules 5 and 6):
  // defined in ModalShowing.cpp.
  int ShowModal();
  void Close();
  int ModalResult = mrNone;
  bool InModalLoop() const { return showing_ != nullptr; }

  // Runs OnCreate; the application calls it once the window's global pointer
  // is set.
  void DoCreate();

  // Where the window opens: centred on the screen (the default), or at a
  // designed screen position, the top-left corner of its frame, moved onto
  // the screen as far as the frame would leave it (PlaceWindow).  A window
  // with a designed position is placed there when first shown and keeps
  // wherever the player moved it afterwards.  Neither applies where the
  // platform places windows itself (PlaceWindow).
  void SetDesignedPosition(int left, int top);

  // Rule 10 under Wayland: a dialog is shown with a title bar of its own
  // where Qt's decoration would give it minimise and maximise buttons
  // (TitleBar.h).
  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Rule 2: the window itself holds the focus, or nothing in the
  // application does; only then do keys reach the window's handlers.
  bool NoControlHasFocus() const;
  // Rule 4: Escape or Return does nothing here; the screen reader hears
  // which buttons the window has, in tab order.
  void SayKeyIgnored(const QString& key);
  // Rule 9: the focus goes back to the control that last held it, or to the
  // window itself.
  void RestoreActiveControl();
  // Rule 7: where the window's frame goes, its designed position or centred
  // on the screen, by the frame as far as it is known now.
  QPoint FramePlace() const;
  // The window becomes the active one as far as the game is concerned:
  // OnActivate runs.
  void Activated();

  QVBoxLayout* layout_ = nullptr;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  TModalShowing* showing_ = nullptr;  // while shown modally
  bool placeOnShow_ = true;
  std::optional<QPoint> designedPosition_;
};
