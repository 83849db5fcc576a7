// A thin form layer over Qt Widgets.
//
// Windows are built from absolutely placed controls in a client area, like
// the designer-made forms the game was drawn with, and behave by these rules:
//
// 1. Disabling the control that holds the keyboard focus (or contains it)
//    leaves the focus with the window itself, no control focused; enabling it
//    again does not give the focus back (SetEnabled, TakeFocusOff).
// 2. A window's OnKeyPress / OnKeyDown / OnKeyUp run only for keys that reach
//    the window itself, while no control holds the focus.  A control passes
//    its key presses to a handler only when its own OnKeyPress is set; keys
//    never travel from a control to its window's handlers.
// 3. Return (or Enter) pressed while a button holds the focus, with no Shift,
//    Ctrl or Alt, clicks that button; Space clicks it on release.
// 4. In a window, Escape clicks its cancel button and Return (when no button
//    holds the focus) its default button; a window without them ignores both.
// 5. Close inside a handler ends the modal showing when control returns to
//    that showing's loop: a dialog that opens another dialog from its button
//    handler after Close stays on screen beneath it until both are done.
// 6. TApplication::Terminate ends every open modal showing as cancelled, lets
//    each handler run to its end, then ends the application; a modal showing
//    asked for afterwards returns at once as cancelled, without showing.
// 7. Positions and sizes are client-area pixels at 96 dpi; a window's Width is
//    its outer width, 8 pixels of frame more than the client area.
// 8. Shift+Alt chords work while the window itself holds the focus (Meta, as
//    some X11 set-ups report Alt with Shift, counts as Alt), and a lone Alt
//    does not move the focus to the menu bar, so no typed digit is lost there.
// 9. A window that becomes active again gives the focus back to the control
//    that last held it there, unless that control was disabled or had the
//    focus taken off it since (rule 1): then the window itself holds it.
// 10. A dialog (a window of type Qt::Dialog whose flags name only a title and
//    a close box) has no minimise or maximise button.  A window shown
//    modally belongs to the window it was opened from and goes with it:
//    minimising the owner takes it along, restoring the owner brings it
//    back, and minimising it on its own takes the owner along.  While a
//    modal showing lasts, activating or restoring any window it blocks
//    brings the dialog back, raised and active, so it can never be lost.
#pragma once

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;
class QButtonGroup;
class QPaintEvent;
class QVBoxLayout;
class TTerminationSignals;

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
// the compositor places every window (centring included), so the moves
// are skipped there.
bool CanPlaceWindows();

// The font the game's windows are designed in, 11 pixels high.
QFont DesignFont(bool bold = false);

class TButton;

class TForm : public QWidget {
  Q_OBJECT

 public:
  // A top-level window with a client area of the given size.
  TForm(const QString& caption, int clientWidth, int clientHeight);
  ~TForm() override;

  // The area the controls are placed in, below the menu bar if there is one.
  QWidget* Client() const { return client_; }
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

  // Rules 5 and 6.
  int ShowModal();
  void Close();
  int ModalResult = mrNone;
  bool InModalLoop() const { return modalLoop_ != nullptr; }

  // Runs OnCreate; the application calls it once the window's global pointer
  // is set.
  void DoCreate();

  // Where the window opens: centred on the screen (the default), or at a
  // designed screen position, the top-left corner of its frame.  A window
  // with a designed position is placed there when first shown and keeps
  // wherever the player moved it afterwards.  Neither applies where
  // CanPlaceWindows() is false.
  void SetDesignedPosition(int left, int top);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  bool OwnsKeyEvent() const;
  void EndModal(int result);
  // Rule 9: the focus goes back to the control that last held it, or to the
  // window itself.
  void RestoreActiveControl();

  QVBoxLayout* layout_ = nullptr;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QEventLoop* modalLoop_ = nullptr;
  bool placeOnShow_ = true;
  std::optional<QPoint> designedPosition_;
  friend class TApplication;
};

// Push button, rule 3; routes its key presses when OnKeyPress is set.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(QWidget* parent, const QString& caption, int left, int top, int width, int height);
  TNotifyEvent OnClick;
  TKeyPressEvent OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

class TLabel : public QLabel {
  Q_OBJECT

 public:
  // autoSize: the label sizes itself to its caption.
  TLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height,
         bool autoSize);
  void SetCaption(const QString& caption);
  QString Caption() const { return text(); }
  void SetLeft(int left) { move(left, y()); }
  // An auto-sized label grows with its caption up to this width (0: no
  // limit).  A longer caption keeps its text whole but is drawn elided, with
  // the whole caption in its tooltip and accessible name.
  void SetMaxWidth(int width);
  bool Elided() const { return elided_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void Fit();

  bool autoSize_;
  int maxWidth_ = 0;
  bool elided_ = false;
};

// Read-only multi-line text with a vertical scroll bar; one line per entry.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  TMemo(QWidget* parent, int left, int top, int width, int height);
  void Append(const QString& line);
  void ReplaceLine(int index, const QString& line);
  QStringList Lines() const;
  void Clear() { clear(); }
  TKeyPressEvent OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// The display-only entry field: read-only, disabled, right-aligned, with its
// digits shown in full contrast although disabled.
class TRichEdit : public QLineEdit {
  Q_OBJECT

 public:
  TRichEdit(QWidget* parent, int left, int top, int width, int height);
  QString Text() const { return text(); }
  void SetText(const QString& t) { setText(t); }
};

class TStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  TStatusBar(QWidget* parent, int left, int top, int width, int height);
  void SetSimpleText(const QString& t);
  QString SimpleText() const { return text_; }

 private:
  QString text_;
};

// A framed group with its caption on the frame's top line, the line running
// through the middle of the caption; the controls inside stand clear of it.
class TGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  TGroupBox(QWidget* parent, const QString& caption, int left, int top, int width, int height);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A framed group of radio buttons in one column, framed as TGroupBox.
// OnClick runs once for each click on an item (the mouse, Space, an arrow
// key), once each time an item gets selected some other way (an assistive
// technology's action), and once each time the program sets ItemIndex.  An arrow key moves the
// focus to the next item before selecting it, so a handler that takes the
// focus off the group has the last word.
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int left, int top,
              int width, int height);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // Gives the focus to the selected item, or to the first when none is.
  void SetFocus();
  TNotifyEvent OnClick;

  // Moves the focus from `item` to the item `step` places further and
  // clicks it, as an arrow key in a group of radio buttons does.
  void Step(QRadioButton* item, int step);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  class RadioItem;
  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
  bool clicking_ = false;      // a click runs OnClick itself
  bool settingIndex_ = false;  // so does SetItemIndex
};

class TApplication {
 public:
  TApplication();
  ~TApplication();  // destroys the windows, newest first
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Fonts, style and Qt's own texts in Russian.
  void Initialize();
  void SetTitle(const QString& title);
  QString Title() const { return title_; }
  QString HelpFile;

  // Creates a window, sets the caller's pointer to it, then runs its OnCreate.
  // The first window created is the main window.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T();
    reference = form;
    forms_.push_back(form);
    if (MainForm == nullptr) MainForm = form;
    form->DoCreate();
  }
  TForm* MainForm = nullptr;

  // Shows the main window and runs the message loop until Terminate.
  void Run();
  // Also what SIGTERM, SIGINT and SIGHUP do (Guards.h).
  void Terminate();
  bool Terminated() const { return terminated_; }
  // The error box, in Russian (Guards.h).
  void ShowException(const std::exception& e);

 private:
  friend class TForm;
  std::vector<TForm*> forms_;
  std::vector<TForm*> modalStack_;
  std::unique_ptr<QObject> dialogKeeper_;  // rule 10
  QEventLoop* mainLoop_ = nullptr;
  QString title_;
  bool terminated_ = false;
  std::unique_ptr<TTerminationSignals> terminationSignals_;
};

extern TApplication* Application;

// The Qt application of the process.  An exception that escapes an event
// handler is shown in the standard error box and the message loop goes on.
class TQtApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};
