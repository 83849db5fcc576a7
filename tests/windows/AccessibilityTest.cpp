// What a screen reader learns of the game, read from Qt's accessibility
// interfaces: the windows' roles and names, the names of the controls, the
// radio items' action, and the events that announce a move.

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QTest>

#include <algorithm>
#include <vector>

#include "Help.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

namespace {

QAccessibleInterface* Iface(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QString Name(QObject* object) {
  QAccessibleInterface* i = Iface(object);
  return i != nullptr ? i->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QString Description(QObject* object) {
  QAccessibleInterface* i = Iface(object);
  return i != nullptr ? i->text(QAccessible::Description) : QStringLiteral("<no interface>");
}

// The names of the static texts a screen reader finds inside a window, in
// the order of the tree.
QStringList Texts(QAccessibleInterface* i) {
  QStringList texts;
  for (int c = 0; c < i->childCount(); ++c) {
    QAccessibleInterface* child = i->child(c);
    if (child == nullptr) continue;
    if (child->role() == QAccessible::StaticText) texts << child->text(QAccessible::Name);
    texts << Texts(child);
  }
  return texts;
}

// One accessibility event as the platform's bridge would receive it.
struct Seen {
  QAccessible::Event type;
  QObject* object;
  QAccessible::Role role;
  QString name;
  QString text;  // inserted or new text, for the text events
};

// Records every accessibility event while it lives.
class EventLog {
 public:
  EventLog() {
    current_ = this;
    previous_ = QAccessible::installUpdateHandler(&Record);
  }
  ~EventLog() {
    QAccessible::installUpdateHandler(previous_);
    current_ = nullptr;
  }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // The events of one type; of one object too when it is given.
  std::vector<Seen> Of(QAccessible::Event type, QObject* object = nullptr) const {
    std::vector<Seen> found;
    for (const Seen& s : events_)
      if (s.type == type && (object == nullptr || s.object == object)) found.push_back(s);
    return found;
  }
  // The names and texts of those events.
  QStringList Names(QAccessible::Event type, QObject* object) const {
    QStringList names;
    for (const Seen& s : Of(type, object)) names << s.name;
    return names;
  }
  QStringList Texts(QAccessible::Event type, QObject* object) const {
    QStringList texts;
    for (const Seen& s : Of(type, object)) texts << s.text;
    return texts;
  }
  const std::vector<Seen>& All() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  static void Record(QAccessibleEvent* e) {
    Seen s{e->type(), e->object(), QAccessible::NoRole, {}, {}};
    if (QAccessibleInterface* i = e->accessibleInterface()) {
      s.role = i->role();
      s.name = i->text(QAccessible::Name);
    }
    if (e->type() == QAccessible::TextInserted)
      s.text = static_cast<QAccessibleTextInsertEvent*>(e)->textInserted();
    else if (e->type() == QAccessible::TextUpdated)
      s.text = static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted();
    current_->events_.push_back(s);
  }
  static inline EventLog* current_ = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
  std::vector<Seen> events_;
};

// The shown-again notifications of the main window, by their text.
QStringList Notifications(const EventLog& log) {
  QStringList spoken;
  for (const Seen& s : log.Of(QAccessible::ObjectShow))
    if (s.role == QAccessible::Notification) spoken << s.name;
  return spoken;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void windowsAreFramesAndDialogs();
  void shownTextNamesTheControl();
  void radioItemActionAppliesTheCount_data();
  void radioItemActionAppliesTheCount();
  void aMoveIsAnnounced();
  void statusAndHintChangesAreAnnounced();
};

// Qt raises its accessibility events only while an assistive technology
// listens, which the platform tells it; the offscreen platform has none to
// tell, so the test says so itself, as Qt's own tests do.
void AccessibilityTest::initTestCase() {
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  QVERIFY(platform != nullptr);
  platform->setActive(true);
  QVERIFY(QAccessible::isActive());
}

void AccessibilityTest::windowsAreFramesAndDialogs() {
  WindowFixture fx;
  const struct {
    TForm* window;
    QAccessible::Role role;
  } windows[] = {{Form1, QAccessible::Window},         {NewBox, QAccessible::Dialog},
                 {PropertiesBox, QAccessible::Dialog}, {AboutBox, QAccessible::Dialog},
                 {HintBox, QAccessible::Dialog},       {WinBox, QAccessible::Dialog},
                 {LooseBox, QAccessible::Dialog},      {DrawBox, QAccessible::Dialog}};
  for (const auto& w : windows) {
    QAccessibleInterface* i = Iface(w.window);
    QVERIFY(i != nullptr);
    QCOMPARE(i->role(), w.role);
    QCOMPARE(i->text(QAccessible::Name), w.window->windowTitle());
  }
  // The help viewer, a window of its own beside the game.
  THelpViewer* viewer = ShowHelp(Form1, QStringLiteral("zumbhelp.hlp"));
  QAccessibleInterface* help = Iface(viewer);
  QVERIFY(help != nullptr);
  QCOMPARE(help->role(), QAccessible::Window);
  QCOMPARE(help->text(QAccessible::Name), viewer->windowTitle());
  viewer->close();
  // An ending dialog's texts are inside it, named as they read, so that the
  // dialog is read whole as it opens.
  for (TOutcomeBox* box : {static_cast<TOutcomeBox*>(WinBox), static_cast<TOutcomeBox*>(LooseBox),
                           static_cast<TOutcomeBox*>(DrawBox)}) {
    const QStringList texts = Texts(Iface(box));
    for (TLabel* label : {box->Label1, box->Label2, box->Label3})
      QVERIFY2(texts.contains(label->Caption()), qPrintable(label->Caption()));
  }
}

// A control that shows text is named by it; a symbol, an entry field or a
// log keeps a descriptive name; context is in the description.
void AccessibilityTest::shownTextNamesTheControl() {
  const QByteArray vasya("\xc2\xe0\xf1\xff", 4);  // "Вася" in Windows-1251
  const QByteArray nameFile = vasya + QByteArray(21 - vasya.size(), '\0');
  WindowFixture fx(&nameFile);
  QVERIFY(fx.Show());
  QCOMPARE(PlayerName, QStringLiteral("Вася"));
  const struct {
    QWidget* control;
    QString name;
    QString description;
  } controls[] = {
      {Form1->Label3, QStringLiteral("Вася"), QStringLiteral("Имя игрока")},
      {Form1->Label2, QStringLiteral("Компьютер"), {}},
      {Form1->StatusBar, QStringLiteral("Выберите в меню 'Игра' пункт 'Новая'"),
       QStringLiteral("Строка состояния")},
      {Form1->Button12, QStringLiteral("Ввод"), QStringLiteral("Ввести число")},
      {Form1->Button11, QStringLiteral("Стереть последнюю цифру"), {}},
      {Form1->Button1, QStringLiteral("1"), {}},
      {Form1->Edit, QStringLiteral("Набранное число"), {}},
      {Form1->Memo, QStringLiteral("Ходы игрока"), {}},
      {Form1->Memo1, QStringLiteral("Ходы компьютера"), {}},
      {NewBox->Button12, QStringLiteral("Ввод"), QStringLiteral("Начать игру с этим числом")},
      {NewBox->Button11, QStringLiteral("Стереть последнюю цифру"), {}},
      {NewBox->Edit, QStringLiteral("Задуманное число"), {}},
      {NewBox->RadioGroup1->Item(2), QStringLiteral("5"), {}},
      {HintBox->Label2, QStringLiteral("Хотите сыграть еще раз?"), {}},
      {AboutBox->Label4, QStringLiteral("14 октября 2000 г."), {}},
  };
  for (const auto& c : controls) {
    QCOMPARE(Name(c.control), c.name);
    QCOMPARE(Description(c.control), c.description);
  }
  // The hint is named by what it shows while the chord is held.
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(Name(Form1->Label1), QStringLiteral("Кряк! ") + ComputerSecret());
  QCOMPARE(Description(Form1->Label1), QStringLiteral("Подсказка"));
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(Name(Form1->Label1), QString());
}

void AccessibilityTest::radioItemActionAppliesTheCount_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("item");
  for (const QString& action :
       {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
    QTest::newRow(qPrintable(action + QStringLiteral(" 3"))) << action << 0;
    QTest::newRow(qPrintable(action + QStringLiteral(" 9"))) << action << 6;
  }
}

void AccessibilityTest::radioItemActionAppliesTheCount() {
  QFETCH(QString, action);
  QFETCH(int, item);
  WindowFixture fx;
  QVERIFY(fx.Show());
  ModalDriver driver;
  QAccessible::Role role = QAccessible::NoRole;
  QStringList actions;
  bool checked = false;
  int digits = 0;
  driver.WhenActive(NewBox, [&] {
    QAccessibleInterface* i = Iface(NewBox->RadioGroup1->Item(item));
    role = i->role();
    actions = i->actionInterface()->actionNames();
    if (actions.contains(action)) i->actionInterface()->doAction(action);
    checked = i->state().checked;
    digits = Engine->Digits;
    Press(Qt::Key_Escape);
  });
  Press(Qt::Key_F2);
  QCOMPARE(driver.Missed(), 0);
  QCOMPARE(role, QAccessible::RadioButton);
  QVERIFY2(actions.contains(action), qPrintable(actions.join(u',')));
  QVERIFY(checked);
  QCOMPARE(digits, item + 3);
}

// Each move raises the text events of both logs and is spoken as one
// notification: the player's line, then the computer's, each after the name
// above its log.
void AccessibilityTest::aMoveIsAnnounced() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  QVERIFY(StartGame(3, QStringLiteral("123"), CountBy::AccessibleAction));
  QCOMPARE(Engine->Digits, 3);
  EventLog log;
  const QString guess =
      ComputerSecret() == QStringLiteral("456") ? QStringLiteral("457") : QStringLiteral("456");
  Type(guess);
  QVERIFY(Notifications(log).isEmpty());  // typing is echoed by the reader itself
  Type(QStringLiteral("\n"));
  QCOMPARE(Engine->Move, 1);
  const QString playerLine = Form1->Memo->Lines().value(0);
  const QString computerLine = Form1->Memo1->Lines().value(0);
  QVERIFY(playerLine.startsWith(QStringLiteral("1  ") + guess));
  QVERIFY(computerLine.startsWith(QStringLiteral("1  ")));

  QVERIFY2(log.Texts(QAccessible::TextInserted, Form1->Memo).join(u'|').contains(playerLine),
           qPrintable(log.Texts(QAccessible::TextInserted, Form1->Memo).join(u'|')));
  QStringList computerTexts = log.Texts(QAccessible::TextInserted, Form1->Memo1);
  computerTexts << log.Texts(QAccessible::TextUpdated, Form1->Memo1);
  QVERIFY2(computerTexts.join(u'|').contains(computerLine), qPrintable(computerTexts.join(u'|')));

  QCOMPARE(Notifications(log), QStringList{QStringLiteral("Игрок: ") + playerLine +
                                           QStringLiteral(". Компьютер: ") + computerLine + u'.'});
  // It comes after the focus has left "Ввод": a screen reader cuts short
  // what it is saying when the focus moves.
  const std::vector<Seen>& all = log.All();
  const auto shown = std::find_if(all.begin(), all.end(), [](const Seen& s) {
    return s.type == QAccessible::ObjectShow && s.role == QAccessible::Notification;
  });
  QVERIFY(
      std::none_of(shown, all.end(), [](const Seen& s) { return s.type == QAccessible::Focus; }));
  // The notification is not seen and takes nothing from the player.
  QCOMPARE(FocusName(), QStringLiteral("window"));
  for (const Seen& s : log.Of(QAccessible::ObjectShow))
    if (s.role == QAccessible::Notification) {
      auto* notice = qobject_cast<QWidget*>(s.object);
      QVERIFY(notice != nullptr);
      QVERIFY(notice->width() <= 1 && notice->height() <= 1);
      QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
    }

  // The next move is spoken too, though it may read the same.
  log.Clear();
  Type(guess == QStringLiteral("456") ? QStringLiteral("457\n") : QStringLiteral("456\n"));
  QCOMPARE(Engine->Move, 2);
  QCOMPARE(Notifications(log).size(), 1);
  QVERIFY(Notifications(log).front().contains(Form1->Memo->Lines().value(1)));
}

// The status bar and the hint label tell of their new text by a change of
// their name; the hint, which no one has the focus to read, is spoken too.
void AccessibilityTest::statusAndHintChangesAreAnnounced() {
  WindowFixture fx;
  QVERIFY(fx.Show());
  EventLog log;
  QVERIFY(StartGame(4, QStringLiteral("1234"), CountBy::AccessibleAction));
  QVERIFY(log.Names(QAccessible::NameChanged, Form1->StatusBar)
              .contains(QStringLiteral("Игрок загадал число 1234")));

  log.Clear();
  const QString hint = QStringLiteral("Кряк! ") + ComputerSecret();
  // Held, the chord repeats; the hint is spoken once as it appears.
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyPress(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QTest::keyRelease(ActiveWindowHandle(), Qt::Key_H, Qt::ShiftModifier | Qt::AltModifier);
  QCOMPARE(log.Names(QAccessible::NameChanged, Form1->Label1), (QStringList{hint, QString()}));
  QCOMPARE(Notifications(log), QStringList{hint});
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
