#include "Forms.h"

#include "Accessibility.h"
#include "Guards.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

TApplication* Application = nullptr;

namespace {

// The outer width of a window is its client width plus this frame.
constexpr int kFrameWidth = 8;

// The window that last became active; OnActivate runs when another one does.
TForm* lastActive = nullptr;

bool IsReturn(const QKeyEvent* e) {
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// No Shift, Ctrl, Alt or Meta; a key of the numeric keypad counts as plain.
bool Unmodified(const QKeyEvent* e) {
  return (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The character a key types, as the key-press handlers see it: Backspace is
// character 8; keys that type nothing give a null character.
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

// Escape and Return travel from a control to its window (cancel and default
// buttons); every other key stops at the control that holds the focus.
bool TravelsToWindow(const QKeyEvent* e) {
  return e->key() == Qt::Key_Escape || IsReturn(e);
}

// The modal window that keeps `window` from being used, or null when none
// does.  The modal window's own windows (a box it opened) are not blocked.
QWidget* BlockingModal(const QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal == window) return nullptr;
  const QWindow* m = modal->windowHandle();
  const QWindow* w = window->windowHandle();
  if (m != nullptr && w != nullptr && m->isAncestorOf(w)) return nullptr;
  return modal;
}

bool IsShownModally(const QWidget* window) {
  return window->isVisible() && window->windowModality() != Qt::NonModal;
}

QWidget* WidgetOf(const QWindow* handle) {
  if (handle == nullptr) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == handle) return w;
  return nullptr;
}

// Rule 10, for every window of the application.  Qt delivers no mouse or key
// event to a window that a modal showing blocks, and under X11 a dialog can
// be minimised on its own whatever its buttons are (Openbox, for one, keeps
// the minimise button on every window); what reaches such a window is its
// activation and its changes of state, so those bring the dialog back.
class DialogKeeper : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (e->type() != QEvent::WindowActivate && e->type() != QEvent::WindowStateChange) return false;
    if (!receiver->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(receiver);
    if (!window->isWindow()) return false;
    if (e->type() == QEvent::WindowActivate) {
      if (BlockingModal(window) != nullptr) Later([this] { BringModalForward(); });
      return false;
    }
    const bool wasMinimised =
        (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) != 0;
    if (window->isMinimized() && !wasMinimised) {
      QPointer<QWidget> w(window);
      Later([w] {
        if (w != nullptr && w->isMinimized()) Minimised(w);
      });
    } else if (!window->isMinimized() && wasMinimised && BlockingModal(window) != nullptr) {
      Later([this] { BringModalForward(); });
    }
    return false;
  }

 private:
  // Acts once the window system's event has been dealt with.
  void Later(std::function<void()> action) { QTimer::singleShot(0, this, std::move(action)); }

  // A minimised owner takes its dialogs along; a dialog minimised on its own
  // takes its owner, and so everything above the owner as well.
  static void Minimised(QWidget* window) {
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

  // Every modal window shown comes back from minimised; the top one is
  // raised and made active.
  void BringModalForward() {
    QWidget* top = QApplication::activeModalWidget();
    if (top == nullptr) return;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (IsShownModally(w) && w->isMinimized()) w->showNormal();
    top->raise();
    top->activateWindow();
  }
};

// Fusion everywhere, without the menu bar's lone-Alt navigation.
class GameStyle : public QProxyStyle {
 public:
  GameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

}  // namespace

QFont DesignFont(bool bold) {
  QFont f(QStringLiteral("MS Sans Serif"));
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

bool CanPlaceWindows() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void TakeFocusOff(QWidget* control) {
  SetEnabled(control, false);
  SetEnabled(control, true);
}

// ---------------------------------------------------------------------------
// TForm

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

void TForm::showEvent(QShowEvent* e) {
  if (placeOnShow_ && !e->spontaneous()) {
    placeOnShow_ = false;
    layout_->activate();
    const QScreen* screen = this->screen();
    if (CanPlaceWindows() && designedPosition_) {
      move(*designedPosition_);
    } else if (CanPlaceWindows() && screen != nullptr) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  QWidget::showEvent(e);
}

// A window that a modal showing blocks is not activated as far as the game
// is concerned: the dialog takes the activation back (rule 10).  Qt sends
// WindowActivate before it puts the focus anywhere, so the focus is placed
// here first and Qt's own choice has nothing left to do.
bool TForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && BlockingModal(this) == nullptr) {
    RestoreActiveControl();
    if (lastActive != this) {
      lastActive = this;
      if (OnActivate) OnActivate(this);
    }
  }
  return QWidget::event(e);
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

bool TForm::OwnsKeyEvent() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus == nullptr || focus == this;
}

void TForm::keyPressEvent(QKeyEvent* e) {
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
  if (!OwnsKeyEvent()) return;
  if (OnKeyDown) OnKeyDown(this, e->key(), ShiftOf(e));
  QChar key = KeyChar(e);
  if (!key.isNull() && OnKeyPress) OnKeyPress(this, key);
}

void TForm::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat() || !OwnsKeyEvent()) return;
  if (OnKeyUp) OnKeyUp(this, e->key(), ShiftOf(e));
}

void TForm::closeEvent(QCloseEvent* e) {
  if (modalLoop_ != nullptr) {
    e->ignore();  // ShowModal hides the window when its loop has ended
    EndModal(mrCancel);
  } else if (Application != nullptr && Application->MainForm == this) {
    Application->Terminate();
    e->accept();
  } else {
    e->accept();
  }
}

void TForm::EndModal(int result) {
  if (ModalResult == mrNone) ModalResult = result;
  if (modalLoop_ != nullptr) modalLoop_->exit();
}

int TForm::ShowModal() {
  ModalResult = mrNone;
  if (Application != nullptr && Application->Terminated()) return ModalResult = mrCancel;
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
  lastActive = this;
  if (OnActivate) OnActivate(this);

  QEventLoop loop;
  modalLoop_ = &loop;
  if (Application != nullptr) Application->modalStack_.push_back(this);
  if (ModalResult == mrNone && !(Application != nullptr && Application->Terminated()))
    loop.exec(QEventLoop::DialogExec);
  if (Application != nullptr) std::erase(Application->modalStack_, this);
  modalLoop_ = nullptr;
  hide();
  setWindowModality(Qt::NonModal);
  // The window that was active before takes the keyboard back.
  if (previous != nullptr && previous->isVisible()) previous->activateWindow();
  if (ModalResult == mrNone) ModalResult = mrCancel;
  return ModalResult;
}

void TForm::Close() {
  if (modalLoop_ != nullptr) {
    EndModal(mrCancel);
  } else if (Application != nullptr && Application->MainForm == this) {
    Application->Terminate();
  } else {
    hide();
  }
}

// ---------------------------------------------------------------------------
// Controls

TButton::TButton(QWidget* parent, const QString& caption, int left, int top, int width, int height)
    : QPushButton(caption, parent) {
  setGeometry(left, top, width, height);
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) OnClick(this);
  });
}

void TButton::keyPressEvent(QKeyEvent* e) {
  if (OnKeyPress) {
    QChar key = KeyChar(e);
    if (!key.isNull()) OnKeyPress(this, key);
  }
  if (IsReturn(e) && Unmodified(e)) {
    if (isEnabled() && hasFocus()) {
      click();
      return;
    }
  }
  if (TravelsToWindow(e)) {
    e->ignore();
    return;
  }
  QPushButton::keyPressEvent(e);
  e->accept();
}

TLabel::TLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height,
               bool autoSize)
    : QLabel(caption, parent), autoSize_(autoSize) {
  setGeometry(left, top, width, height);
  setTextFormat(Qt::PlainText);
  if (autoSize_) {
    setFixedHeight(height);
    adjustSize();
  }
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  Fit();
}

void TLabel::SetMaxWidth(int width) {
  maxWidth_ = width;
  Fit();
}

void TLabel::Fit() {
  if (!autoSize_) return;
  adjustSize();
  const bool elided = maxWidth_ > 0 && width() > maxWidth_;
  if (elided) resize(maxWidth_, height());
  if (elided) {
    setToolTip(text());
    setAccessibleName(text());
  } else if (elided_) {
    setToolTip(QString());
    setAccessibleName(QString());
  }
  elided_ = elided;
}

void TLabel::paintEvent(QPaintEvent* e) {
  if (!elided_) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter painter(this);
  const QRect r = contentsRect();
  style()->drawItemText(
      &painter, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
      fontMetrics().elidedText(text(), Qt::ElideRight, r.width()), foregroundRole());
}

TMemo::TMemo(QWidget* parent, int left, int top, int width, int height) : QPlainTextEdit(parent) {
  setGeometry(left, top, width, height);
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  document()->setDocumentMargin(2);
}

void TMemo::Append(const QString& line) {
  appendPlainText(line);
}

void TMemo::ReplaceLine(int index, const QString& line) {
  const QTextBlock block = document()->findBlockByNumber(index);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

QStringList TMemo::Lines() const {
  QStringList lines;
  for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) lines << b.text();
  if (lines.size() == 1 && lines.front().isEmpty()) lines.clear();  // an empty memo
  return lines;
}

void TMemo::keyPressEvent(QKeyEvent* e) {
  if (OnKeyPress) {
    QChar key = KeyChar(e);
    if (!key.isNull()) OnKeyPress(this, key);
  }
  if (TravelsToWindow(e)) {
    e->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
  e->accept();
}

TRichEdit::TRichEdit(QWidget* parent, int left, int top, int width, int height)
    : QLineEdit(parent) {
  setGeometry(left, top, width, height);
  setReadOnly(true);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFocusPolicy(Qt::NoFocus);
  // Display only, so always disabled; its digits keep full contrast.
  QPalette p = palette();
  p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
  p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Base));
  setPalette(p);
  setEnabled(false);
}

TStatusBar::TStatusBar(QWidget* parent, int left, int top, int width, int height)
    : QStatusBar(parent) {
  setGeometry(left, top, width, height);
  setSizeGripEnabled(false);
}

void TStatusBar::SetSimpleText(const QString& t) {
  text_ = t;
  showMessage(t);  // also the status bar's accessible name
}

namespace {

// The frame's top line runs through the middle of the caption, which
// interrupts it 8 pixels from the left edge; the frame is an etched line.
void PaintGroupFrame(QGroupBox* box) {
  QPainter p(box);
  const QFontMetrics fm = box->fontMetrics();
  const int lineTop = fm.height() / 2;
  QRect caption;
  if (!box->title().isEmpty())
    caption = QRect(8, 0, fm.horizontalAdvance(box->title()) + 4, fm.height());
  p.setClipRegion(QRegion(box->rect()) - caption);
  qDrawShadeRect(&p, QRect(0, lineTop, box->width(), box->height() - lineTop), box->palette(), true,
                 1, 0);
  p.setClipping(false);
  if (!caption.isEmpty())
    box->style()->drawItemText(&p, caption, Qt::AlignCenter, box->palette(), box->isEnabled(),
                               box->title(), QPalette::WindowText);
}

}  // namespace

TGroupBox::TGroupBox(QWidget* parent, const QString& caption, int left, int top, int width,
                     int height)
    : QGroupBox(caption, parent) {
  setGeometry(left, top, width, height);
}

void TGroupBox::paintEvent(QPaintEvent*) {
  PaintGroupFrame(this);
}

// A radio item that the whole of its area selects, not only its text.  Its
// group moves the focus on an arrow key: Qt would select the next item first
// and focus it afterwards, undoing a handler that took the focus off.
class TRadioGroup::RadioItem : public QRadioButton {
 public:
  RadioItem(const QString& text, TRadioGroup* group) : QRadioButton(text, group), group_(group) {}

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void keyPressEvent(QKeyEvent* e) override {
    int step = 0;
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Left) step = -1;
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Right) step = 1;
    if (step == 0 || !Unmodified(e)) {
      QRadioButton::keyPressEvent(e);
      return;
    }
    group_->Step(this, step);
  }
  // Runs inside a click, which reports itself as a click afterwards, and for
  // the item that a newly selected one unchecks (possibly inside a click).
  void nextCheckState() override {
    const bool outer = group_->clicking_;
    group_->clicking_ = true;
    QRadioButton::nextCheckState();
    group_->clicking_ = outer;
  }

 private:
  TRadioGroup* group_;
};

TRadioGroup::TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items,
                         int left, int top, int width, int height)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  setGeometry(left, top, width, height);
  group_->setExclusive(true);
  const int itemHeight = (height - 20) / std::max<int>(1, static_cast<int>(items.size()));
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new RadioItem(items[i], this);
    item->setGeometry(8, 16 + i * itemHeight, width - 16, std::min(itemHeight, 20));
    group_->addButton(item, i);
    items_.push_back(item);
  }
  // Every click counts, also on the item already selected; an item selected
  // some other way (an assistive technology toggles it) counts as well.
  connect(group_, &QButtonGroup::idClicked, this, [this](int) {
    if (OnClick) OnClick(this);
  });
  connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked && !clicking_ && !settingIndex_ && OnClick) OnClick(this);
  });
}

void TRadioGroup::paintEvent(QPaintEvent*) {
  PaintGroupFrame(this);
}

void TRadioGroup::Step(QRadioButton* item, int step) {
  const auto at = std::find(items_.begin(), items_.end(), item);
  if (at == items_.end()) return;
  const auto index = (at - items_.begin()) + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(items_.size())) return;
  QRadioButton* next = items_[static_cast<std::size_t>(index)];
  next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  next->click();
}

void TRadioGroup::SetFocus() {
  const int index = std::max(0, ItemIndex());
  items_[static_cast<std::size_t>(index)]->setFocus(Qt::OtherFocusReason);
}

int TRadioGroup::ItemIndex() const {
  return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  settingIndex_ = true;
  items_[static_cast<std::size_t>(index)]->setChecked(true);
  settingIndex_ = false;
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication() {
  Application = this;
  if (QCoreApplication::instance() != nullptr)
    terminationSignals_ = std::make_unique<TTerminationSignals>();
  if (qApp != nullptr) {
    dialogKeeper_ = std::make_unique<DialogKeeper>();
    qApp->installEventFilter(dialogKeeper_.get());
  }
}

TApplication::~TApplication() {
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    delete form;
  }
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  // The windows are designed in "MS Sans Serif"; Liberation Sans has its
  // metrics, so every caption fits where it was designed to.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QApplication::setStyle(new GameStyle);
  QApplication::setFont(DesignFont());
  QApplication::setQuitOnLastWindowClosed(false);
  InstallAccessibility();
  auto* translator = new QTranslator(qApp);
  if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}

void TApplication::SetTitle(const QString& title) {
  title_ = title;
  QCoreApplication::setApplicationName(title);
}

void TApplication::Run() {
  if (MainForm == nullptr || terminated_) return;
  MainForm->show();
  QEventLoop loop;
  mainLoop_ = &loop;
  loop.exec();
  mainLoop_ = nullptr;
}

// Each loop is ended on its own: QCoreApplication::exit() would also make
// every loop started later in the process return at once.
void TApplication::Terminate() {
  terminated_ = true;
  for (TForm* form : modalStack_) form->EndModal(mrCancel);
  if (mainLoop_ != nullptr) mainLoop_->exit();
}

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (Application != nullptr) Application->ShowException(e);
    return false;
  }
}
