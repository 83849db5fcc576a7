// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "Accessibility.h"
#include "Application.h"
#include "Controls.h"
#include "GameFont.h"
#include "LatinKey.h"
#include "Logging.h"
#include "ModalShowing.h"
#include "TitleBar.h"

#include <algorithm>

namespace {

// The outer width of a window is its client width plus this frame.
constexpr int kFrameWidth = 8;

// The window that last became active; OnActivate runs when another one does.
TForm* lastActive = nullptr;

}  // namespace

bool IsReturn(const QKeyEvent* e) {
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

bool Unmodified(const QKeyEvent* e) {
  return (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QChar KeyChar(const QKeyEvent* e) {
  if (e->key() == Qt::Key_Backspace) return QChar(8);
  const QString text = e->text();
  return text.isEmpty() ? QChar() : text.front();
}

TShiftState ShiftOf(const QKeyEvent* e) {
  const auto m = e->modifiers();
  return {.Shift = (m & Qt::ShiftModifier) != 0,
          .Alt = (m & (Qt::AltModifier | Qt::MetaModifier)) != 0,
          .Ctrl = (m & Qt::ControlModifier) != 0};
}

int KeyOf(const QKeyEvent* e) {
  const int key = e->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // a Latin layout is active
  const int letter = LatinLetterOf(e);
  return letter != 0 ? letter : key;
}

namespace {

// A key by its code, or by Qt's name for it where it has none (made up by
// the program).
quint64 KeyIdentity(const QKeyEvent* e) {
  if (e->nativeScanCode() != 0) return e->nativeScanCode();
  return (quint64{1} << 32) | static_cast<quint32>(e->key());
}

}  // namespace

TShiftState TKeyRepeats::Pressed(const QKeyEvent* e) {
  const quint64 key = KeyIdentity(e);
  TShiftState shift = ShiftOf(e);
  // (A key event that a screen reader's bridge passed on again has lost its
  // time: 0.)
  shift.Repeat = e->isAutoRepeat() || down_.contains(key) ||
                 (e->nativeScanCode() != 0 && e->timestamp() != 0 && key == released_ &&
                  e->timestamp() == releasedAt_);
  down_.insert(key);
  return shift;
}

bool TKeyRepeats::Released(const QKeyEvent* e) {
  if (e->isAutoRepeat()) return false;
  if (KeyStillDown(e)) return false;
  const quint64 key = KeyIdentity(e);
  down_.remove(key);
  released_ = key;
  releasedAt_ = e->timestamp();
  return true;
}

bool TravelsToWindow(const QKeyEvent* e) {
  return e->key() == Qt::Key_Escape || IsReturn(e) ||
         (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12);
}

// The windows are designed in "MS Sans Serif", 11 pixels high, and laid out
// in Liberation Sans, which has its metrics: the font the game carries,
// asked for by the family it is registered under (GameFont.h), so that no
// system font of either name takes its place.
QFont DesignFont(bool bold) {
  QFont f(GameFontFamily());
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(11);
  f.setBold(bold);
  return f;
}

void SetEnabled(QWidget* control, bool enabled) {
  if (!enabled && control->isEnabled()) {
    QWidget* window = control->window();
    QWidget* focus = window->focusWidget();
    if (focus != nullptr && focus != window && (focus == control || control->isAncestorOf(focus)))
      window->setFocus(Qt::OtherFocusReason);
  }
  control->setEnabled(enabled);
}

void TakeFocusOff(QWidget* control) {
  SetEnabled(control, false);
  SetEnabled(control, true);
}

bool CanPlaceWindows() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// Qt for WebAssembly takes a window's position as that of its client area,
// where Qt's other platforms take it as the frame's.
bool PositionsClientArea() {
  return QGuiApplication::platformName() == QLatin1String("wasm");
}

// The margins of the frame the window manager has put around the window, or
// none while it has not framed it yet.  On X11, Qt works the margins out from
// the window tree until the window manager has published them.  Openbox builds
// a frame as a 1×1 window, puts the client window in its corner, and only
// then sizes the frame and moves the client window to its place inside it:
// meanwhile Qt reports margins of 0 at the top and left and less than nothing
// at the right and bottom.  So a frame counts as there once it has a top or a
// left part: one without either never moves the client area off the frame's
// corner, so placing the window before it is known leaves it right.
QMargins KnownFrame(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  if (handle == nullptr) return {};
  const QMargins frame = handle->frameMargins();
  return frame.left() > 0 || frame.top() > 0 ? frame : QMargins();
}

// Moves the window's frame to topLeft.  Elsewhere QWidget::move() places the
// client area at its argument plus the frame the widget last heard of, with a
// move or a resize of the window.  On X11 the window manager may say how wide
// its frame is only after the move that framing brings: move(topLeft) would
// then take the frame's place for the client area's and leave the frame one
// frame margin off, so the move goes by the frame known now.
void MoveFrame(QWidget* window, QPoint topLeft) {
  const QMargins frame = KnownFrame(window);
  if (PositionsClientArea()) {
    window->move(topLeft + QPoint(frame.left(), frame.top()));
    return;
  }
  const QPoint knownFrame = window->geometry().topLeft() - window->pos();
  window->move(topLeft + QPoint(frame.left(), frame.top()) - knownFrame);
}

// The frame's top-left corner nearest to topLeft that keeps the frame on the
// available area of the screen it would be on.
QPoint WithinScreen(const QWidget* window, QPoint topLeft) {
  const QScreen* screen = QGuiApplication::screenAt(topLeft);
  if (screen == nullptr) screen = window->screen();
  if (screen == nullptr) return topLeft;
  const QSize outer = window->size().grownBy(KnownFrame(window));
  const QRect area = screen->availableGeometry();
  return {std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - outer.width())),
          std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - outer.height()))};
}

// Places the window again once the window manager has framed it, looking
// every 20 ms for at most two seconds: without a window manager, or with one
// that draws no frame, the frame never comes and the window stays put.  A
// window minimised meanwhile is left alone until it is back: on X11, moving
// a minimised window maps it again.
void PlaceWhenFramed(QWidget* window, const std::function<QPoint()>& where, int triesLeft) {
  QTimer::singleShot(20, window, [window, where, triesLeft] {
    if (!window->isVisible() || window->windowHandle() == nullptr) return;
    if (window->isMinimized() || KnownFrame(window).isNull()) {
      if (triesLeft > 1) PlaceWhenFramed(window, where, triesLeft - 1);
      return;
    }
    MoveFrame(window, WithinScreen(window, where()));
  });
}

}  // namespace

bool PlaceWindow(QWidget* window, std::function<QPoint()> where) {
  if (!CanPlaceWindows()) return false;
  MoveFrame(window, WithinScreen(window, where()));
  if (KnownFrame(window).isNull()) PlaceWhenFramed(window, where, 100);
  return true;
}

void ShowWindow(QWidget* window) {
  window->setVisible(true);
}

TForm::TForm(const QString& caption, int clientWidth, int clientHeight)
    : QWidget(nullptr, Qt::Window) {
  setWindowTitle(caption);
  setFont(DesignFont());
  setFocusPolicy(Qt::NoFocus);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->setSizeConstraint(QLayout::SetFixedSize);
  client_ = new QWidget(this);
  client_->setFixedSize(clientWidth, clientHeight);
  layout_->addWidget(client_);
}

TForm::~TForm() {
  if (lastActive == this) lastActive = nullptr;
  if (OnDestroy) OnDestroy(this);
}

QMenuBar* TForm::MenuBar() {
  if (menuBar_ == nullptr) {
    menuBar_ = new QMenuBar(this);
    layout_->setMenuBar(menuBar_);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, menuBar_, [this] { SelectMenuBar(menuBar_); });
  }
  return menuBar_;
}

int TForm::Width() const {
  return client_->width() + kFrameWidth;
}

void TForm::SetWidth(int outerWidth) {
  client_->setFixedWidth(outerWidth - kFrameWidth);
  layout_->activate();
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::SetDesignedPosition(int left, int top) {
  designedPosition_ = QPoint(left, top);
}

void TForm::setVisible(bool visible) {
  if (visible && !isVisible() && findChild<TTitleBar*>() == nullptr && TTitleBar::Needed(this)) {
    setWindowFlag(Qt::FramelessWindowHint, true);
    layout_->insertWidget(0, new TTitleBar(this));
  }
  QWidget::setVisible(visible);
}

QPoint TForm::FramePlace() const {
  if (designedPosition_) return *designedPosition_;
  const QScreen* screen = this->screen();
  if (screen == nullptr) return pos();
  const QSize outer = size().grownBy(KnownFrame(this));
  return screen->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
}

void TForm::showEvent(QShowEvent* e) {
  if (placeOnShow_ && !e->spontaneous()) {
    placeOnShow_ = false;
    layout_->activate();
    PlaceWindow(this, [this] { return FramePlace(); });
  }
  QWidget::showEvent(e);
}

// A window that a modal showing blocks is not activated as far as the game
// is concerned: the dialog takes the activation back (rule 10,
// ModalShowing.h).  Qt sends WindowActivate before it puts the focus
// anywhere, so the focus is placed here first and Qt's own choice has
// nothing left to do.
bool TForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && BlockingModal(this) == nullptr) {
    RestoreActiveControl();
    qCDebug(lcActivation).noquote()
        << LogName(this) << "active; the focus on" << LogName(QApplication::focusWidget());
    if (lastActive != this) Activated();
  }
  return QWidget::event(e);
}

void TForm::Activated() {
  lastActive = this;
  if (OnActivate) OnActivate(this);
}

// Qt keeps a window's focus widget while the window is inactive, and rule 1
// moves it to the window itself when that control is disabled or has the
// focus taken off, so it names the control to give the focus back to.
void TForm::RestoreActiveControl() {
  QWidget* control = focusWidget();
  if (control != nullptr && control != this && isAncestorOf(control) && control->isEnabled() &&
      control->isVisible())
    control->setFocus(Qt::ActiveWindowFocusReason);
  else
    setFocus(Qt::ActiveWindowFocusReason);
}

bool TForm::NoControlHasFocus() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus == nullptr || focus == this;
}

void TForm::keyPressEvent(QKeyEvent* e) {
  const TShiftState shift = repeats_.Pressed(e);
  if (Unmodified(e)) {
    if (e->key() == Qt::Key_Escape && CancelButton != nullptr && CancelButton->isEnabled()) {
      CancelButton->click();
      return;
    }
    if (IsReturn(e) && DefaultButton != nullptr && DefaultButton->isEnabled()) {
      DefaultButton->click();
      return;
    }
  }
  if (windowType() == Qt::Dialog && Unmodified(e)) {
    if (e->key() == Qt::Key_Escape) {
      SayKeyIgnored(QStringLiteral("Escape"));
    } else if (IsReturn(e) && !OnKeyPress) {
      // A window with a keypad tells the entry's count instead.
      SayKeyIgnored(QStringLiteral("Enter"));
    } else if ((e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F4) || e->key() == Qt::Key_F10) {
      // The main window's keys, which do nothing while a dialog is shown.
      SayKeyIgnored(QKeySequence(e->key()).toString(QKeySequence::NativeText));
    }
  }
  if (!NoControlHasFocus()) return;
  if (OnKeyDown) OnKeyDown(this, KeyOf(e), shift);
  QChar key = KeyChar(e);
  if (!key.isNull() && OnKeyPress) OnKeyPress(this, key);
}

void TForm::SayKeyIgnored(const QString& key) {
  QStringList buttons;
  QWidget* w = nextInFocusChain();
  for (int guard = 0; w != this && guard < 1000; ++guard, w = w->nextInFocusChain())
    if (auto* b = qobject_cast<TButton*>(w); b != nullptr && b->isEnabled() && b->isVisible())
      buttons << b->text().remove(u'&');
  Announce(this, KeyIgnoredText(key, buttons));
}

void TForm::keyReleaseEvent(QKeyEvent* e) {
  if (!repeats_.Released(e) || !NoControlHasFocus()) return;
  if (OnKeyUp) OnKeyUp(this, KeyOf(e), ShiftOf(e));
}
