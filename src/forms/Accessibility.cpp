// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

#include "Controls.h"
#include "Form.h"

namespace {

// What marks a control hidden from assistive technology (rule A9).
constexpr char kHiddenProperty[] = "zumbarok_accessibly_hidden";

// A widget whose children hidden from assistive technology (the property
// SetAccessiblyHidden sets, rule A9) are not among its children.
class PrunedAccessible : public QAccessibleWidget {
 public:
  PrunedAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAccessibleInterface*> children = Children();
    return index >= 0 && index < children.size() ? children.at(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return static_cast<int>(Children().indexOf(const_cast<QAccessibleInterface*>(child)));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (QAccessibleInterface* c : Children())
      if (!c->state().invisible && c->rect().contains(x, y)) return c;
    return nullptr;
  }

 private:
  QList<QAccessibleInterface*> Children() const {
    QList<QAccessibleInterface*> children;
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      QAccessibleInterface* c = QAccessibleWidget::child(i);
      if (c == nullptr || c->object() == nullptr ||
          c->object()->property(kHiddenProperty).toBool())
        continue;
      children << c;
    }
    return children;
  }
};

// Rule A1: a window of the game, as an application window or a dialog.  Its
// notifications belong to the application (rule A4), not to the window:
// they are not among the window's children.
class WindowAccessible : public PrunedAccessible {
 public:
  explicit WindowAccessible(QWidget* window) : PrunedAccessible(window, QAccessible::Window) {}

  QAccessible::Role role() const override {
    return widget()->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
  }

  // A window is named by its caption.  Qt's own interface did so up to 6.8;
  // from Qt 6.11 (Debian forky) on it gives a window no name of its own.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return SpokenForm(widget()->windowTitle());
    return QAccessibleWidget::text(t);
  }
};

// The name field of the settings, a plain line edit.  Qt's own interface
// tells a screen reader that each character is a run of text attributes of
// no length, and Orca, joining the runs, reads the text without its last
// character ("Игро").  Here the whole text is one run.
// Assistive technology sets, inserts and deletes its text as typing does:
// the field's length limit holds, and the window hears of the edit.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface && !Edit()->isReadOnly())
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    QLineEdit* edit = Edit();
    if (edit->isReadOnly() || !edit->isEnabled()) return;
    const int length = static_cast<int>(edit->text().size());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    edit->setSelection(start, end - start);
    if (text.isEmpty())
      edit->del();
    else
      edit->insert(text);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !Edit()->isReadOnly();
    s.readOnly = Edit()->isReadOnly();
    s.selectableText = true;
    return s;
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = *start + static_cast<int>(Edit()->selectedText().size());
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Edit()->deselect(); }
  void setSelection(int, int start, int end) override { Edit()->setSelection(start, end - start); }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return Edit()->text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
  QRect characterRect(int offset) const override {
    const QFontMetrics fm = Edit()->fontMetrics();
    const QString t = Edit()->text();
    const QRect inside = Edit()->contentsRect();
    const int x = inside.left() + fm.horizontalAdvance(t.left(offset));
    const int w = offset < t.size() ? fm.horizontalAdvance(t.at(offset)) : 0;
    return {Edit()->mapToGlobal(QPoint(x, inside.top())), QSize(w, inside.height())};
  }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
};

// Rule A11: a text as a screen reader is given it, and the offsets that map
// between it and the text drawn.  A log's digits side by side get a blank
// between them and its colons are commas ("Быков, 1"); a page's marks that
// are read out as words are the pauses they stand for, one character for
// one (a dash, a middle dot, an arrow: a comma; quotation marks: a blank).
enum class TReading { DigitsApart = 1, Page = 2 };

class SpokenText {
 public:
  SpokenText(const QTextDocument* document, TReading reading) {
    const QString drawn = document->toRawText();  // one character a cursor position
    last_ = static_cast<int>(drawn.size());
    spoken_.reserve(drawn.size() * 2);
    before_.reserve(drawn.size() + 1);
    for (qsizetype i = 0; i < drawn.size(); ++i) {
      const QChar c = drawn.at(i);
      if (reading == TReading::DigitsApart && i > 0 && c.isDigit() && drawn.at(i - 1).isDigit())
        spoken_ += u' ';
      before_ << static_cast<int>(spoken_.size());
      spoken_ += Spoken(c, reading);
    }
    before_ << static_cast<int>(spoken_.size());
  }
  const QString& Text() const { return spoken_; }
  // The spoken offset of a drawn one, and back (a blank put in maps to the
  // digit after it).
  int SpokenAt(int drawn) const { return before_.value(std::clamp(drawn, 0, last_), 0); }
  int DrawnAt(int spoken) const {
    const auto at = std::lower_bound(before_.begin(), before_.end(), spoken);
    return static_cast<int>(std::min<qsizetype>(at - before_.begin(), last_));
  }

 private:
  static QChar Spoken(QChar c, TReading reading) {
    switch (c.unicode()) {
      case 0x2029:  // a paragraph's end
      case 0x2028:  // a line break within one
        return u'\n';
      case u':':
        return reading == TReading::DigitsApart ? u',' : c;
      case 0x2014:  // —
      case 0x2013:  // –
      case 0x00B7:  // ·
      case 0x2192:  // →
        return reading == TReading::Page ? u',' : c;
      case 0x00AB:  // «
      case 0x00BB:  // »
      case 0x201C:  // “
      case 0x201D:  // ”
        return reading == TReading::Page ? u' ' : c;
      default:
        return c;
    }
  }

  int last_ = 0;
  QString spoken_;
  QList<int> before_;  // for each drawn offset, its spoken one
};

// What marks a text read as rule A11 says, and how.
constexpr char kReadingProperty[] = "zumbarok_reading";

TReading ReadingOf(const QObject* text) {
  return static_cast<TReading>(text->property(kReadingProperty).toInt());
}

// A log or a page: read-only text of many lines, read from its caret's line
// as it takes the focus (Qt makes a read-only rich text a label, whose text
// Orca does not read then), line by line as the text has its lines, not as
// the width wraps them.  Edit is QPlainTextEdit or QTextEdit.
template <typename Edit>
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TextAccessible(Edit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Spoken().Text();
    return QAccessibleWidget::text(t);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    const QTextCursor c = This()->textCursor();
    if (index != 0 || !c.hasSelection()) return;
    const SpokenText spoken = Spoken();
    *start = spoken.SpokenAt(c.selectionStart());
    *end = spoken.SpokenAt(c.selectionEnd());
  }
  int selectionCount() const override { return This()->textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    QTextCursor c = This()->textCursor();
    c.clearSelection();
    This()->setTextCursor(c);
  }
  void setSelection(int, int start, int end) override {
    const SpokenText spoken = Spoken();
    QTextCursor c = This()->textCursor();
    c.setPosition(spoken.DrawnAt(start));
    c.setPosition(spoken.DrawnAt(end), QTextCursor::KeepAnchor);
    This()->setTextCursor(c);
  }
  int cursorPosition() const override { return Spoken().SpokenAt(This()->textCursor().position()); }
  void setCursorPosition(int position) override { setSelection(0, position, position); }
  QString text(int start, int end) const override { return Spoken().Text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Spoken().Text().size()); }
  QRect characterRect(int offset) const override {
    QTextCursor c = This()->textCursor();
    c.setPosition(Spoken().DrawnAt(offset));
    const QRect r = This()->cursorRect(c);
    return {This()->viewport()->mapToGlobal(r.topLeft()),
            QSize(This()->fontMetrics().averageCharWidth(), r.height())};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = This()->viewport()->mapFromGlobal(point);
    return Spoken().SpokenAt(This()->cursorForPosition(local).position());
  }
  void scrollToSubstring(int start, int) override {
    setCursorPosition(start);
    This()->ensureCursorVisible();
  }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  Edit* This() const { return static_cast<Edit*>(widget()); }
  SpokenText Spoken() const { return SpokenText(This()->document(), ReadingOf(widget())); }
};

// Rule A3: an item of a TRadioGroup.  Qt's own interface toggles the item
// without a click, so that nothing hears of the change.
class RadioItemAccessible : public QAccessibleWidget {
 public:
  explicit RadioItemAccessible(QRadioButton* item)
      : QAccessibleWidget(item, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Item()->text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Item()->isChecked();
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) names << pressAction() << toggleAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == pressAction() || action == toggleAction()) {
      if (widget()->isEnabled()) Item()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  QRadioButton* Item() const { return static_cast<QRadioButton*>(widget()); }
};

// Rule A5: a text of a dialog that the dialog's description tells.
class DialogTextAccessible : public QAccessibleWidget {
 public:
  explicit DialogTextAccessible(TLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return SpokenForm(static_cast<TLabel*>(widget())->Caption());
    return QAccessibleWidget::text(t);
  }

  // A label that labels something is not among the loose texts a screen
  // reader gathers as a dialog opens; it reads the description instead.
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    QWidget* window = widget()->window();
    if ((match & QAccessible::Labelled) && window->windowType() == Qt::Dialog &&
        !window->accessibleDescription().isEmpty())
      if (QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window))
        found.append({dialog, QAccessible::Labelled});
    return found;
  }
};

// Rule A7: where a screen reader sees the focus while the window itself
// holds it.  It paints nothing, takes no focus of its own and lets the mouse
// through.  Its name and description say where the player is and what to
// do, as the window tells them (SetOrientation).
class FocusRest : public QWidget {
  Q_OBJECT

 public:
  explicit FocusRest(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("zumbarok_focus_rest"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    show();
  }

  static FocusRest* Of(QWidget* window) {
    auto* rest = window->findChild<FocusRest*>(QStringLiteral("zumbarok_focus_rest"),
                                               Qt::FindDirectChildrenOnly);
    return rest != nullptr ? rest : new FocusRest(window);
  }

  std::function<QString()> name;
  std::function<QString()> description;
};

class FocusRestAccessible : public QAccessibleWidget {
 public:
  explicit FocusRestAccessible(FocusRest* rest) : QAccessibleWidget(rest, QAccessible::Client) {}

  // A screen reader takes a focus event only from what says it is focused.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = true;
    s.focused = QApplication::focusWidget() == widget()->window();
    return s;
  }

  // Asked afresh each time, so that nothing needs telling as the game goes
  // on: the screen reader reads it as the focus comes to rest, and when
  // the player asks where he is.
  QString text(QAccessible::Text t) const override {
    auto* rest = static_cast<FocusRest*>(widget());
    if (t == QAccessible::Name && rest->name) return SpokenForm(rest->name());
    if (t == QAccessible::Description && rest->description)
      return SpokenForm(rest->description());
    return QAccessibleWidget::text(t);
  }
};

// Rule A4: a notification, one for each announcement.  It paints nothing,
// takes no focus and lets the mouse through.  A screen reader reads its text
// a moment after it is shown: a notification shown again with a new text
// while the last one was still to be read was heard twice with the newer
// text, and the older text not at all.
class NoticeItem : public QWidget {
  Q_OBJECT

 public:
  NoticeItem(QWidget* window, const QString& text) : QWidget(window) {
    setObjectName(QStringLiteral("zumbarok_announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    setAccessibleName(text);
    setProperty(kHiddenProperty, true);  // not among its window's children
  }
};

// The notifications of a window, one at a time.  What is announced while its
// window is not the active one waits until it is: the screen reader first
// speaks the window and its focused control as the window becomes active,
// and would cut short whatever it was saying.
class Notice : public QObject {
  Q_OBJECT

 public:
  explicit Notice(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("zumbarok_announcer"));
    window->installEventFilter(this);
    fallback_.setSingleShot(true);
    fallback_.setInterval(kLongestWait);
    connect(&fallback_, &QTimer::timeout, this, &Notice::SpeakPending);
  }

  void Say(const QString& text) {
    if (window_->isVisible() && QApplication::activeWindow() != window_) {
      pending_ = pending_.isEmpty() ? text : pending_ + u' ' + text;
      fallback_.start();
      return;
    }
    SpeakPending();
    Show(text);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != window_) return false;
    // Queued, so that the focus is placed before the text is spoken.
    if (e->type() == QEvent::WindowActivate && !pending_.isEmpty())
      QTimer::singleShot(0, this, &Notice::SpeakPending);
    // Left shown, it would be shown again with its window, and the last
    // news of the window's previous showing spoken once more.
    if (e->type() == QEvent::Hide && !e->spontaneous() && shown_ != nullptr) shown_->hide();
    return false;
  }

 private:
  // However long the window takes to become active, the words are not lost.
  static constexpr int kLongestWait = 1500;
  // How long a notification that was replaced lives on, for a screen reader
  // that has still to read it.
  static constexpr int kReadingTime = 5000;

  void SpeakPending() {
    fallback_.stop();
    if (pending_.isEmpty()) return;
    const QString text = pending_;
    pending_.clear();
    Show(text);
  }

  // A new notification, which the screen reader speaks even when the text
  // is the same as the last one.
  void Show(const QString& text) {
    if (shown_ != nullptr) {
      shown_->hide();
      shown_->setObjectName(QStringLiteral("zumbarok_announcement_replaced"));
      QTimer::singleShot(kReadingTime, shown_.data(), &QObject::deleteLater);
    }
    shown_ = new NoticeItem(window_, text);
    shown_->show();
  }

  QWidget* window_;
  QPointer<NoticeItem> shown_;
  QString pending_;
  QTimer fallback_;
};

// A notification of the application, not of its window: Orca reads the
// dialog a notification is in whole before the notification itself, each
// time one is shown.
class NoticeAccessible : public QAccessibleWidget {
 public:
  explicit NoticeAccessible(NoticeItem* notice)
      : QAccessibleWidget(notice, QAccessible::Notification) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(qApp);
  }
};

// Rule A6: an item of a menu.  Qt's own interface gives a shortcut key as the
// whole key binding, which Orca takes for the item's full path and does not
// speak; Orca reads a binding as "mnemonic;full path;accelerator".
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuItemAccessible(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  bool isValid() const override { return !menu_.isNull() && !action_.isNull(); }
  QObject* object() const override { return action_; }
  QWindow* window() const override {
    return menu_.isNull() ? nullptr : menu_->window()->windowHandle();
  }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(menu_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) return QString(action_->text()).remove(u'&');
    if (t == QAccessible::Accelerator) return Shortcut();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = menu_->actionGeometry(action_);
    return {menu_->mapToGlobal(r.topLeft()), r.size()};
  }
  QAccessible::Role role() const override {
    return isValid() && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    if (!menu_->isVisible() || !action_->isVisible()) s.invisible = true;
    if (action_->isSeparator()) {
      s.disabled = true;
      return s;
    }
    s.focusable = true;
    if (!action_->isEnabled()) s.disabled = true;  // read as unavailable
    if (menu_->activeAction() == action_) s.focused = true;
    if (action_->isCheckable()) s.checkable = true;
    if (action_->isChecked()) s.checked = true;
    return s;
  }

  QStringList actionNames() const override {
    return isValid() && !action_->isSeparator() ? QStringList{pressAction()} : QStringList();
  }
  void doAction(const QString& name) override {
    if (isValid() && name == pressAction() && action_->isEnabled()) action_->trigger();
  }
  // The access key too ("Н" of "&Новая"), which moves to the item while its
  // menu is open.
  QStringList keyBindingsForAction(const QString&) const override {
    if (!isValid()) return {};
    const QString key = Shortcut();
    const QString mnemonic = QKeySequence::mnemonic(action_->text()).toString(QKeySequence::NativeText);
    if (key.isEmpty() && mnemonic.isEmpty()) return {};
    return QStringList{mnemonic, QString(), key};
  }

 private:
  QString Shortcut() const { return action_->shortcut().toString(QKeySequence::NativeText); }

  QPointer<QMenu> menu_;
  QPointer<QAction> action_;
};

// A menu whose items are MenuItemAccessible, one interface per item, kept
// by Qt's registry for as long as the item lives.
class MenuAccessible : public QAccessibleWidget {
 public:
  explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  int childCount() const override { return static_cast<int>(Menu()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = Menu()->actions();
    if (index < 0 || index >= actions.size()) return nullptr;
    QAction* action = actions.at(index);
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
    if (item == nullptr) {
      item = new MenuItemAccessible(Menu(), action);
      QAccessible::registerAccessibleInterface(item);
    }
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    return static_cast<int>(Menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAction* action = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(x, y)));
    return action == nullptr ? nullptr : child(static_cast<int>(Menu()->actions().indexOf(action)));
  }
  QAccessibleInterface* focusChild() const override {
    QAction* active = Menu()->activeAction();
    return active == nullptr ? nullptr : child(static_cast<int>(Menu()->actions().indexOf(active)));
  }
  // The menu is named by its title, and belongs to its item in the menu bar.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QString(Menu()->title()).remove(u'&');
    return QAccessibleWidget::text(t);
  }
  QAccessibleInterface* parent() const override {
    QAction* own = Menu()->menuAction();
    for (QObject* o : own->associatedObjects())
      if (auto* bar = qobject_cast<QMenuBar*>(o))
        if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(bar))
          if (QAccessibleInterface* item = i->child(static_cast<int>(bar->actions().indexOf(own))))
            return item;
    return QAccessibleWidget::parent();
  }

 private:
  QMenu* Menu() const { return static_cast<QMenu*>(widget()); }
};

// Qt asks for each class of an object in turn, the most derived first.  A
// widget is recognised by a cast that fails once its own destructor has run,
// so that no interface is made for a widget that is going away.
QAccessibleInterface* GameAccessibleFactory(const QString& className, QObject* object) {
  if (auto* notice = dynamic_cast<NoticeItem*>(object)) return new NoticeAccessible(notice);
  if (auto* rest = dynamic_cast<FocusRest*>(object)) return new FocusRestAccessible(rest);
  if (auto* form = qobject_cast<TForm*>(object)) return new WindowAccessible(form);
  if (auto* label = qobject_cast<TLabel*>(object)) return new DialogTextAccessible(label);
  // Any other window of the game's own (the help viewer) is a frame too,
  // not a "filler"; Qt's own windows (message boxes, menus) have their
  // interfaces already by the time the chain of classes reaches QWidget.
  if (className == QLatin1String("QWidget")) {
    auto* widget = static_cast<QWidget*>(object);
    if (widget->isWindow()) return new WindowAccessible(widget);
    // A window's client area (rule A9).
    if (qobject_cast<TForm*>(widget->parentWidget()) != nullptr)
      return new PrunedAccessible(widget, QAccessible::Client);
  }
  if (className == QLatin1String("QLineEdit") && qobject_cast<TRichEdit*>(object) == nullptr)
    return new LineEditAccessible(static_cast<QLineEdit*>(object));
  if (object->property(kReadingProperty).isValid()) {
    if (auto* log = qobject_cast<QPlainTextEdit*>(object))
      return new TextAccessible<QPlainTextEdit>(log);
    if (auto* page = qobject_cast<QTextEdit*>(object)) return new TextAccessible<QTextEdit>(page);
  }
  if (className == QLatin1String("QMenu")) return new MenuAccessible(static_cast<QMenu*>(object));
  if (className == QLatin1String("QRadioButton")) {
    auto* item = static_cast<QRadioButton*>(object);
    if (qobject_cast<TRadioGroup*>(item->parentWidget()) != nullptr)
      return new RadioItemAccessible(item);
  }
  return nullptr;
}

}  // namespace

namespace {

// Rule A9: the control, or the widget it is part of (a log's viewport), is
// out of the tree.
bool IsAccessiblyHidden(const QWidget* control) {
  for (const QWidget* w = control; w != nullptr && !w->isWindow(); w = w->parentWidget())
    if (w->property(kHiddenProperty).toBool()) return true;
  return false;
}

void PassOn(QAccessibleEvent* e);

// Rule A11: what becomes of a text, told in spoken offsets.  The caret is
// told where it stands; any change of the text is told as the whole spoken
// text anew.
void TellText(QWidget* control, QAccessibleEvent* e) {
  QTextCursor cursor;
  const QTextDocument* document = nullptr;
  if (auto* log = qobject_cast<QPlainTextEdit*>(control)) {
    cursor = log->textCursor();
    document = log->document();
  } else if (auto* page = qobject_cast<QTextEdit*>(control)) {
    cursor = page->textCursor();
    document = page->document();
  } else {
    PassOn(e);
    return;
  }
  const SpokenText spoken(document, ReadingOf(control));
  if (e->type() == QAccessible::TextCaretMoved) {
    QAccessibleTextCursorEvent moved(control, spoken.SpokenAt(cursor.position()));
    PassOn(&moved);
  } else if (e->type() == QAccessible::TextSelectionChanged) {
    QAccessibleTextSelectionEvent selected(control, spoken.SpokenAt(cursor.selectionStart()),
                                           spoken.SpokenAt(cursor.selectionEnd()));
    PassOn(&selected);
  } else {
    QAccessibleTextUpdateEvent updated(control, 0, QString(), spoken.Text());
    PassOn(&updated);
  }
}

// What rule A7 passes its events on to: the update handler installed before
// it, or none, the platform.
QAccessible::UpdateHandler below = nullptr;

void FocusRule(QAccessibleEvent* e);

void PassOn(QAccessibleEvent* e) {
  if (below != nullptr) {
    below(e);
    return;
  }
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(e);
  QAccessible::installUpdateHandler(&FocusRule);
}

// What becomes of the text of a control.
bool IsTextEvent(QAccessible::Event type) {
  switch (type) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
      return true;
    default:
      return false;
  }
}

// Rule A7: the focus on a window that holds it itself is told as the focus
// on the window's rest.  Rule A8: what becomes of the text of a control in
// a window that is not shown, or of one out of the tree (rule A9), is not
// told at all: a burst of such events at a game's start made Orca drop
// events as a flood, the game's announcement among them.
void FocusRule(QAccessibleEvent* e) {
  if (IsTextEvent(e->type()))
    if (auto* control = qobject_cast<QWidget*>(e->object())) {
      if (!control->window()->isVisible() || IsAccessiblyHidden(control)) return;
      if (control->property(kReadingProperty).isValid()) {
        TellText(control, e);
        return;
      }
    }
  auto* window = qobject_cast<QWidget*>(e->object());
  if (e->type() != QAccessible::Focus || window == nullptr || !window->isWindow() ||
      QApplication::focusWidget() != window || qobject_cast<TForm*>(window) == nullptr) {
    PassOn(e);
    return;
  }
  QAccessibleEvent focus(FocusRest::Of(window), QAccessible::Focus);
  PassOn(&focus);
}

}  // namespace

void InstallAccessibility() {
  QAccessible::installFactory(GameAccessibleFactory);  // once, however often called
  const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&FocusRule);
  if (previous != &FocusRule) below = previous;
}

// Nothing is told of it: a screen reader asks for a window's children as
// it needs them, and an event of a control shown or hidden, sent as a game
// starts, took the place of the game's announcement in Orca's queue.
void ReadDigitsApart(QPlainTextEdit* log) {
  log->setProperty(kReadingProperty, static_cast<int>(TReading::DigitsApart));
}

void ReadAsPage(QTextEdit* page) {
  page->setProperty(kReadingProperty, static_cast<int>(TReading::Page));
}

void SetAccessiblyHidden(QWidget* control, bool hidden) {
  control->setProperty(kHiddenProperty, hidden);
}

void SetOrientation(QWidget* window, std::function<QString()> name,
                    std::function<QString()> description) {
  FocusRest* rest = FocusRest::Of(window->window());
  rest->name = std::move(name);
  rest->description = std::move(description);
}

void Announce(QWidget* control, const QString& text) {
  QWidget* window = control->window();
  auto* notice =
      window->findChild<Notice*>(QStringLiteral("zumbarok_announcer"), Qt::FindDirectChildrenOnly);
  if (notice == nullptr) notice = new Notice(window);
  notice->Say(SpokenForm(text));
}

QString KeyIgnoredText(const QString& key, const QStringList& buttons) {
  //: %1: the key (Escape, Enter); %2: the window's buttons, separated by commas.
  return QCoreApplication::translate("Accessibility", "%1 здесь не действует. Кнопки: %2.")
      .arg(key, buttons.join(QStringLiteral(", ")));
}

QString SpokenForm(QString text) {
  text.replace(QStringLiteral("..."), QStringLiteral("."));
  text.replace(QChar(0x2026), u'.');  // …
  // A hyphen inside a word: a drawn-out sound ("Да-а-а", the letter before
  // it again) is one word, two words joined ("Uh-huh") are two.
  for (qsizetype i = 1; i + 1 < text.size(); ++i) {
    if (text.at(i) != u'-' || !text.at(i - 1).isLetter() || !text.at(i + 1).isLetter()) continue;
    qsizetype end = i + 1;
    while (end < text.size() && text.at(end).toLower() == text.at(i - 1).toLower()) ++end;
    if (end == text.size() || !text.at(end).isLetter())
      text.remove(i--, 1);
    else
      text[i] = u' ';
  }
  // A dash between words, a colon, a semicolon, a middle dot or an arrow is
  // a pause; quotation marks are not read.
  static const QRegularExpression pause(QStringLiteral("\\s*(?:[:;\u00B7\u2192]|\\s[-\u2013\u2014])\\s*"));
  text.replace(pause, QStringLiteral(", "));
  static const QRegularExpression quotes(QStringLiteral("[\u00AB\u00BB\u201C\u201D\u201E]"));
  text.remove(quotes);
  // No pause before a sentence's end, nor two in a row.
  static const QRegularExpression doubled(QStringLiteral(",\\s*([,.!?])"));
  text.replace(doubled, QStringLiteral("\\1"));
  return text.trimmed();
}

void DescribeDialog(QWidget* dialog, const QStringList& texts) {
  QStringList sentences;
  for (QString t : texts) {
    t = t.trimmed();
    if (t.isEmpty()) continue;
    if (!t.back().isPunct()) t += u'.';
    sentences << t;
  }
  dialog->setAccessibleDescription(SpokenForm(sentences.join(u' ')));
}

#include "Accessibility.moc"
