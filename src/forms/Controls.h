// SPDX-License-Identifier: GPL-3.0-or-later
// The controls the game's windows are made of: push button, label, memo (a
// log), the display-only entry field, status bar, group box and radio group.
// Each is a Qt widget that keeps these rules of the form layer (Form.h lists
// the others):
//
// 2. A control passes its key presses to a handler only when its own
//    OnKeyPress is set; Escape and Return go on to its window (rule 4), every
//    other key stops at the control.
// 3. Return (or Enter) pressed while a button holds the focus, with no Shift,
//    Ctrl or Alt, clicks that button; Space clicks it on release.
// 12. In a radio group only the selected item is a tab stop (the first while
//    none is selected); giving the group the focus gives it to that item;
//    the arrow keys move the focus through the items, round from the last
//    to the first and back, and select each item they reach with a click.
// 13. A button that holds the focus is drawn as the button Return will
//    press (the style's heavy frame of a default button, with its focus
//    rect), however it got the focus; so is a radio item's focus.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include <vector>

#include "Form.h"

class QButtonGroup;
class QPaintEvent;

// Push button, rules 2 and 3.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(QWidget* parent, const QString& caption, int left, int top, int width, int height);
  TNotifyEvent OnClick;
  TKeyPressEvent OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  // Rule 13, its first half: a focused button looks focused.
  void initStyleOption(QStyleOptionButton* option) const override;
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
// The keyboard moves a caret through it (and selects with Shift).
//
// A disabled memo still reads to the keyboard: its reader, a copy of its
// lines that stands beneath it (never seen, the memo covers it), takes the
// memo's place in the tab order while the memo is disabled, so that a
// player who cannot see the greyed lines reaches them with Tab and reads
// them line by line.  The reader takes no focus while the memo is enabled,
// nor while it is empty.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  TMemo(QWidget* parent, int left, int top, int width, int height);
  void Append(const QString& line);
  void ReplaceLine(int index, const QString& line);
  QStringList Lines() const;
  void Clear() { clear(); }
  TKeyPressEvent OnKeyPress;

  class Reader;
  // The keyboard's way into the disabled memo's lines.
  QPlainTextEdit* DisabledReader() const;
  // Keys typed in the reader go here (rule 2), as those typed in an
  // enabled memo go to OnKeyPress.
  TKeyPressEvent OnReaderKeyPress;
  // And each press and release of a key there, as a window's OnKeyDown and
  // OnKeyUp see them: the reader holds the focus where, but for it, nothing
  // would, and the window itself would hear the keys.
  TKeyEvent OnReaderKeyDown;
  TKeyEvent OnReaderKeyUp;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The reader takes the memo's lines and its place in the tab order while
  // the memo is disabled, and gives the focus up when it is enabled again.
  void UpdateReader();

  Reader* reader_;
};

// The display-only entry field: read-only, disabled, right-aligned, with its
// digits shown in full contrast although disabled.
class TRichEdit : public QLineEdit {
  Q_OBJECT

 public:
  TRichEdit(QWidget* parent, int left, int top, int width, int height);
  QString Text() const { return text(); }
  void SetText(const QString& t) { setText(t); }

 protected:
  // Keeps the full contrast when the colour scheme changes.
  void changeEvent(QEvent* e) override;

 private:
  void KeepFullContrast();
};

class TStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  TStatusBar(QWidget* parent, int left, int top, int width, int height);
  void SetSimpleText(const QString& t);
  QString SimpleText() const { return text_; }

  // A notice at the bar's right end, beside the simple text, which it
  // leaves as it is: a short text, with the whole story in its tool tip and
  // for a screen reader.  An empty text takes the notice away.
  void SetNotice(const QString& text, const QString& details);
  QString Notice() const;
  QLabel* NoticeLabel() const { return notice_; }

 private:
  QString text_;
  QLabel* notice_ = nullptr;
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

// A framed group of radio buttons in one column, framed as TGroupBox, with
// the keys of rule 12.  OnClick runs once for each click on an item (the
// mouse, Space, an arrow key), once each time an item gets selected some
// other way (an assistive technology's action), and once each time the
// program sets ItemIndex.  An arrow key moves the focus to the next item
// before selecting it, so a handler that takes the focus off the group has
// the last word.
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
  int Count() const { return static_cast<int>(items_.size()); }
  TNotifyEvent OnClick;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  class RadioItem;
  // Moves the focus from `item` to the item `step` places further and
  // clicks it, as an arrow key in a group of radio buttons does; the items
  // call it.
  void Step(QRadioButton* item, int step);
  // Makes the selected item, or the first while none is, the group's only
  // tab stop.
  void FixTabStops();

  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
  bool clicking_ = false;      // a click runs OnClick itself
  bool settingIndex_ = false;  // so does SetItemIndex
};
