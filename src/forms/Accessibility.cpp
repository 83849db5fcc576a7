// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QRadioButton>
#include <QTimer>

#include "Controls.h"
#include "Form.h"

namespace {

// Rule A1: a window of the game, as an application window or a dialog.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window) {}

  QAccessible::Role role() const override {
    return widget()->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
  }

  // A window is named by its caption.  Qt's own interface did so up to 6.8;
  // from Qt 6.11 (Debian forky) on it gives a window no name of its own.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return widget()->windowTitle();
    return QAccessibleWidget::text(t);
  }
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
      return static_cast<TLabel*>(widget())->Caption();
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

// Rule A4: the window's notification, one per window, shown again for each
// announcement.  It paints nothing, takes no focus and lets the mouse through.
// What is announced while its window is not the active one waits until it
// is: the screen reader first speaks the window and its focused control as
// the window becomes active, and would cut short whatever it was saying.
class Notice : public QWidget {
  Q_OBJECT

 public:
  explicit Notice(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("zumbarok_announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    window->installEventFilter(this);
    fallback_.setSingleShot(true);
    fallback_.setInterval(kLongestWait);
    connect(&fallback_, &QTimer::timeout, this, &Notice::SpeakPending);
  }

  void Say(const QString& text) {
    QWidget* w = window();
    if (w->isVisible() && QApplication::activeWindow() != w) {
      pending_ = pending_.isEmpty() ? text : pending_ + u' ' + text;
      fallback_.start();
      return;
    }
    SpeakPending();
    Show(text);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != window()) return false;
    // Queued, so that the focus is placed before the text is spoken.
    if (e->type() == QEvent::WindowActivate && !pending_.isEmpty())
      QTimer::singleShot(0, this, &Notice::SpeakPending);
    // Left shown, it would be shown again with its window, and the last
    // news of the window's previous showing spoken once more.
    if (e->type() == QEvent::Hide && !e->spontaneous()) hide();
    return false;
  }

 private:
  // However long the window takes to become active, the words are not lost.
  static constexpr int kLongestWait = 1500;

  void SpeakPending() {
    fallback_.stop();
    if (pending_.isEmpty()) return;
    const QString text = pending_;
    pending_.clear();
    Show(text);
  }

  // Shown again, it is a new notification: the screen reader speaks it even
  // when the text is the same as the last one.
  void Show(const QString& text) {
    hide();
    setAccessibleName(text);
    show();
  }

  QString pending_;
  QTimer fallback_;
};

class NoticeAccessible : public QAccessibleWidget {
 public:
  explicit NoticeAccessible(Notice* notice)
      : QAccessibleWidget(notice, QAccessible::Notification) {}
};

// Qt asks for each class of an object in turn, the most derived first.  A
// widget is recognised by a cast that fails once its own destructor has run,
// so that no interface is made for a widget that is going away.
QAccessibleInterface* GameAccessibleFactory(const QString& className, QObject* object) {
  if (auto* notice = dynamic_cast<Notice*>(object)) return new NoticeAccessible(notice);
  if (auto* form = qobject_cast<TForm*>(object)) return new WindowAccessible(form);
  if (auto* label = qobject_cast<TLabel*>(object)) return new DialogTextAccessible(label);
  // Any other window of the game's own (the help viewer) is a frame too,
  // not a "filler"; Qt's own windows (message boxes, menus) have their
  // interfaces already by the time the chain of classes reaches QWidget.
  if (className == QLatin1String("QWidget")) {
    auto* widget = static_cast<QWidget*>(object);
    if (widget->isWindow()) return new WindowAccessible(widget);
  }
  if (className == QLatin1String("QRadioButton")) {
    auto* item = static_cast<QRadioButton*>(object);
    if (qobject_cast<TRadioGroup*>(item->parentWidget()) != nullptr)
      return new RadioItemAccessible(item);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  QAccessible::installFactory(GameAccessibleFactory);  // once, however often called
}

void Announce(QWidget* control, const QString& text) {
  QWidget* window = control->window();
  auto* notice = window->findChild<Notice*>(QStringLiteral("zumbarok_announcement"),
                                             Qt::FindDirectChildrenOnly);
  if (notice == nullptr) notice = new Notice(window);
  notice->Say(text);
}

void DescribeDialog(QWidget* dialog, const QStringList& texts) {
  QStringList sentences;
  for (QString t : texts) {
    t = t.trimmed();
    if (t.isEmpty()) continue;
    if (!t.back().isPunct()) t += u'.';
    sentences << t;
  }
  dialog->setAccessibleDescription(sentences.join(u' '));
}

#include "Accessibility.moc"
