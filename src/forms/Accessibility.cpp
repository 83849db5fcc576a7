#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>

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

// Rule A4: the window's notification, one per window, shown again for each
// announcement.  It paints nothing, takes no focus and lets the mouse through.
class Notice : public QWidget {
 public:
  explicit Notice(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("zumbarok_announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
  }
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
  auto* notice = window->findChild<QWidget*>(QStringLiteral("zumbarok_announcement"),
                                             Qt::FindDirectChildrenOnly);
  if (notice == nullptr) notice = new Notice(window);
  // Shown again, it is a new notification: the screen reader speaks it even
  // when the text is the same as the last one.
  notice->hide();
  notice->setAccessibleName(text);
  notice->show();
}
