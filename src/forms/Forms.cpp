#include "Forms.h"

#include "Accessibility.h"
#include "Guards.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextCursor>
#include <QTranslator>
#include <QVBoxLayout>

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

// A radio item that the whole of its area selects, not only its text.
class RadioItem : public QRadioButton {
 public:
  RadioItem(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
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

void TForm::CentreOnScreen() {
  centreOnShow_ = true;
}

void TForm::showEvent(QShowEvent* e) {
  if (centreOnShow_ && !e->spontaneous()) {
    centreOnShow_ = false;
    layout_->activate();
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  QWidget::showEvent(e);
}

bool TForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && lastActive != this) {
    lastActive = this;
    if (OnActivate) OnActivate(this);
  }
  const bool result = QWidget::event(e);
  // An active window without a focused control holds the focus itself.
  if (e->type() == QEvent::WindowActivate && QApplication::focusWidget() == nullptr)
    setFocus(Qt::ActiveWindowFocusReason);
  return result;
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
  setWindowModality(Qt::ApplicationModal);
  centreOnShow_ = true;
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
  if (autoSize_) adjustSize();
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

TGroupBox::TGroupBox(QWidget* parent, const QString& caption, int left, int top, int width,
                     int height)
    : QGroupBox(caption, parent) {
  setGeometry(left, top, width, height);
}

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
  connect(group_, &QButtonGroup::idClicked, this, [this](int) {
    if (OnClick) OnClick(this);
  });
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
  items_[static_cast<std::size_t>(index)]->setChecked(true);
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication() {
  Application = this;
  if (QCoreApplication::instance() != nullptr)
    terminationSignals_ = std::make_unique<TTerminationSignals>();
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
