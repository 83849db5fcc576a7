// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include "Accessibility.h"

#include <qdrawutil.h>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

TButton::TButton(QWidget* parent, const QString& caption, int left, int top, int width, int height)
    : QPushButton(caption, parent) {
  setGeometry(left, top, width, height);
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  // Rule A10: a caption such as "Да-а-а-а!" is read without its hyphens.
  const QString shown = QString(caption).remove(u'&');
  if (SpokenForm(shown) != shown) setAccessibleName(SpokenForm(shown));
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

// Qt draws a focused button as default only when it is one, and its focus
// rect only after a key moved the focus.
void TButton::initStyleOption(QStyleOptionButton* option) const {
  QPushButton::initStyleOption(option);
  if (hasFocus()) {
    option->features |= QStyleOptionButton::DefaultButton;
    option->state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  }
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

// The reader of a disabled memo: the same lines, read-only, with a caret the
// keyboard moves.  The memo above it covers it, so it paints nothing and has
// no scroll bars (each repaint of the window would paint them beneath the
// memo's), and passes its keys on as the memo does.
class TMemo::Reader : public QPlainTextEdit {
 public:
  explicit Reader(TMemo* memo) : QPlainTextEdit(memo->parentWidget()), memo_(memo) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ReadDigitsApart(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}

  void keyPressEvent(QKeyEvent* e) override {
    if (memo_->OnReaderKeyPress) {
      QChar key = KeyChar(e);
      if (!key.isNull()) memo_->OnReaderKeyPress(this, key);
    }
    const TShiftState shift = repeats_.Pressed(e);
    if (memo_->OnReaderKeyDown) memo_->OnReaderKeyDown(this, KeyOf(e), shift);
    if (TravelsToWindow(e)) {
      e->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (repeats_.Released(e) && memo_->OnReaderKeyUp)
      memo_->OnReaderKeyUp(this, KeyOf(e), ShiftOf(e));
    QPlainTextEdit::keyReleaseEvent(e);
  }

 private:
  TMemo* memo_;
  TKeyRepeats repeats_;
};

namespace {

// A memo's scroll bar, repainted only when it looks different.  Each line
// added to a log that does not scroll yet changes the bar's page step, for
// which Qt repaints it although a bar without a range looks the same at any
// page step; painting it took about 0.3 ms, twice a move in each log.
class MemoScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override {
    if (change == SliderStepsChange && minimum() == maximum()) return;
    QScrollBar::sliderChange(change);
  }
};

}  // namespace

TMemo::TMemo(QWidget* parent, int left, int top, int width, int height)
    : QPlainTextEdit(parent), reader_(new Reader(this)) {
  setVerticalScrollBar(new MemoScrollBar(Qt::Vertical, this));
  ReadDigitsApart(this);
  setGeometry(left, top, width, height);
  setReadOnly(true);
  // A caret the keyboard moves, as in any read-only edit control: Up and
  // Down go line by line, and a screen reader reads the line it stands on.
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
  setFocusPolicy(Qt::StrongFocus);
  document()->setDocumentMargin(2);
  reader_->setAccessibleName(accessibleName());
  reader_->stackUnder(this);
  UpdateReader();
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!isEnabled()) UpdateReader();
  });
}

QPlainTextEdit* TMemo::DisabledReader() const {
  return reader_;
}

void TMemo::UpdateReader() {
  reader_->setAccessibleName(accessibleName());
  reader_->setAccessibleDescription(accessibleDescription());
  // A log with nothing in it (before the first game) is not reached.
  const bool inUse = !isEnabled() && !toPlainText().isEmpty();
  if (!inUse) {
    // Rule 1: the focus it holds goes to the window itself.
    QWidget* w = window();
    if (w->focusWidget() == reader_) w->setFocus(Qt::OtherFocusReason);
    reader_->setFocusPolicy(Qt::NoFocus);
    if (!reader_->document()->isEmpty()) reader_->clear();
  } else {
    if (reader_->toPlainText() != toPlainText()) reader_->setPlainText(toPlainText());
    reader_->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(this, reader_);
  }
  // One of the two stands for the log to a screen reader.
  SetAccessiblyHidden(reader_, !inUse);
  SetAccessiblyHidden(this, inUse);
}

void TMemo::changeEvent(QEvent* e) {
  QPlainTextEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) UpdateReader();
}

void TMemo::moveEvent(QMoveEvent* e) {
  QPlainTextEdit::moveEvent(e);
  reader_->setGeometry(geometry());
}

void TMemo::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  reader_->setGeometry(geometry());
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
  KeepFullContrast();
  setEnabled(false);
}

void TRichEdit::KeepFullContrast() {
  QPalette p = palette();
  const QColor text = p.color(QPalette::Active, QPalette::Text);
  const QColor base = p.color(QPalette::Active, QPalette::Base);
  if (p.color(QPalette::Disabled, QPalette::Text) == text &&
      p.color(QPalette::Disabled, QPalette::Base) == base)
    return;  // also ends the change event that setting the palette sends
  p.setColor(QPalette::Disabled, QPalette::Text, text);
  p.setColor(QPalette::Disabled, QPalette::Base, base);
  setPalette(p);
}

void TRichEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::PaletteChange) KeepFullContrast();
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

void TStatusBar::SetNotice(const QString& text, const QString& details) {
  if (notice_ == nullptr) {
    if (text.isEmpty()) return;
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("notice"));
    addPermanentWidget(notice_);
  }
  notice_->setText(text);
  notice_->setToolTip(details);
  notice_->setAccessibleDescription(details);
  notice_->setVisible(!text.isEmpty());
}

QString TStatusBar::Notice() const {
  return notice_ != nullptr && !notice_->isHidden() ? notice_->text() : QString();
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
  // Qt makes the button that gets the focus the group's tab stop.
  void focusInEvent(QFocusEvent* e) override {
    QRadioButton::focusInEvent(e);
    group_->FixTabStops();
  }
  // Its focus rect shows however the item got the focus.
  void initStyleOption(QStyleOptionButton* option) const override {
    QRadioButton::initStyleOption(option);
    if (hasFocus()) option->state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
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
    if (checked) FixTabStops();
    if (checked && !clicking_ && !settingIndex_ && OnClick) OnClick(this);
  });
  FixTabStops();
}

void TRadioGroup::FixTabStops() {
  const int tabStop = std::max(0, ItemIndex());
  for (int i = 0; i < Count(); ++i)
    items_[static_cast<std::size_t>(i)]->setFocusPolicy(i == tabStop ? Qt::StrongFocus
                                                                     : Qt::ClickFocus);
}

void TRadioGroup::paintEvent(QPaintEvent*) {
  PaintGroupFrame(this);
}

void TRadioGroup::Step(QRadioButton* item, int step) {
  const auto at = std::find(items_.begin(), items_.end(), item);
  if (at == items_.end()) return;
  const auto count = static_cast<std::ptrdiff_t>(items_.size());
  const auto index = ((at - items_.begin()) + step + count) % count;  // round the ends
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
